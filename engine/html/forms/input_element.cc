#include "engine/html/forms/input_element.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/hold_repeat_timer.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_behavior_registry.h"
#include "engine/html/forms/input_types.h"
#include "engine/html/forms/labels_node_list.h"
#include "engine/html/forms/radio_group.h"
#include "runtime_base/layout/native_theme.h"

namespace engine {
namespace {

// A length-limit attribute as a non-negative integer, or -1 when absent or not one.
int64_t LengthLimit(const InputElement& element, const QualifiedName* name) {
  RefString text = element.GetStoredAttribute(name);
  if (text.IsEmpty()) return -1;
  int64_t value = 0;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    char16_t c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return -1;
  }
  return value;
}

const InternedString& CheckboxTypeKeyword() {
  static const InternedString* const kCheckbox = new InternedString("checkbox");
  return *kCheckbox;
}

const InternedString& RadioTypeKeyword() {
  static const InternedString* const kRadio = new InternedString("radio");
  return *kRadio;
}

}  // namespace

InputElement* InputElement::Create(Document& document) {
  auto* input = MakeNode<InputElement>(&document);
  input->RebuildShadowSubtree();
  return input;
}

InputElement::InputElement(Document* document)
    : TextControlElement(GetFormNames().input_tag, document) {
  type_keyword_ = InputBehavior::TextTypeKeyword();
  behavior_ = InputBehaviorRegistry::Get().Create(type_keyword_, *this);
}

void InputElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(behavior_);
  tracer->TraceMember(radio_group_);
  TextControlElement::Trace(tracer);
}

void InputElement::UpdateType() {
  InternedString keyword =
      InputBehavior::CanonicalTypeName(GetStoredAttribute(GetFormNames().type_attr));
  if (keyword == type_keyword_) return;
  bool was_labelable = IsLabelable();
  bool was_checkable = IsCheckable();
  type_keyword_ = keyword;
  behavior_ = InputBehaviorRegistry::Get().Create(keyword, *this);
  if (was_labelable != IsLabelable() && document() != nullptr) {
    InvalidateLabelsNodeLists(*document());
  }
  // A checked input that gains or loses the checked state's meaning changes its :checked.
  if (checked_ && was_checkable != IsCheckable()) {
    SchedulePseudoStateInvalidation(*this, kCheckedPseudoState);
  }
  // FIXME: the value-mode change steps come with the element's own work.
  RebuildShadowSubtree();
  // The new type may bar validation, and its conditions are others.
  SetNeedsWillValidateCheck();
  MarkValidityDirty();
  // A radio button that stops being one leaves its group; one that becomes one joins (a checked
  // newcomer unchecks the group's checked button).
  UpdateRadioButtonGroup();
}

void InputElement::RebuildShadowSubtree() {
  // The parts of the previous type go; the current type builds its own.
  if (ShadowRoot* root = FirstShadowRoot()) root->RemoveChildren();
  behavior_->CreateShadowSubtree();
}

RefString InputElement::Value() {
  if (behavior_->UsesFilenameValueMode()) return behavior_->FilenameModeValue();
  if (value_dirty_) return non_attribute_value_;
  RefString attribute = GetStoredAttribute(GetFormNames().value_attr);
  if (attribute.IsNull())
    MakeRefString(&attribute, behavior_->UsesDefaultOnValueMode() ? "on" : "");
  return behavior_->SanitizeValue(attribute);
}

void InputElement::SetValue(const RefString& value, ValueChangeEventBehavior events) {
  RefString sanitized = behavior_->SanitizeValue(value.IsNull() ? RefString() : value);
  if (sanitized.IsNull()) MakeRefString(&sanitized, "");
  bool changed = !(sanitized == Value());
  behavior_->SetValue(sanitized, changed, events);
  behavior_->ValueChangedForView();
  // A value set without events is the one later change events compare with.
  if (events == ValueChangeEventBehavior::kNone) value_at_last_change_ = Value();
}

