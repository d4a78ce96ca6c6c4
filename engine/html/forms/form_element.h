// FormElement: the HTML form element as the form-association, radio-group and input-type code
// sees it: its state byte, its list of associated controls (rebuilt on demand while the dirty
// bit is set), its past-names map and the radio-button groups of the buttons it owns.
//
//   engine::FormElement* form = engine::FormElement::Create(*document);
//   if (form->HasStateBit(engine::FormElement::kAssociatedListDirty)) ...
//
// Note: this is the contract of the form element class that its own work later completes (the
// form element with submission, the named-item getter and its element factory registration);
// until then documents make it only where code asks for it by Create. Main thread only.

#ifndef ENGINE_HTML_FORMS_FORM_ELEMENT_H_
#define ENGINE_HTML_FORMS_FORM_ELEMENT_H_

#include <stdint.h>

#include <utility>
#include <vector>

#include "engine/dom/nodes/element.h"

namespace engine {

class RadioGroupRegistry;

class FormElement : public HtmlElement {
 public:
  // Bits of the state byte.
  static constexpr uint8_t kAssociatedListDirty = 1;
  static constexpr uint8_t kAssociatedByParser = 4;
  static constexpr uint8_t kAssociatedThroughFormAttribute = 8;
  static constexpr uint8_t kFinishedParsingChildren = 16;

  // HTMLFormElement (form_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static FormElement* Create(Document& document);
  explicit FormElement(Document* document);
  void Trace(GcTracer* tracer) const override;

  uint8_t state() const { return state_; }
  bool HasStateBit(uint8_t bit) const { return (state_ & bit) != 0; }
  void SetStateBit(uint8_t bit) { state_ |= bit; }
  void ClearStateBit(uint8_t bit) { state_ &= static_cast<uint8_t>(~bit); }

  // The associated controls as last gathered; emptied (and the list marked dirty) whenever a
  // control joins or leaves.
  const std::vector<Element*>& associated_controls() const { return associated_controls_; }
  void ClearAssociatedControls() { associated_controls_.clear(); }

  // The past-names map: names under which script found an element of the form.
  void RememberPastName(const RefString& name, Element* element);
  Element* PastNameElement(const RefString& name) const;
  // Drops every entry that refers to `element`.
  void ForgetPastName(Element* element);

  // The groups of the radio buttons whose form owner this is: null until the first one joins,
  // then kept for the form's life.
  RadioGroupRegistry* radio_button_groups() const { return radio_button_groups_; }
  RadioGroupRegistry* EnsureRadioButtonGroups();

  bool NoValidate();
  Element* CreateBareClone() override;
  void FinishParsingChildren() override;
  // A connected form tells the activity log of the isolated world whose script inserted it (its
  // method and action), and of the script that changes its action.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void OnAttributeChanged(const AttributeChange& change) override;

 private:
  uint8_t state_ = 0;
  std::vector<Element*> associated_controls_;
  std::vector<std::pair<RefString, Element*>> past_names_;
  RadioGroupRegistry* radio_button_groups_ = nullptr;
};

// Whether `node` is an HTML form element.
bool IsFormElement(const Node* node);

// The nearest ancestor of `element` that is an HTML form element, stopping at the root of its
// tree scope; null when there is none.
FormElement* FindFormAncestor(const Element& element);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_ELEMENT_H_
