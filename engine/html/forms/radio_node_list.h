// RadioNodeList: the live list a form (or another owner) returns for a name shared by several of
// its controls: the form controls and object elements whose id or name is that name, and, for the
// image-only kind, the img elements of the form by that name. Its `value` is the value of its
// checked radio button; setting it checks the radio button with that value.
//
//   auto* list = MakeGarbageCollected<RadioNodeList>(form, kRadioNodeListType, name);
//   RefString chosen = list->Value();
//   list->SetValue(text("b"));
//
// The list walks the owner's tree scope when the owner is a form, else the owner's subtree, and
// is invalidated like the form-control lists (invalidation type 5). Collected heap; main thread
// only.

#ifndef ENGINE_HTML_FORMS_RADIO_NODE_LIST_H_
#define ENGINE_HTML_FORMS_RADIO_NODE_LIST_H_

#include <stdint.h>

#include "engine/dom/collections/element_collection.h"

namespace engine {

inline constexpr uint32_t kRadioNodeListType = 24;
inline constexpr uint32_t kRadioImageNodeListType = 25;
inline constexpr uint32_t kRadioNodeListInvalidation = 5;

class RadioNodeList final : public ElementCollection {
 public:
  // RadioNodeList (form_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  RadioNodeList(ParentNode* owner, uint32_t type, const InternedString& name);
  static RadioNodeList* Construct(ParentNode* owner, uint32_t type, const InternedString& name);
  void Trace(GcTracer* tracer) const override;

  bool Matches(const Element& element) const override { return ElementMatches(element); }
  bool ElementMatches(const Element& element) const;
  // The element's id, or (when it has one) its name attribute, is the list's name.
  bool MatchesByIdOrName(const Element& element) const;

  bool IsImageOnly() const { return kind() == kRadioImageNodeListType; }
  // The value of the first checked radio button with a non-empty value; null when none.
  RefString Value();
  // Checks the first radio button whose non-empty value is `value`.
  void SetValue(const RefString& value);

 private:
  InternedString name_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_RADIO_NODE_LIST_H_