void InputElement::SetValue(const RefString& value, ValueChangeEventBehavior events,
                            TextFieldSelectionBehavior selection) {
  RefString before = Value();
  SetValue(value, events);
  if (selection != TextFieldSelectionBehavior::kSetSelectionToEnd || !IsTextControl() ||
      Value() == before) {
    return;
  }
  // A new value leaves the caret at its end, with nothing selected and no direction.
  const uint32_t end = EditableText().Length();
  SetSelectionRange(end, end, kSelectionHasNoDirection);
}

bool InputElement::CanBeDefaultButton() const {
  return type_keyword_.string().EqualsCString("submit") ||
         type_keyword_.string().EqualsCString("image");
}

namespace {

// A press's place in the box of `input`, in the box's pixels: the client rectangle and the
// pointer's client point are in CSS pixels, the style's borders zoomed.
struct PressInBox {
  gfx2d::Rect border_box;
  float x = 0;
  float y = 0;
};
PressInBox PressIn(InputElement& input, const ComputedStyle& style, MouseEvent& mouse) {
  const float zoom = std::clamp(style.EffectiveZoom(), 0.0f, 1.0e4f);
  const FloatRect box = input.GetBoundingClientRect();
  return {gfx2d::Rect::MakeXYWH(box.x * zoom, box.y * zoom, box.width * zoom, box.height * zoom),
          static_cast<float>(mouse.client_x()) * zoom, static_cast<float>(mouse.client_y()) * zoom};
}

}  // namespace

void InputElement::SetSpinButtonStates(int32_t hovered, int32_t pressed) {
  // A press let go ends its repeats.
  if (pressed == 0 && spin_repeat_ != nullptr) spin_repeat_->Stop();
  if (hovered == hovered_spin_button_ && pressed == pressed_spin_button_) return;
  hovered_spin_button_ = static_cast<int8_t>(hovered);
  pressed_spin_button_ = static_cast<int8_t>(pressed);
  InvalidateAppearance();
}

void InputElement::StartSpinRepeat() {
  if (spin_repeat_ == nullptr) {
    spin_repeat_ = std::make_unique<HoldRepeatTimer>();
    spin_repeat_->Bind([this] { SpinRepeatFired(); },
                       [this]() -> base::RefPtr<base::TaskRunner> {
                         Document* document = this->document();
                         if (document == nullptr) return nullptr;
                         return DomServices::Current().html->TaskRunnerFor(*document, 2);
                       });
  }
  spin_repeat_->Start();
}

void InputElement::SpinRepeatFired() {
  // The press ends when the field no longer takes it (moved out of the document, another type,
  // disabled or read-only meanwhile); the held button steps again only while the pointer is on
  // it, and goes on when the pointer comes back.
  if (!IsConnected() || !type_keyword_.string().EqualsCString("number") ||
      IsDisabledOrReadOnly()) {
    SetSpinButtonStates(0, 0);
    return;
  }
  if (pressed_spin_button_ == 0 || hovered_spin_button_ != pressed_spin_button_) return;
  behavior_->StepUpFromSpinControl(pressed_spin_button_, ValueChangeEventBehavior::kInputThenChange);
}

