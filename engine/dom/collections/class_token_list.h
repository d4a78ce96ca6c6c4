// ClassTokenList: the token list behind element.classList. Its value is the element's class
// attribute itself, and its tokens are the class names the element already parsed from it, so
// reading the list costs no second parse. A quirks-mode document is the exception: there the
// element's class names are case-folded for matching, and the list keeps a token set of its own
// made from the attribute text as written, so that scripts see the classes as the page wrote
// them.
//
//   engine::DomTokenList* classes = element->ClassList();   // a ClassTokenList, made once
//   classes->Length();                                       // the element's class count
//   classes->Contains(engine::InternedString(text));
//
// The quirks tokens are made on first use and dropped when the class attribute changes or the
// element is inserted into a tree; the next use makes them again. Editing (add, remove, toggle,
// replace) is the token-list base's. Collected with its element; main thread only.

#ifndef ENGINE_DOM_COLLECTIONS_CLASS_TOKEN_LIST_H_
#define ENGINE_DOM_COLLECTIONS_CLASS_TOKEN_LIST_H_

#include <stdint.h>

#include "engine/dom/collections/dom_token_list.h"

namespace engine {

class Element;
class SharedTokenSet;

class ClassTokenList final : public DomTokenList {
 public:
  explicit ClassTokenList(Element* element);
  ~ClassTokenList() override;
  void Trace(GcTracer* tracer) const override;

  // The class attribute (the null text without one); setting a null text removes it.
  RefString Value() const override;
  void SetValue(const RefString& value) override;
  // 0 without classes, else the count of ClassNames.
  uint32_t Length() const override;
  // The token at `index`; the null text without classes or past the count.
  RefString Item(uint32_t index) const override;
  // Compares the interned token by identity; false without classes.
  bool Contains(const InternedString& token) const override;
  // The class attribute changed: the quirks tokens go, and the observer hears of it.
  void DidUpdateValue(const RefString& value) override;

  // The token set read: the element's own class names, or in a quirks-mode document the list's
  // own set of the attribute text (made now when missing; null for an empty attribute).
  const SharedTokenSet* ClassNames() const;
  void DropQuirksTokens();
  Element* element() const { return element_; }

 private:
  bool HasClasses() const;

  Element* element_;
  // The holder of the quirks-mode token set; present (possibly holding null) once made.
  mutable bool has_quirks_tokens_ = false;
  mutable SharedTokenSet* quirks_tokens_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_CLASS_TOKEN_LIST_H_
