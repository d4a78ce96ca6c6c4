// InputElement: the HTML input element as its input types see it: the form-control name, the
// value the user or script set apart from the value attribute (with its dirty bit), the current
// InputBehavior chosen by the type attribute, and the operations the types call back into (the
// current value, setting it with events, the disabled and focus tests, change-event dispatch,
// the checked state), and its membership of a radio-button group. The text-like types act as
// text controls: the value, selection and length limits of the text-control base.
//
//   auto* input = engine::InputElement::Create(*document);
//   input->SetAttribute(names.type_attr, text("NUMBER"));   // behaviour of the `number` keyword
//   input->behavior()->StepUp(1, &errors);
//
// Note: this is the contract of the input element class that its own work later completes (the
// value modes of every type, the checked state's events, its element factory registration and
// script bindings); the real class takes this header over. Main thread only.

#ifndef ENGINE_HTML_FORMS_INPUT_ELEMENT_H_
#define ENGINE_HTML_FORMS_INPUT_ELEMENT_H_

#include <stdint.h>

#include <memory>

#include "engine/dom/nodes/hold_repeat_timer.h"
#include "engine/html/forms/text_control_element.h"

namespace engine {

class InputBehavior;
class RadioGroup;
class RadioGroupRegistry;
enum class ValueChangeEventBehavior : uint8_t;

class InputElement : public TextControlElement {
 public:
  // HTMLInputElement (form_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static InputElement* Create(Document& document);
  explicit InputElement(Document* document);
  void Trace(GcTracer* tracer) const override;

  // The behaviour of the current type (never null once the element is made).
  InputBehavior* behavior() const { return behavior_; }
  const InternedString& type_keyword() const { return type_keyword_; }
  // Replaces the behaviour with one made outside the registry (a type of the embedder's, a
  // test's own type).
  void UseBehavior(InputBehavior* behavior) { behavior_ = behavior; }

  // The form-control name (the name attribute, or empty).
  RefString name() { return FormControlName(*this); }
  // The value scripts read: the type's filename value for file controls, else the value the user
  // or script set, else the value attribute.
  RefString Value() override;
  // The value set apart from the attribute, and its dirty bit.
  const RefString& non_attribute_value() const { return non_attribute_value_; }
  void SetNonAttributeValue(const RefString& value) { non_attribute_value_ = value; }
  bool value_dirty() const { return value_dirty_; }
  void SetValueDirty(bool dirty) { value_dirty_ = dirty; }

  // The form's reset: the value and checkedness go back to their attributes, clean again.
  void ResetImpl() override;
  // Sets the value: sanitised by the type, stored by the type with `events`.
  virtual void SetValue(const RefString& value, ValueChangeEventBehavior events);
  // The same; with kSetSelectionToEnd a changed value puts the caret at its end.
  void SetValue(const RefString& value, ValueChangeEventBehavior events,
                TextFieldSelectionBehavior selection) override;
  // The script setter: refused with InvalidStateError (9) for a value the type does not take.
  void SetValueFromScript(const RefString& value, BindingErrorState* errors);
  // Stores a value as a user edit: dirty value, dirty validity, range pseudo-states.
  virtual void SetValueByUserEdit(const RefString& value);
  // Dispatches a bubbling, trusted change event when the value differs from the value at the
  // last change event, and remembers the value.
  void DispatchChangeEventIfChanged();

  bool checked() const;
  // Sets the checked state; a change is told to the element's radio-button group, which
  // unchecks its previously checked button.
  virtual void SetChecked(bool checked);
  // The script setter: as SetChecked, and from then on the checked attribute no longer sets the
  // state (the checkedness is dirty).
  void SetCheckedFromScript(bool checked);
  bool checked_dirty() const { return checked_dirty_; }
  // A click on an enabled check box toggles it (and clears its indeterminate state), one on a
  // radio button checks it, before the click's listeners run; a listener that cancels the click
  // puts the states back, else input and change events follow.
  void* PreDispatchEventHandler(Event* event) override;
  void PostDispatchEventHandler(Event* event, void* pre_dispatch_value) override;
  // The indeterminate state a script sets (a check box drawn neither checked nor unchecked); a
  // change repaints the control.
  bool indeterminate() const { return indeterminate_; }
  void SetIndeterminate(bool indeterminate);

  // Whether files dropped on the control are taken (its upload box keeps a copy of the bit); a
  // change is told to the box of a rendered element.
  bool can_receive_dropped_files() const { return can_receive_dropped_files_; }
  void SetCanReceiveDroppedFiles(bool can_receive);

  // Submit and image inputs can be their form's default button (its first such control).
  bool CanBeDefaultButton() const override;
  // A primary-button press on an enabled, writable number field's spin buttons steps its value
  // as a user edit would (input, then change): up on the top button, down on the bottom one.
  void DefaultEventHandler(Event* event) override;

