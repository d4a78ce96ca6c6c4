// ButtonElement: the HTML button element, a form control that submits or resets its form owner
// when activated and turns the Enter and Space keys into clicks: Space presses it (keydown makes
// it active) and clicks on keyup while it is still active, Enter clicks on keypress.
//
//   auto* button = engine::ButtonElement::Create(*document);
//   button->SetAttribute(type_attr, reset);     // any case
//   button->Type();                             // "reset"
//
// Main thread only; the element lives on the collected heap.

#ifndef ENGINE_HTML_FORMS_BUTTON_ELEMENT_H_
#define ENGINE_HTML_FORMS_BUTTON_ELEMENT_H_

#include <stdint.h>

#include "engine/html/forms/form_control_element.h"

namespace engine {

// The button's type attribute, as a number.
inline constexpr int32_t kButtonTypeSubmit = 0;
inline constexpr int32_t kButtonTypeReset = 1;
inline constexpr int32_t kButtonTypeButton = 2;

class FormData;

class ButtonElement final : public FormControlElement {
 public:
  // HTMLButtonElement (button_and_label_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static ButtonElement* Create(Document& document);
  explicit ButtonElement(Document* document);

  // "submit", "reset" or "button".
  const RefString& Type() const;
  int32_t type() const { return type_; }
  void OnAttributeChanged(const AttributeChange& change) override;
  void DefaultEventHandler(Event* event) override;
  // Whether a click on the button does something of its own: an enabled submit or reset button
  // with a form owner; otherwise whether listeners want clicks.
  bool WillRespondToMouseClickEvents() const override;
  bool CanBeSuccessfulSubmitButton() const override { return type_ == kButtonTypeSubmit; }
  bool CanBeDefaultButton() const override { return type_ == kButtonTypeSubmit; }
  bool IsActivatedSubmit() const { return activated_submit_; }
  void SetActivatedSubmit(bool flag) { activated_submit_ = flag; }
  // The activated submit button's (name, value) entry; nothing for other buttons or without a
  // name.
  void AppendToFormData(FormData* form_data) const;
  bool IsDefaultButtonForForm() const;
  bool IsUrlAttribute(const QualifiedName* name) const;
  // The form-control insertion steps, then the isolated world's activity log learns of the
  // button with its type, formmethod and formaction.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  bool IsLabelable() const override { return true; }
  bool SupportsFocus() const override { return !IsDisabledFormControl(); }
  bool SupportsAutofocus() const override { return true; }
  bool ShouldShowFocusRingOnMouseFocus() const override { return false; }
  // "submit", "reset" or "button", the control's type as form code reads it.
  const RefString& FormControlType() const { return Type(); }

 private:
  int32_t type_ = kButtonTypeSubmit;
  bool activated_submit_ = false;
};

// Registers the button and label element classes with element creation.
void InstallButtonAndLabelElementClasses();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_BUTTON_ELEMENT_H_
