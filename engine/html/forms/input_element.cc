#include "engine/html/forms/input_element.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/hold_repeat_timer.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/image_input_behavior.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/input_behavior_registry.h"
#include "engine/html/forms/input_types.h"
#include "engine/html/forms/labels_node_list.h"
#include "engine/html/forms/list_target_observer.h"
#include "engine/html/forms/radio_group.h"
#include "engine/html/html_editing_hooks.h"
#include "runtime_base/layout/native_theme.h"

namespace engine {
namespace {

// The task source of a search field's search request (the DOM manipulation one).
inline constexpr int32_t kSearchRequestTaskType = 0;

// The empty text (a value that is not null).
RefString EmptyText() {
  RefString empty;
  MakeRefString(&empty, "");
  return empty;
}

// The frame's client hears that a control's state changed, while the document is active.
// Note: only a control in the document counts; the parts of a control's own shadow tree (a file
// control's button) are made before they are connected.
void NotifyFormStateChanged(InputElement& input) {
  Document* document = input.document();
  if (!input.IsConnected() || document == nullptr || document->frame() == nullptr ||
      !IsActiveLifecycleState(document->lifecycle_state())) {
    return;
  }
  DomServices::Current().frame->DidChangeFormState(document->frame());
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

InputElement* InputElement::Create(Document& document, bool created_by_parser) {
  auto* input = MakeNode<InputElement>(&document, created_by_parser);
  input->RebuildShadowSubtree();
  return input;
}

InputElement::InputElement(Document* document, bool created_by_parser)
    : TextControlElement(GetFormNames().input_tag, document), parsing_(created_by_parser) {
  // Note: a parser-made element gets its real type once its attributes are set; until then it
  // has the text type, so that the type is never missing.
  type_keyword_ = InputBehavior::TextTypeKeyword();
  behavior_ = InputBehaviorRegistry::Get().Create(type_keyword_, *this);
}

InputElement::~InputElement() = default;

ElementImageLoader& InputElement::EnsureImageLoader() {
  if (image_loader_ == nullptr) {
    image_loader_ = ElementImageLoader::Create(*this);
    TrackedObjectMixin::Construct();
    RegisterPreFinalizer(this);
  }
  return *image_loader_;
}

void InputElement::PreFinalize() {
  if (image_loader_ != nullptr) image_loader_->ElementCollected();
}

RefString InputElement::ImageSourceUrl() {
  if (!type_keyword_.string().EqualsCString("image")) return RefString();
  static QualifiedName* const kSrc = AttributeName("src");
  return GetStoredAttribute(kSrc);
}

void InputElement::ImageLoadSettled() {
  if (auto* image = dynamic_cast<ImageInputBehavior*>(behavior_)) image->ImageLoadSettled();
}

bool InputElement::HasPendingActivity() const {
  return image_loader_ != nullptr && image_loader_->HasPendingActivity();
}

void InputElement::Trace(GcTracer* tracer) const {
  if (image_loader_ != nullptr) image_loader_->Trace(tracer);
  tracer->TraceMember(behavior_);
  tracer->TraceMember(radio_group_);
  tracer->TraceMember(list_observer_);
  TextControlElement::Trace(tracer);
}

void InputElement::SetType(const RefString& type) { SetAttribute(GetFormNames().type_attr, type); }

InputValueMode InputElement::ValueMode() const { return behavior_->ValueKind(); }

void InputElement::OnInitialAttributesSet() {
  TextControlElement::OnInitialAttributesSet();
  if (parsing_) InitializeTypeWhileParsing();
}

void InputElement::InitializeTypeWhileParsing() {
  // Step 1: the type the attribute names (text for an empty or unknown name).
  type_keyword_ = InputBehavior::CanonicalTypeName(GetStoredAttribute(GetFormNames().type_attr));
  behavior_ = InputBehaviorRegistry::Get().Create(type_keyword_, *this);
  UpdateStyleHooksFlag();
  // Step 2: a value-mode 0 type keeps the sanitised value attribute as its value.
  const RefString value = GetStoredAttribute(GetFormNames().value_attr);
  if (ValueMode() == InputValueMode::kValue && !value.IsNull()) {
    non_attribute_value_ = behavior_->CleanValue(value);
  }
  // Step 3: the type's parts, and whether it validates.
  RebuildShadowSubtree();
  SetNeedsWillValidateCheck();
  // Step 4.
  if (!value.IsNull()) behavior_->WarnInvalidVisibleValue(value);
  behavior_->RefreshView();
}

void InputElement::UpdateType() {
  // Step 1: the same type (in whatever letter case) changes nothing.
  InternedString keyword =
      InputBehavior::CanonicalTypeName(GetStoredAttribute(GetFormNames().type_attr));
  if (keyword == type_keyword_) return;
  // Step 2.
  InputBehavior* new_behavior = InputBehaviorRegistry::Get().Create(keyword, *this);
  RemoveFromRadioButtonGroup();
  // Step 3: what the old type answered; the element is boxed anew.
  const InputValueMode old_mode = ValueMode();
  const bool old_uses_size = behavior_->UsesSizeAttributes();
  const bool old_submitter = behavior_->IsSubmitterKind();
  const bool was_labelable = IsLabelable();
  const bool was_checkable = IsCheckable();
  behavior_->DropShadowTree();
  if (GetLayoutNode() != nullptr) DetachAndMarkForReattach();
  // Step 4.
  type_keyword_ = keyword;
  behavior_ = new_behavior;
  UpdateStyleHooksFlag();
  RebuildShadowSubtree();
  SetNeedsWillValidateCheck();
  if (was_labelable != IsLabelable() && document() != nullptr) {
    InvalidateLabelsNodeLists(*document());
  }
  // A checked input that gains or loses the checked state's meaning changes its :checked.
  if (checked_ && was_checkable != IsCheckable()) {
    SchedulePseudoStateInvalidation(*this, kCheckedPseudoState);
  }
  // An image the element no longer shows is dropped (the loader gives a load-event delay back).
  if (image_loader_ != nullptr && !keyword.string().EqualsCString("image")) {
    image_loader_->UpdateFromElement(kImageUpdateAfterAttributeChange, 0);
  }
  // Step 5.
  MoveValueForTypeChange(old_mode);
  // Step 6.
  needs_view_update_ = true;
  behavior_->RefreshView();
  // Step 7: which attributes map to style depends on the type (the image button's dimensions,
  // alignment and border).
  if (old_uses_size != behavior_->UsesSizeAttributes() || keyword.string().EqualsCString("image") ||
      old_submitter != behavior_->IsSubmitterKind()) {
    PresentationStyleChanged();
  }
  // Step 9: the last change event's value is forgotten; a radio button joins its group (a
  // checked newcomer unchecks the group's checked button).
  value_at_last_change_ = RefString();
  AddToRadioButtonGroup();
  MarkValidityDirty();
  // Step 10: a submit or image button may be the form's default button, or stop being it.
  if ((old_submitter || behavior_->IsSubmitterKind()) && form_owner() != nullptr && IsConnected())
    form_owner()->InvalidateDefaultButtonStyle();
  // Step 11.
  NotifyFormStateChanged(*this);
}

void InputElement::MoveValueForTypeChange(InputValueMode old_mode) {
  const InputValueMode new_mode = ValueMode();
  const RefString attribute = GetStoredAttribute(GetFormNames().value_attr);
  if (old_mode != InputValueMode::kValue && new_mode == InputValueMode::kValue) {
    // Into the value mode: the value attribute, sanitised, is the value.
    if (!attribute.IsNull()) behavior_->WarnInvalidVisibleValue(attribute);
    non_attribute_value_ = attribute.IsNull() ? RefString() : behavior_->CleanValue(attribute);
    value_dirty_ = false;
    return;
  }
  if (old_mode == InputValueMode::kValue &&
      (new_mode == InputValueMode::kDefault || new_mode == InputValueMode::kDefaultOn)) {
    // Out of it into a default mode: a value the user or a script set becomes the attribute.
    if (value_dirty_) {
      SetAttribute(GetFormNames().value_attr,
                   non_attribute_value_.IsNull() ? EmptyText() : non_attribute_value_);
    }
    non_attribute_value_ = RefString();
    value_dirty_ = false;
    return;
  }
  if (old_mode == InputValueMode::kFilename || new_mode != InputValueMode::kFilename) {
    if (!value_dirty_ && !attribute.IsNull()) behavior_->WarnInvalidVisibleValue(attribute);
    if (new_mode != InputValueMode::kValue) return;
    // Within the value mode: the new type sanitises the value it takes over.
    const RefString current = non_attribute_value_.IsNull() ? EmptyText() : non_attribute_value_;
    const RefString sanitized = behavior_->CleanValue(current);
    if (sanitized == current) return;
    const bool was_dirty = value_dirty_;
    SetValue(sanitized, ValueChangeEventBehavior::kNone);
    if (!was_dirty) value_dirty_ = false;
    return;
  }
  // Into the filename mode: no value is kept.
  non_attribute_value_ = RefString();
  value_dirty_ = false;
}

void InputElement::PresentationStyleChanged() {
  if (ElementAttributeStore* store = attribute_store()) {
    store->SetFlag(kStorePresentationStyleStale);
    MarkForStyleRecalc(kNodeLocalStyleChange, "input type changed");
  }
}

void InputElement::RebuildShadowSubtree() {
  // The parts of the previous type go (a type that made none leaves none); the current type
  // builds its own.
  if (ShadowRoot* root = FirstShadowRoot()) root->RemoveChildren();
  behavior_->BuildShadowTree();
}

RefString InputElement::Value() {
  switch (ValueMode()) {
    case InputValueMode::kValue: {
      // Note: a value that is not dirty is read from the attribute, sanitised as the type's
      // attributes now say (a range's limits may have changed since it was stored).
      if (value_dirty_) return non_attribute_value_.IsNull() ? EmptyText() : non_attribute_value_;
      RefString attribute = GetStoredAttribute(GetFormNames().value_attr);
      return behavior_->CleanValue(attribute.IsNull() ? EmptyText() : attribute);
    }
    case InputValueMode::kDefault: {
      RefString attribute = GetStoredAttribute(GetFormNames().value_attr);
      return attribute.IsNull() ? EmptyText() : attribute;
    }
    case InputValueMode::kDefaultOn: {
      RefString attribute = GetStoredAttribute(GetFormNames().value_attr);
      if (!attribute.IsNull()) return attribute;
      RefString on;
      MakeRefString(&on, "on");
      return on;
    }
    case InputValueMode::kFilename:
      return behavior_->FilenameModeValue();
  }
  return EmptyText();
}

RefString InputElement::ValueOrDefaultLabel() {
  RefString value = Value();
  if (!value.IsNull()) return value;
  return behavior_->DefaultLabel();
}

void InputElement::SetValue(const RefString& value, ValueChangeEventBehavior events) {
  SetValue(value, events, TextFieldSelectionBehavior::kDoNotSetSelection);
}

void InputElement::SetValue(const RefString& value, ValueChangeEventBehavior events,
                            TextFieldSelectionBehavior selection) {
  // Step 1: a value the type refuses is ignored.
  behavior_->WarnInvalidVisibleValue(value);
  if (!behavior_->AcceptsValue(value)) return;
  // Step 2: events the change raises wait until the outermost scope ends.
  DeferredEventScope scope;
  // Step 3.
  const RefString before = Value();
  RefString sanitized = behavior_->CleanValue(value.IsNull() ? EmptyText() : value);
  if (sanitized.IsNull()) sanitized = EmptyText();
  const bool changed = !(sanitized == before);
  // Step 4: a programmatic value is no user edit, and takes the place of a suggestion.
  needs_view_update_ = true;
  ClearLastChangeWasUserEdit();
  suggested_value_ = RefString();
  // Step 5: the type stores it (with the events asked for) and the view shows it.
  behavior_->StoreValue(sanitized, changed, events);
  behavior_->DidSetValue(sanitized, changed);
  // A value set without events is the one later change events compare with.
  if (events == ValueChangeEventBehavior::kNone) value_at_last_change_ = Value();
  // Step 6.
  if (changed) NotifyFormStateChanged(*this);
  if (selection != TextFieldSelectionBehavior::kSetSelectionToEnd || !IsTextControl() ||
      Value() == before) {
    return;
  }
  // A new value leaves the caret at its end, with nothing selected and no direction.
  const uint32_t end = EditableText().Length();
  SetSelectionRange(end, end, kSelectionHasNoDirection);
}

bool InputElement::CanBeSuccessfulSubmitButton() const { return behavior_->IsSubmitterKind(); }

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
  if (!IsConnected() || !type_keyword_.string().EqualsCString("number") || IsDisabledOrReadOnly()) {
    SetSpinButtonStates(0, 0);
    return;
  }
  if (pressed_spin_button_ == 0 || hovered_spin_button_ != pressed_spin_button_) return;
  behavior_->StepUpFromSpinControl(pressed_spin_button_,
                                   ValueChangeEventBehavior::kInputThenChange);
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
  if (RouteEventToView(event)) return;
  TextControlElement::DefaultEventHandler(event);
}

bool InputElement::RouteEventToView(Event* event) {
  static const InternedString* const kKeyDown = new InternedString("keydown");
  static const InternedString* const kKeyPress = new InternedString("keypress");
  static const InternedString* const kKeyUp = new InternedString("keyup");
  static const InternedString* const kMouseDown = new InternedString("mousedown");
  const InternedString& type = event->interned_type();
  const bool key = event->GetWrapperTypeRecord() == &KeyboardEvent::kWrapperTypeRecord;
  const bool mouse = event->IsMouseEvent();
  auto handled = [event] { return event->HasFlag(kEventDefaultHandled); };
  if (mouse && type == GetEventTypeNames().click &&
      static_cast<MouseEvent*>(event)->button() == 0) {
    behavior_->OnClick(event);
    if (handled()) return true;
  }
  if (key && type == *kKeyDown) {
    behavior_->OnKeyDown(event);
    if (handled()) return true;
  }
  if (type == GetEventTypeNames().dom_activate) {
    // An enabled submit or image button submits its form with itself as the submitter; a reset
    // button resets it.
    FormElement* form = form_owner();
    if (form != nullptr && !IsDisabledFormControl()) {
      const RefString& kind = type_keyword_.string();
      if (kind.EqualsCString("submit") || kind.EqualsCString("image")) {
        form->PrepareForSubmission(event, this);
        event->SetFlag(kEventDefaultHandled);
        return true;
      }
      if (kind.EqualsCString("reset")) {
        form->Reset();
        event->SetFlag(kEventDefaultHandled);
        return true;
      }
    }
    behavior_->OnActivate(event);
    if (handled()) return true;
  }
  // An event that submits implicitly (Enter in a one-line text field): the pending change event
  // goes out first, then the form submits, as if from its first submit button.
  if (behavior_->SubmitsImplicitly(event)) {
    // A search field asks for its search once the key's handling is done.
    if (type_keyword_.string().EqualsCString("search")) PostSearchRequest();
    DispatchFormControlChangeEvent();
    if (FormElement* form = FormForImplicitSubmission()) {
      form->SubmitImplicitly(event, behavior_->IsTextEntry());
    }
    event->SetFlag(kEventDefaultHandled);
    return true;
  }
  if (key && type == *kKeyPress) behavior_->OnKeyPress(event);
  if (key && type == *kKeyUp) behavior_->OnKeyUp(event);
  if (handled()) return true;
  if (type == GetFormNames().before_text_inserted_event) behavior_->OnBeforeTextInserted(event);
  if (mouse && type == *kMouseDown) {
    behavior_->OnMouseDown(event);
    if (handled()) return true;
  }
  behavior_->PassEvent(event);
  return handled();
}

FormElement* InputElement::FormForImplicitSubmission() const { return form_owner(); }

void InputElement::PostSearchRequest() {
  Document* document = this->document();
  if (document == nullptr) return;
  // The task holds the element; the type it asks is the one the element has when it runs.
  auto held = std::make_shared<GcRootHandle<InputElement>>(this);
  document->PostTask(
      kSearchRequestTaskType, KILN_FROM_HERE,
      [held](ExecutionContext* context) {
        if (context == nullptr) return;
        (*held)->behavior()->OnSearchRequested();
      },
      RefString());
}

bool InputElement::IsEmptyValue() const {
  return const_cast<InputElement*>(this)->Value().IsEmpty();
}

RefString InputElement::EditableText() const {
  if (!IsTextControl()) return TextControlElement::EditableText();
  return const_cast<InputElement*>(this)->Value();
}

void InputElement::SetValueFromScript(const RefString& value, BindingErrorState* errors) {
  if (!behavior_->AcceptsValue(value)) {
    errors->ThrowDomException(9, "This input element accepts only the empty string as value.");
    return;
  }
  // Types whose value is the attribute's set the attribute.
  if (ValueMode() == InputValueMode::kDefault || ValueMode() == InputValueMode::kDefaultOn) {
    SetAttribute(GetFormNames().value_attr, value.IsNull() ? EmptyText() : value);
    return;
  }
  SetValue(value, ValueChangeEventBehavior::kNone, TextFieldSelectionBehavior::kSetSelectionToEnd);
}

void InputElement::StoreNonAttributeValue(const RefString& value) {
  non_attribute_value_ = value;
  value_dirty_ = true;
  MarkValidityDirty();
  behavior_->InRangeChanged();
}

void InputElement::SetNonAttributeValue(const RefString& value) {
  SetValueBeforeFirstUserEditIfNotSet();
  StoreNonAttributeValue(value);
  CheckIfValueWasReverted(value);
}

void InputElement::SetValueByUserEdit(const RefString& value) {
  SetNonAttributeValue(value);
  behavior_->RefreshView();
}

void InputElement::SetValueFromUser(const RefString& value) {
  suggested_value_ = RefString();
  SetNonAttributeValue(value);
  // The view holds this value already.
  needs_view_update_ = false;
  // A text entry's editing fires its own input event.
  if (!IsTextControl()) DispatchInputEvent();
  NotifyFormStateChanged(*this);
  if (autofilled()) SetAutofilled(false);
}

void InputElement::SetValueAsNumber(double number, ValueChangeEventBehavior events,
                                    BindingErrorState* errors) {
  if (std::isinf(number)) {
    errors->ThrowTypeError(NonFiniteMessage(true).c_str());
    return;
  }
  behavior_->SetValueAsDouble(number, events, errors);
}

void InputElement::SetInnerEditorValueFromView(const RefString& value) {
  SetInnerEditorValue(value);
  needs_view_update_ = false;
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
  behavior_->CheckednessHook();
  return checked_;
}

void InputElement::SetChecked(bool checked) {
  SetChecked(checked, ValueChangeEventBehavior::kNone);
}

void InputElement::SetChecked(bool checked, ValueChangeEventBehavior events) {
  // Every set marks the checkedness dirty, a set to the same state included.
  checked_dirty_ = true;
  behavior_->CheckednessHook();
  if (checked_ == checked) return;
  checked_ = checked;
  if (radio_group_ != nullptr) radio_group_->UpdateCheckedState(this);
  // The theme draws the check: a box whose style stays the same paints anew.
  InvalidateAppearance();
  MarkValidityDirty();
  if (events == ValueChangeEventBehavior::kInputThenChange && IsConnected() &&
      behavior_->FiresChangeOnCheck()) {
    DispatchInputEvent();
  }
  SchedulePseudoStateInvalidation(*this, kCheckedPseudoState);
}

void InputElement::DispatchChangeEventAfterCheck() {
  if (!IsConnected() || !behavior_->FiresChangeOnCheck()) return;
  Event* change = Event::CreateWithCurrentTime(GetFormNames().change_event.string(), true, false);
  change->SetTrusted();
  DispatchEventOrQueue(this, change->CreateDispatchRecord());
}

bool InputElement::ShouldAppearChecked() const { return checked() && IsCheckable(); }

void* InputElement::PreDispatchEventHandler(Event* event) {
  if (event == nullptr) return TextControlElement::PreDispatchEventHandler(event);
  std::unique_ptr<ClickDispatchState> state = BeforeEventDispatch(event);
  if (state == nullptr) return TextControlElement::PreDispatchEventHandler(event);
  return state.release();
}

void InputElement::PostDispatchEventHandler(Event* event, void* pre_dispatch_value) {
  // Note: no base class hands out a value of its own, so one that is not null is this class's.
  if (pre_dispatch_value == nullptr) {
    return TextControlElement::PostDispatchEventHandler(event, pre_dispatch_value);
  }
  AfterEventDispatch(event, std::unique_ptr<ClickDispatchState>(
                                static_cast<ClickDispatchState*>(pre_dispatch_value)));
}

std::unique_ptr<ClickDispatchState> InputElement::BeforeEventDispatch(Event* event) {
  static const InternedString* const kTextInput = new InternedString("textInput");
  // Text that would submit the form implicitly goes no further than the field.
  if (event->interned_type() == *kTextInput && behavior_->SubmitsImplicitly(event)) {
    event->StopPropagation();
    return nullptr;
  }
  // A primary-button click: the type's view may change the control before the listeners run,
  // keeping what it needs to undo.
  if (!event->IsMouseEvent() || event->interned_type() != GetFormNames().click_event ||
      static_cast<MouseEvent*>(event)->button() != 0) {
    return nullptr;
  }
  return behavior_->BeforeClickDispatch(event);
}

void InputElement::AfterEventDispatch(Event* event, std::unique_ptr<ClickDispatchState> state) {
  if (state == nullptr) return;
  state->view->AfterClickDispatch(event, *state);
}

void InputElement::SetIndeterminate(bool indeterminate) {
  if (indeterminate_ == indeterminate) return;
  indeterminate_ = indeterminate;
  SchedulePseudoStateInvalidation(*this, kIndeterminatePseudoState);
  InvalidateAppearance();
}

void InputElement::SetCheckedFromScript(bool checked) { SetChecked(checked); }

void InputElement::Reset() {
  switch (ValueMode()) {
    case InputValueMode::kValue:
      SetValue(GetStoredAttribute(GetFormNames().value_attr), ValueChangeEventBehavior::kNone);
      value_dirty_ = false;
      MarkValidityDirty();
      break;
    case InputValueMode::kFilename:
      SetValue(RefString(), ValueChangeEventBehavior::kNone);
      value_dirty_ = false;
      MarkValidityDirty();
      break;
    case InputValueMode::kDefault:
    case InputValueMode::kDefaultOn:
      break;
  }
  SetChecked(!GetStoredAttribute(GetFormNames().checked_attr).IsNull());
  checked_dirty_ = false;
}

void InputElement::SetCanReceiveDroppedFiles(bool can_receive) {
  if (can_receive_dropped_files_ == can_receive) return;
  can_receive_dropped_files_ = can_receive;
  if (LayoutNode* box = GetLayoutNode()) DomServices::Current().layout->InvalidateControlState(box);
}

bool InputElement::IsLabelable() const { return !type_keyword_.string().EqualsCString("hidden"); }

bool InputElement::IsTextControl() const {
  return behavior_ != nullptr && behavior_->IsTextEntry();
}

bool InputElement::MatchesReadWritePseudoClass() const {
  return behavior_->HonoursReadOnly() &&
         GetStoredAttribute(GetFormNames().readonly_attr).IsNull() && !IsDisabledFormControl();
}

bool InputElement::IsReadOnlyControl() const {
  return behavior_->HonoursReadOnly() && !GetStoredAttribute(GetFormNames().readonly_attr).IsNull();
}

bool InputElement::IsRadioButton() const { return type_keyword_ == RadioTypeKeyword(); }

bool InputElement::IsCheckable() const {
  return IsRadioButton() || type_keyword_ == CheckboxTypeKeyword();
}

bool InputElement::MatchesCheckedPseudoClass() const { return IsCheckable() && checked(); }

bool InputElement::MatchesDefaultPseudoClass() const {
  if (IsCheckable()) return !GetStoredAttribute(GetFormNames().checked_attr).IsNull();
  return FormControlElement::MatchesDefaultPseudoClass();
}

bool InputElement::MatchesIndeterminatePseudoClass() const {
  if (type_keyword_ == CheckboxTypeKeyword()) return indeterminate();
  if (!IsRadioButton()) return false;
  return radio_group_ != nullptr ? radio_group_->checked_button() == nullptr : !checked();
}

InputElement* InputElement::CheckedRadioButtonForGroup() const {
  if (checked()) return const_cast<InputElement*>(this);
  return radio_group_ != nullptr ? radio_group_->checked_button() : nullptr;
}

uint32_t InputElement::SizeOfRadioGroup() const {
  return radio_group_ != nullptr ? radio_group_->size() : 0;
}

RadioGroupRegistry* InputElement::RadioButtonGroupScopeOf() {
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
    if (RadioGroupRegistry* registry = RadioButtonGroupScopeOf())
      wanted = registry->EnsureGroup(group_name);
  }
  if (wanted == radio_group_) return;
  RemoveFromRadioButtonGroup();
  radio_group_ = wanted;
  if (wanted != nullptr) wanted->Add(this);
}

void InputElement::AddToRadioButtonGroup() {
  if (radio_group_ != nullptr) return;
  RefString group_name = name();
  if (group_name.IsEmpty()) return;
  RadioGroupRegistry* registry = RadioButtonGroupScopeOf();
  if (registry == nullptr) return;
  radio_group_ = registry->EnsureGroup(group_name);
  radio_group_->Add(this);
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
  // An image button loads its image once it is in a document.
  if (insertion_point->IsConnected()) {
    if (auto* image = dynamic_cast<ImageInputBehavior*>(behavior_)) image->LoadImage();
  }
  UpdateRadioButtonGroup();
  ResetListAttributeTargetObserver();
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
  ResetListAttributeTargetObserver();
}

void InputElement::DidMoveToNewDocument(Document* old_document) {
  // A button without a form owner was in its old tree scope's group.
  if (form_owner() == nullptr) RemoveFromRadioButtonGroup();
  if (image_loader_ != nullptr) image_loader_->ElementDidMoveToNewDocument();
  TextControlElement::DidMoveToNewDocument(old_document);
}

void InputElement::RequiredAttributeChanged() {
  TextControlElement::RequiredAttributeChanged();
  if (radio_group_ != nullptr) radio_group_->RequiredAttributeChanged(this);
}

void InputElement::DisabledAttributeChanged() {
  TextControlElement::DisabledAttributeChanged();
  behavior_->DisabledAttributeChanged();
}

void InputElement::WillChangeFormOwner() {
  RemoveFromRadioButtonGroup();
  FormControlElement::WillChangeForm();
}

void InputElement::DidChangeFormOwner() {
  FormControlElement::DidChangeForm();
  UpdateRadioButtonGroup();
}

bool InputElement::SupportsFocusForType() const { return true; }

bool InputElement::IsKeyboardFocusableForType() const { return true; }

bool InputElement::TooLong() const {
  auto* self = const_cast<InputElement*>(this);
  return WillValidate() && behavior_->IsTooLong(self->Value(), kLengthCheckForElement);
}

bool InputElement::TooShort() const {
  auto* self = const_cast<InputElement*>(this);
  return WillValidate() && behavior_->IsTooShort(self->Value(), kLengthCheckForElement);
}

bool InputElement::IsValidValue(const RefString& value) {
  if (ValueMode() == InputValueMode::kFilename) return false;
  return !behavior_->IsTypeMismatchFor(value) && !behavior_->IsStepMismatch(value) &&
         !behavior_->IsRangeUnderflow(value) && !behavior_->IsRangeOverflow(value) &&
         !behavior_->IsTooLong(value, kLengthCheckForProposedValue) &&
         !behavior_->IsTooShort(value, kLengthCheckForProposedValue) &&
         !behavior_->IsPatternMismatch(value) && !behavior_->IsValueMissing(value);
}

RefString InputElement::ValidationSubMessage() const {
  if (!WillValidate() || !ValidationMessage().IsEmpty()) return RefString();
  return behavior_->ValidationMessages().second;
}

bool InputElement::IsInRange() { return WillValidate() && behavior_->IsInRange(Value()); }

bool InputElement::IsOutOfRange() { return WillValidate() && behavior_->IsOutOfRange(Value()); }

StepBounds InputElement::StepRange() { return behavior_->MakeStepRange(AnyStepMode::kNoStep); }

double InputElement::Minimum() { return StepRange().minimum.ToDouble(); }

double InputElement::Maximum() { return StepRange().maximum.ToDouble(); }

bool InputElement::RangeOverflow() const {
  auto* self = const_cast<InputElement*>(this);
  return WillValidate() && behavior_->IsRangeOverflow(self->Value());
}

bool InputElement::RangeUnderflow() const {
  auto* self = const_cast<InputElement*>(this);
  return WillValidate() && behavior_->IsRangeUnderflow(self->Value());
}

bool InputElement::StepMismatch() const {
  auto* self = const_cast<InputElement*>(this);
  return WillValidate() && behavior_->IsStepMismatch(self->Value());
}

bool InputElement::TypeMismatch() const { return WillValidate() && behavior_->IsTypeMismatch(); }

bool InputElement::PatternMismatch() const {
  auto* self = const_cast<InputElement*>(this);
  return WillValidate() && behavior_->IsPatternMismatch(self->Value());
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
  return behavior_->ValidationMessages().first;
}

SavedControlState InputElement::SaveFormControlState() const { return behavior_->SaveState(); }

void InputElement::RestoreFormControlState(const SavedControlState& state) {
  behavior_->RestoreState(state);
  state_restored_ = true;
}

bool InputElement::ValueMissing() const {
  if (!WillValidate()) return false;
  if (IsRadioButton()) return RadioValueMissing();
  auto* self = const_cast<InputElement*>(this);
  return behavior_->IsValueMissing(self->Value());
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
  SetChecked(input->checked_);
  checked_dirty_ = input->checked_dirty_;
  indeterminate_ = input->indeterminate_;
  behavior_->CopyStateFrom(*input);
  TextControlElement::CopyNonAttributeState(source);
  needs_view_update_ = true;
  behavior_->RefreshView();
}

void InputElement::ShowFocusAfterFocusing(int32_t selection_behavior) {
  UpdateFocusAppearance(selection_behavior);
}

void InputElement::UpdateFocusAppearance(int32_t selection_behavior) {
  if (!IsTextControl()) {
    TextControlElement::ShowFocusAfterFocusing(selection_behavior);
    return;
  }
  if (selection_behavior == 0) {
    Select();
  } else if (selection_behavior == 1) {
    RestoreCachedSelection();
  } else {
    return;
  }
  // FIXME: the frame's selection is revealed inside the field (its editor scrolled to the caret)
  // once the HTML layer reaches the selection owner's reveal; the field itself is scrolled into
  // view as any focused element.
  TextControlElement::ShowFocusAfterFocusing(selection_behavior);
}

void InputElement::EndEditing() {
  Document* document = this->document();
  if (document == nullptr || !IsActiveLifecycleState(document->lifecycle_state()) ||
      !IsTextControl()) {
    return;
  }
  if (editing_hooks::SpellCheckController* checker =
          editing_hooks::SpellCheckControllerOf(*document)) {
    checker->DidEndEditingOnTextField(*this);
  }
}

void InputElement::FireFocusTransitionEvent(const char* type, Element* related,
                                            InputDeviceCapabilities* capabilities) {
  if (std::string_view(type) == "focusin") {
    DispatchFocusInEvent(type, related, capabilities);
    return;
  }
  TextControlElement::FireFocusTransitionEvent(type, related, capabilities);
}

void InputElement::DispatchFocusInEvent(const char* type, Element* related,
                                        InputDeviceCapabilities* capabilities) {
  behavior_->OnFocusIn();
  TextControlElement::FireFocusTransitionEvent(type, related, capabilities);
}

ComputedStyle* InputElement::CustomStyleForLayoutObject() {
  DomStyleHooks* hooks = DomServices::Current().style;
  ComputedStyle* resolved = hooks->ResolveStyleFor(*this, ParentComputedStyle());
  if (resolved == nullptr || !behavior_->AdjustsStyleForLayout()) return resolved;
  ComputedStyle* style = ComputedStyle::CreateCopy(*resolved);
  hooks->ReleaseStyle(resolved);
  behavior_->AdjustStyleForLayout(style);
  return style;
}

void InputElement::UpdateStyleHooksFlag() {
  const bool adjusts = behavior_ != nullptr && behavior_->AdjustsStyleForLayout();
  if (adjusts == HasFlag(kNodeHasOwnStyleHooks)) return;
  if (adjusts) {
    SetFlag(kNodeHasOwnStyleHooks);
  } else {
    ClearFlag(kNodeHasOwnStyleHooks);
  }
  MarkForStyleRecalc(kNodeLocalStyleChange, "input type style adjustment changed");
}

void InputElement::FinishLayoutAttachment(const LayoutAttachContext& context) {
  TextControlElement::FinishLayoutAttachment(context);
  if (GetLayoutNode() != nullptr) behavior_->OnAttach();
}

void InputElement::DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  if (GetLayoutNode() != nullptr) behavior_->OnDetach();
  TextControlElement::DetachLayoutNode(context, below);
}

void InputElement::ResetImpl() {
  // A form's reset: the steps of the value mode, then the view shows the result.
  Reset();
  MarkValidityDirty();
  behavior_->RefreshView();
}

void InputElement::SubtreeHasChanged() {
  if (!IsTextControl()) return;
  SetValueFromUser(behavior_->CleanValue(InnerEditorValue()));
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