  // Every input but a hidden one can be labelled.
  bool IsLabelable() const override;
  // The text field types (text, search, URL, e-mail, password, ...) are text controls.
  bool IsTextControl() const override;
  // The access key focuses the control; one that is not a text control is clicked too.
  void AccessKeyAction(bool send_mouse_events) override;
  // A focused text field takes the frame's selection: behaviour 0 (reset) selects its whole
  // value, 1 (restore) the range it last had, 2 (none) leaves the selection; then the field is
  // scrolled into view as any focused element. Other types show their focus as elements do.
  void ShowFocusAfterFocusing(int32_t selection_behavior) override;
  // An edit of a text field's inner editor: its text, as the type accepts it, becomes the value
  // the user gave; the field is no longer autofilled and its placeholder follows.
  void SubtreeHasChanged() override;
  // The text-control parts. The text fields support a placeholder.
  // FIXME: the text types build no placeholder part in their shadow tree yet (it comes with the
  // input element's own work), so UpdatePlaceholderText has nothing to update.
  bool IsPlaceholderVisible() const override { return placeholder_visible_; }
  void SetPlaceholderVisibility(bool visible) override { placeholder_visible_ = visible; }
  bool SupportsPlaceholder() const override { return IsTextControl(); }
  void UpdatePlaceholderText() override {}
  bool IsEmptyValue() const override;
  // A text field shows its value, masked for passwords: ranges are taken from the value.
  RefString EditableText() const override;
  // A text field that is neither read-only nor disabled is read-write.
  bool MatchesReadWritePseudoClass() const override;

  // Whether the type is the radio button.
  bool IsRadioButton() const;
  // Whether the type is the checkbox or the radio button (the types with a checked state).
  bool IsCheckable() const;
  // A checkable input matches :checked while checked.
  bool MatchesCheckedPseudoClass() const override;
  // The group the element is a member of: null unless it is a radio button with a non-empty name
  // and either a form owner (the form's group of that name) or a connected tree (its tree
  // scope's).
  RadioGroup* radio_group() const { return radio_group_; }
  // The element itself when checked; else its group's checked button, or null.
  InputElement* CheckedRadioButtonForGroup() const;
  // The number of members of the element's group; 0 when it is in none.
  uint32_t SizeOfRadioGroup() const;

  // An enabled input takes the focus as its type allows.
  bool SupportsFocus() const override { return !IsDisabledFormControl() && SupportsFocusForType(); }
  // Whether the element can take the focus, and the keyboard focus.
  virtual bool SupportsFocusForType() const;
  virtual bool IsKeyboardFocusableForType() const;
  // Whether the type's view reports input it could not read.
  virtual bool ViewHasBadInput() const { return false; }
  // The length checks against maxlength and minlength (only while the element validates).
  bool TooLong() const override;
  bool TooShort() const override;

  // FormAssociation's conditions, answered by the type.
  bool HasBadInput() const override { return ViewHasBadInput(); }
  bool TypeMismatch() const override;
  bool PatternMismatch() const override;
  bool RangeOverflow() const override;
  bool RangeUnderflow() const override;
  bool StepMismatch() const override;
  bool ValueMissing() const override;
  // Constraint validation, less the types that bar it.
  bool RecalcWillValidate() const override;
  bool SupportsAutofocus() const override { return true; }
  // :required or :optional by the required attribute, for the types that can validate.
  int32_t RequiredPseudoClassState() const override;
  // The custom message, else the type's message for the first failing condition.
  RefString ValidationMessageText() const override;

  // Saved state: the type keyword is the control type; the type keeps the state.
  InternedString FormControlType() const override { return type_keyword_; }
  FormControlState SaveFormControlState() const override;
  void RestoreFormControlState(const FormControlState& state) override;

  // Group membership follows insertion, removal and the form owner.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void WillChangeForm() override;
  void DidChangeForm() override;

  // A number field's spin button the pointer is over, and the one a press holds down (1 up, -1
  // down, 0 neither), as the mouse events the field handles leave them; the theme draws each.
  int32_t hovered_spin_button() const { return hovered_spin_button_; }
  int32_t pressed_spin_button() const { return pressed_spin_button_; }

  void OnAttributeChanged(const AttributeChange& change) override;
  Element* CreateBareClone() override;
  void CopyNonAttributeState(Element* source) override;

 private:
  // Picks the behaviour for the type attribute's value.
  void UpdateType();
  // Empties the built-in shadow tree (if any) and has the current type build its parts there.
  void RebuildShadowSubtree();

  // The registry the element's group belongs in (made on first use): its form owner's, else while
  // connected its tree scope's; null for other types.
  RadioGroupRegistry* RadioButtonGroupScope();
  // Leaves the group it is in (if any) and joins the one its type, name, form owner and
  // connection now give (if any); nothing when that is the same group.
  void UpdateRadioButtonGroup();
  void RemoveFromRadioButtonGroup();
  // A radio button's value-missing condition: its group is required and has no checked button.
  bool RadioValueMissing() const;

  // Keeps the spin buttons' states, repainting the field when they change; a release (no
  // pressed button) stops the repeats.
  void SetSpinButtonStates(int32_t hovered, int32_t pressed);
  // A press on a spin button held down: its step repeats (SpinRepeatFired) until it ends.
  void StartSpinRepeat();
  void SpinRepeatFired();

  InputBehavior* behavior_ = nullptr;
  InternedString type_keyword_;
  int8_t hovered_spin_button_ = 0;
  int8_t pressed_spin_button_ = 0;
  // Made at the first press on a spin button.
  std::unique_ptr<HoldRepeatTimer> spin_repeat_;
  RefString non_attribute_value_;
  RefString value_at_last_change_;
  bool value_dirty_ = false;
  bool checked_ = false;
  bool checked_dirty_ = false;
  bool indeterminate_ = false;
  bool can_receive_dropped_files_ = false;
  bool placeholder_visible_ = false;
  RadioGroup* radio_group_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_INPUT_ELEMENT_H_