void InputElement::DefaultEventHandler(Event* event) {
  static const InternedString* const kMouseDown = new InternedString("mousedown");
  static const InternedString* const kMouseMove = new InternedString("mousemove");
  static const InternedString* const kMouseUp = new InternedString("mouseup");
  static const InternedString* const kMouseOut = new InternedString("mouseout");
  const bool number = type_keyword_.string().EqualsCString("number");
  const bool range = type_keyword_.string().EqualsCString("range");
  const bool search = type_keyword_.string().EqualsCString("search");
  if (!number || IsDisabledOrReadOnly()) {
    SetSpinButtonStates(0, 0);
  } else if (event->IsMouseEvent() &&
             (event->interned_type() == *kMouseMove || event->interned_type() == *kMouseUp ||
              event->interned_type() == *kMouseOut)) {
    // The half under the pointer lights up; a release lets the held one go, and so does leaving.
    int32_t over = 0;
    if (event->interned_type() != *kMouseOut) {
      if (const ComputedStyle* style =
              GetLayoutNode() != nullptr ? CurrentComputedStyle() : nullptr) {
        const PressInBox at = PressIn(*this, *style, *static_cast<MouseEvent*>(event));
        over = runtime_base::NativeTheme::Get().SpinButtonAt(*style, at.border_box, at.x, at.y);
      }
    }
    const bool held = event->interned_type() == *kMouseMove && pressed_spin_button_ != 0;
    SetSpinButtonStates(over, held ? pressed_spin_button_ : 0);
  }
  if (event->interned_type() == *kMouseDown && event->IsMouseEvent() &&
      (number || range || search) && !IsDisabledOrReadOnly()) {
    auto* mouse = static_cast<MouseEvent*>(event);
    const ComputedStyle* style = GetLayoutNode() != nullptr ? CurrentComputedStyle() : nullptr;
    if (mouse->button() == 0 && style != nullptr) {
      const PressInBox press = PressIn(*this, *style, *mouse);
      const runtime_base::NativeTheme& theme = runtime_base::NativeTheme::Get();
      if (search) {
        // A press on the cancel button (drawn while the field holds text) empties the field, as
        // the user's edit: input fires now, change when the field is left.
        if (!IsEmptyValue() && theme.CancelButtonAt(*style, press.border_box, press.x, press.y)) {
          RefString empty;
          MakeRefString(&empty, "");
          SetValueByUserEdit(empty);
          SetAutofilled(false);
          behavior_->SearchValueCleared();
          InvalidateAppearance();
          DispatchInputEvent();
          event->SetFlag(kEventDefaultHandled);
          return;
        }
      } else if (number) {
        const int32_t part = theme.SpinButtonAt(*style, press.border_box, press.x, press.y);
        if (part != 0) {
          SetSpinButtonStates(part, part);
          behavior_->StepUpFromSpinControl(part, ValueChangeEventBehavior::kInputThenChange);
          // Held, the button steps again after a delay and then at a steady rate.
          if (pressed_spin_button_ == part) StartSpinRepeat();
          event->SetFlag(kEventDefaultHandled);
          return;
        }
      } else if (const double fraction =
                     theme.SliderFractionAt(*style, press.border_box, press.x, press.y);
                 !std::isnan(fraction) && dynamic_cast<RangeInputBehavior*>(behavior_)) {
        // A press on the track moves the thumb there, as the user's edit.
        SetValue(static_cast<RangeInputBehavior*>(behavior_)->ValueAtFraction(fraction),
                 ValueChangeEventBehavior::kInputThenChange);
        event->SetFlag(kEventDefaultHandled);
        return;
      }
    }
  }
  TextControlElement::DefaultEventHandler(event);
}

bool InputElement::IsEmptyValue() const {
  return const_cast<InputElement*>(this)->Value().IsEmpty();
}

RefString InputElement::EditableText() const {
  if (!IsTextControl()) return TextControlElement::EditableText();
  return const_cast<InputElement*>(this)->Value();
}

void InputElement::SetValueFromScript(const RefString& value, BindingErrorState* errors) {
  if (!behavior_->CanSetValue(value)) {
    errors->ThrowDomException(9, "This input element accepts only the empty string as value.");
    return;
  }
  // Types whose value is the attribute's set the attribute.
  if (behavior_->UsesDefaultOnValueMode()) {
    SetAttribute(GetFormNames().value_attr, value.IsNull() ? RefString() : value);
    return;
  }
  SetValue(value, ValueChangeEventBehavior::kNone, TextFieldSelectionBehavior::kSetSelectionToEnd);
}

void InputElement::SetValueByUserEdit(const RefString& value) {
  non_attribute_value_ = value;
  value_dirty_ = true;
  MarkValidityDirty();
  behavior_->InRangeChanged();
  behavior_->ValueChangedForView();
}

void InputElement::DispatchChangeEventIfChanged() {
  RefString value = Value();
  if (value == value_at_last_change_) return;
  value_at_last_change_ = value;
  Event* event = Event::CreateWithCurrentTime(GetFormNames().change_event.string(), true, false);
  event->SetTrusted();
  DispatchEventOrQueue(this, event->CreateDispatchRecord());
}

bool InputElement::checked() const {
  behavior_->WillReadCheckedState();
  return checked_;
}

void InputElement::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  if (radio_group_ != nullptr) radio_group_->UpdateCheckedState(this);
  SchedulePseudoStateInvalidation(*this, kCheckedPseudoState);
  // The theme draws the check: a box whose style stays the same paints anew.
  InvalidateAppearance();
}

