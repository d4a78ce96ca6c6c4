// DomTokenList: the live, ordered view of a space-separated attribute value (element.classList and
// lists like it). The owner keeps the list's value in step with its attribute (DidUpdateValue) and
// writes what the list sets; the list validates tokens and edits the value text: adding appends
// with single spaces, removing drops every copy of a token and the spaces around it.
//
//   engine::DomTokenList* classes = element->ClassList();
//   classes->Add({text_a, text_b}, &errors);        // class="x" -> "x a b"
//   classes->Contains(engine::InternedString(text_a));
//   classes->Toggle(text_a, false, false, &errors);  // removes it; false
//
// A failing add or remove (an empty token: SyntaxError; a token with a space:
// InvalidCharacterError) changes nothing. Collected; main thread only.

#ifndef ENGINE_DOM_COLLECTIONS_DOM_TOKEN_LIST_H_
#define ENGINE_DOM_COLLECTIONS_DOM_TOKEN_LIST_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Element;
class QualifiedName;
class SharedTokenSet;

// Told after every value update of a list.
class DomTokenListObserver {
 public:
  virtual ~DomTokenListObserver() = default;
  virtual void TokenListValueChanged() = 0;
};

class DomTokenList : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  ~DomTokenList() override;

  static bool ValidateToken(const RefString& token, BindingErrorState* errors);
  static bool ValidateTokens(const std::vector<RefString>& tokens, BindingErrorState* errors);

  virtual uint32_t Length() const;
  virtual RefString Value() const { return value_; }
  // Stores a new value text (the owner writes it to its attribute, and tells the list back).
  virtual void SetValue(const RefString& value) = 0;
  // The supports() steps: lists without supported tokens raise a type error and answer false.
  virtual bool ValidateTokenValue(const RefString& token, BindingErrorState* errors);

  void Add(const std::vector<RefString>& tokens, BindingErrorState* errors);
  void Remove(const std::vector<RefString>& tokens, BindingErrorState* errors);
  // Without validation (the toggle steps).
  void AddToken(const RefString& token);
  void RemoveToken(const RefString& token);
  virtual bool Contains(const InternedString& token) const;
  // The token at `index`, or the null string past the end.
  virtual RefString Item(uint32_t index) const;
  // The script-facing steps: contains validates first; toggle adds or removes as `force` says
  // (or flips the token without it) and answers whether the token is now present.
  bool ContainsChecked(const RefString& token, BindingErrorState* errors) const;
  bool Toggle(const RefString& token, bool has_force, bool force, BindingErrorState* errors);

  // The owner's attribute changed to `value`.
  virtual void DidUpdateValue(const RefString& value);
  void set_observer(DomTokenListObserver* observer) { observer_ = observer; }

 protected:
  DomTokenList() = default;
  void NotifyObserver() {
    if (observer_ != nullptr) observer_->TokenListValueChanged();
  }

 private:
  SharedTokenSet* tokens_ = nullptr;
  RefString value_;
  DomTokenListObserver* observer_ = nullptr;
};

// `value` with `tokens` appended, one space before each unless the value ends in a space.
RefString AddTokensToString(const RefString& value, const std::vector<RefString>& tokens);
// `value` without any of `tokens`: tokens kept are separated by single spaces, and the spaces
// around removed tokens, before the first kept token and at the end go.
RefString RemoveTokensFromString(const RefString& value, const std::vector<RefString>& tokens);

// The list of an element's space-separated attribute (class for classList).
class AttributeTokenList final : public DomTokenList {
 public:
  AttributeTokenList(Element* owner, const QualifiedName* attribute);
  void Trace(GcTracer* tracer) const override;
  void SetValue(const RefString& value) override;
  Element* owner() const { return owner_; }
  const QualifiedName* attribute() const { return attribute_; }

 private:
  Element* owner_;
  const QualifiedName* attribute_;
};

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_DOM_TOKEN_LIST_H_