namespace {

// The states a click on a checkable input changed, kept until its dispatch ends.
struct CheckableClickState {
  bool checked = false;
  bool indeterminate = false;
  GcRootHandle<InputElement> previous_radio;
};

}  // namespace

void* InputElement::PreDispatchEventHandler(Event* event) {
  if (event == nullptr || !event->IsMouseEvent() ||
      event->interned_type() != GetFormNames().click_event || !IsCheckable() ||
      IsDisabledFormControl()) {
    return TextControlElement::PreDispatchEventHandler(event);
  }
  auto* saved = new CheckableClickState{checked_, indeterminate_, {}};
  if (IsRadioButton()) {
    if (InputElement* previous = CheckedRadioButtonForGroup(); previous != this) {
      saved->previous_radio = previous;
    }
    SetChecked(true);
  } else {
    SetIndeterminate(false);
    SetChecked(!checked_);
  }
  return saved;
}

void InputElement::PostDispatchEventHandler(Event* event, void* pre_dispatch_value) {
  // Note: no base class hands out a value of its own, so one that is not null is this class's.
  if (pre_dispatch_value == nullptr) {
    return TextControlElement::PostDispatchEventHandler(event, pre_dispatch_value);
  }
  std::unique_ptr<CheckableClickState> saved(static_cast<CheckableClickState*>(pre_dispatch_value));
  if (event->DefaultPrevented()) {
    InputElement* previous = saved->previous_radio.Get();
    if (previous != nullptr && previous->IsRadioButton()) {
      previous->SetChecked(true);
    } else {
      SetChecked(saved->checked);
    }
    SetIndeterminate(saved->indeterminate);
    return;
  }
  if (saved->checked == checked_ && saved->indeterminate == indeterminate_) return;
  DispatchInputEvent();
  Event* change = Event::CreateWithCurrentTime(GetFormNames().change_event.string(), true, false);
  change->SetTrusted();
  DispatchEventOrQueue(this, change->CreateDispatchRecord());
}

void InputElement::SetIndeterminate(bool indeterminate) {
  if (indeterminate_ == indeterminate) return;
  indeterminate_ = indeterminate;
  InvalidateAppearance();
}

void InputElement::SetCheckedFromScript(bool checked) {
  checked_dirty_ = true;
  SetChecked(checked);
  MarkValidityDirty();
}

void InputElement::SetCanReceiveDroppedFiles(bool can_receive) {
  if (can_receive_dropped_files_ == can_receive) return;
  can_receive_dropped_files_ = can_receive;
  if (LayoutNode* box = GetLayoutNode()) DomServices::Current().layout->InvalidateControlState(box);
}

bool InputElement::IsLabelable() const { return !type_keyword_.string().EqualsCString("hidden"); }

bool InputElement::IsTextControl() const {
  return behavior_ != nullptr && behavior_->IsTextField();
}

bool InputElement::MatchesReadWritePseudoClass() const {
  return IsTextControl() && GetStoredAttribute(GetFormNames().readonly_attr).IsNull() &&
         !IsDisabledFormControl();
}

bool InputElement::IsRadioButton() const { return type_keyword_ == RadioTypeKeyword(); }

bool InputElement::IsCheckable() const {
  return IsRadioButton() || type_keyword_ == CheckboxTypeKeyword();
}

bool InputElement::MatchesCheckedPseudoClass() const { return IsCheckable() && checked(); }

InputElement* InputElement::CheckedRadioButtonForGroup() const {
  if (checked()) return const_cast<InputElement*>(this);
  return radio_group_ != nullptr ? radio_group_->checked_button() : nullptr;
}

uint32_t InputElement::SizeOfRadioGroup() const {
  return radio_group_ != nullptr ? radio_group_->size() : 0;
}

RadioGroupRegistry* InputElement::RadioButtonGroupScope() {
  if (!IsRadioButton()) return nullptr;
  if (FormElement* form = form_owner()) return form->EnsureRadioButtonGroups();
  if (!IsConnected()) return nullptr;
  NodeScope* tree_scope = scope();
  if (tree_scope->radio_button_groups() == nullptr)
    tree_scope->set_radio_button_groups(MakeGarbageCollected<RadioGroupRegistry>());
  return tree_scope->radio_button_groups();
}

void InputElement::UpdateRadioButtonGroup() {
  // Note: the group joined is remembered rather than found again by name and scope: by the time
  // the element hears of a rename, a removal or a new form owner, the old name, connection or
  // owner that led to the group is gone.
  RadioGroup* wanted = nullptr;
  RefString group_name = name();
  if (!group_name.IsEmpty()) {
    if (RadioGroupRegistry* registry = RadioButtonGroupScope())
      wanted = registry->EnsureGroup(group_name);
  }
  if (wanted == radio_group_) return;
  RemoveFromRadioButtonGroup();
  radio_group_ = wanted;
  if (wanted != nullptr) wanted->Add(this);
}

void InputElement::RemoveFromRadioButtonGroup() {
  if (RadioGroup* group = std::exchange(radio_group_, nullptr)) group->Remove(this);
}

bool InputElement::RadioValueMissing() const {
  if (radio_group_ != nullptr)
    return radio_group_->required_count() != 0 && radio_group_->checked_button() == nullptr;
  // A button in no group is a group of its own.
  return !GetStoredAttribute(GetFormNames().required_attr).IsNull() && !checked();
}

int32_t InputElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = TextControlElement::InsertedInto(insertion_point);
  UpdateRadioButtonGroup();
  ReportToActivityLogWithTwoAttributes("input", GetFormNames().type_attr,
                                       GetFormNames().formaction_attr);
  return result;
}

void InputElement::RemovedFrom(ParentNode* insertion_point) {
  // A press held on a spin button ends with the field's place in the document.
  if (spin_repeat_ != nullptr) spin_repeat_->Stop();
  hovered_spin_button_ = 0;
  pressed_spin_button_ = 0;
  TextControlElement::RemovedFrom(insertion_point);
  UpdateRadioButtonGroup();
}

void InputElement::WillChangeForm() {
  FormControlElement::WillChangeForm();
  RemoveFromRadioButtonGroup();
}

void InputElement::DidChangeForm() {
  FormControlElement::DidChangeForm();
  UpdateRadioButtonGroup();
}

bool InputElement::SupportsFocusForType() const { return true; }

bool InputElement::IsKeyboardFocusableForType() const { return true; }

bool InputElement::TooLong() const {
  if (!WillValidate() || !value_dirty_) return false;
  int64_t limit = LengthLimit(*this, GetFormNames().maxlength_attr);
  return limit >= 0 && non_attribute_value_.Length() > limit;
}

bool InputElement::TooShort() const {
  if (!WillValidate() || !value_dirty_ || non_attribute_value_.IsEmpty()) return false;
  int64_t limit = LengthLimit(*this, GetFormNames().minlength_attr);
  return limit >= 0 && non_attribute_value_.Length() < limit;
}

bool InputElement::RangeOverflow() const {
  auto* self = const_cast<InputElement*>(this);
  return WillValidate() && behavior_->RangeOverflow(self->Value());
}

bool InputElement::RangeUnderflow() const {
  auto* self = const_cast<InputElement*>(this);
  return WillValidate() && behavior_->RangeUnderflow(self->Value());
}

bool InputElement::StepMismatch() const {
  auto* self = const_cast<InputElement*>(this);
  return WillValidate() && behavior_->StepMismatch(self->Value());
}

bool InputElement::TypeMismatch() const { return WillValidate() && behavior_->TypeMismatch(); }

bool InputElement::PatternMismatch() const {
  auto* self = const_cast<InputElement*>(this);
  return WillValidate() && behavior_->PatternMismatch(self->Value());
}

bool InputElement::RecalcWillValidate() const {
  return FormControlElement::RecalcWillValidate() && !behavior_->BarsConstraintValidation();
}

int32_t InputElement::RequiredPseudoClassState() const {
  if (behavior_->BarsConstraintValidation()) return kNoRequiredPseudoClass;
  return IsRequired() ? kRequiredPseudoClass : kOptionalPseudoClass;
}

RefString InputElement::ValidationMessageText() const {
  if (!WillValidate()) return RefString();
  RefString custom = ValidationMessage();
  if (!custom.IsEmpty()) return custom;
  return behavior_->ValidationMessage().first;
}

FormControlState InputElement::SaveFormControlState() const { return behavior_->SaveControlState(); }

void InputElement::RestoreFormControlState(const FormControlState& state) {
  behavior_->RestoreControlState(state);
}

bool InputElement::ValueMissing() const {
  if (!WillValidate()) return false;
  if (IsRadioButton()) return RadioValueMissing();
  auto* self = const_cast<InputElement*>(this);
  return behavior_->ValueMissing(self->Value());
}

void InputElement::OnAttributeChanged(const AttributeChange& change) {
  TextControlElement::OnAttributeChanged(change);
  const FormNames& names = GetFormNames();
  // The attributes the validity conditions read.
  for (QualifiedName* name : {names.value_attr, names.pattern_attr, names.min_attr, names.max_attr,
                              names.step_attr, names.maxlength_attr, names.minlength_attr,
                              names.multiple_attr, names.checked_attr}) {
    if (change.name == name) MarkValidityDirty();
  }
  if (change.name == names.type_attr) {
    UpdateType();
  } else if (change.name == names.name_attr) {
    UpdateRadioButtonGroup();
  } else if (change.name == names.required_attr) {
    if (radio_group_ != nullptr) radio_group_->RequiredAttributeChanged(this);
  } else if (change.name == names.disabled_attr) {
    behavior_->DisabledAttributeChanged();
  } else if (change.name == names.readonly_attr) {
    behavior_->ReadOnlyAttributeChanged();
  } else if (change.name == names.multiple_attr) {
    behavior_->MultipleAttributeChanged();
  } else if (change.name == names.value_attr) {
    // The attribute is the value shown until a script or the user set one.
    if (!value_dirty_) behavior_->ValueChangedForView();
  } else if (change.name == names.checked_attr) {
    // The attribute sets the state only until a script or the user set it.
    if (!checked_dirty_) SetChecked(!change.new_value.IsNull());
  }
}

Element* InputElement::CreateBareClone() {
  if (document() == nullptr) return MakeNode<InputElement>(document());
  return Create(*document());
}

void InputElement::CopyNonAttributeState(Element* source) {
  auto* input = dynamic_cast<InputElement*>(source);
  if (input == nullptr) return;
  // The copied attributes arrive without change notices: take the type they give first.
  UpdateType();
  non_attribute_value_ = input->non_attribute_value_;
  value_dirty_ = input->value_dirty_;
  checked_ = input->checked_;
  checked_dirty_ = input->checked_dirty_;
  behavior_->CopyNonAttributeState(*input);
  behavior_->ValueChangedForView();
  TextControlElement::CopyNonAttributeState(source);
}

void InputElement::ShowFocusAfterFocusing(int32_t selection_behavior) {
  if (IsTextControl() && selection_behavior == 0) Select();
  if (IsTextControl() && selection_behavior == 1) RestoreCachedSelection();
  // FIXME: the frame's selection is revealed inside the field (its editor scrolled to the caret)
  // once the HTML layer reaches the selection owner's reveal.
  TextControlElement::ShowFocusAfterFocusing(selection_behavior);
}

void InputElement::ResetImpl() {
  // Note: the value mode's own reset steps (a file list emptied, a sanitised default) come with
  // the types; here the value and checkedness leave their dirty state.
  non_attribute_value_ = RefString();
  value_dirty_ = false;
  SetChecked(HasAttribute(GetFormNames().checked_attr));
  checked_dirty_ = false;
  MarkValidityDirty();
  behavior_->ValueChangedForView();
}

void InputElement::SubtreeHasChanged() {
  if (!IsTextControl()) return;
  SetValueByUserEdit(behavior_->SanitizeValue(InnerEditorValue()));
  SetAutofilled(false);
  UpdatePlaceholderVisibility();
}

void InputElement::AccessKeyAction(bool send_mouse_events) {
  Focus();
  if (IsTextControl()) return;
  DispatchSimulatedClick(
      this, nullptr,
      send_mouse_events ? SimulatedClickEvents::kPressAndRelease : SimulatedClickEvents::kClickOnly,
      SimulatedClickCreation::kFromUserAgent);
}

}  // namespace engine
