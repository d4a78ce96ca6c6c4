/*
 * Supplies the behaviour an input element has by default for its type: what its value means, which
 * attributes count, whether the value is valid and how it steps. Many yes-or-no questions are
 * answered by looking up the keyword from TypeName() in a short list, so a type's keyword alone
 * decides them. The numeric checks share one path: IsSteppable() gates them, ParseToNumber() reads
 * the value and MakeStepRange() gives the limits. The versions of the last two here yield no
 * number and default bounds, so a type that steps has to supply both, and Serialize() as well.
 * Stepping runs through ApplyStep(), which hands its result to SetValueAsDecimal() and so to the
 * element.
 */
#include "engine/html/forms/input_behavior.h"

#include <math.h>

#include <initializer_list>
#include <string>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node_inertness.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/form_controller.h"
#include "engine/html/forms/form_data.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_behavior_registry.h"
#include "engine/html/forms/input_element.h"
#include "runtime_base/text/locale_messages.h"

namespace engine {
namespace {

// The DOM exception code of InvalidStateError.
inline constexpr int32_t kInvalidStateError = 9;
inline constexpr int32_t kHiddenVisibility = 1;

RefString Text(const std::string& text) {
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

// The arguments are views, so the strings behind them have to live until the message is formatted;
// the callers pass locals or temporaries of the same expression.
RefString Message(int32_t number, std::initializer_list<std::string_view> arguments = {}) {
  return Text(runtime_base::FormatLocaleMessage(number, arguments));
}

// The text of an attribute as UTF-8 (empty when absent).
std::string AttributeText(InputElement& element, const QualifiedName* name) {
  return RefStringToUtf8(element.GetStoredAttribute(name));
}

// Whether the element has a computed style that is not hidden.
bool IsRendered(InputElement& element) {
  // An element without a current style is judged by its non-attached style; with neither, it
  // counts as not rendered.
  const ComputedStyle* style = element.CurrentComputedStyle();
  if (style == nullptr) style = element.NonAttachedStyle();
  if (style == nullptr) return false;
  return DomServices::Current().style->VisibilityOf(style) != kHiddenVisibility;
}

}  // namespace

// Reports the element to the collector, since the behavior refers back to it for its whole life.
void InputBehavior::Trace(runtime_base::GcTracer* tracer) const { tracer->TraceMember(element_); }

const InternedString& InputBehavior::TextTypeKeyword() {
  // Allocated on first use and not freed, so the returned reference stays valid during shutdown
  // too.
  static const InternedString* const kText = new InternedString("text");
  return *kText;
}

// An empty type and one the registry does not know both become "text", so callers get a usable
// keyword for whatever the attribute holds.
InternedString InputBehavior::CanonicalTypeName(const RefString& type) {
  if (type.IsEmpty()) return TextTypeKeyword();
  const InternedString* key = InputBehaviorRegistry::Get().CanonicalKey(type);
  return key != nullptr ? *key : TextTypeKeyword();
}

InternedString InputBehavior::TypeName() const { return TextTypeKeyword(); }

namespace {

// Whether the keyword of `behavior` is one of `keywords`.
bool TypeIsOneOf(const InputBehavior& behavior, std::initializer_list<const char*> keywords) {
  // Held in a local because TypeName() returns by value and the loop compares against the string
  // inside it.
  InternedString type = behavior.TypeName();
  for (const char* keyword : keywords) {
    if (type.string().EqualsCString(keyword)) return true;
  }
  return false;
}

}  // namespace

// The two virtual questions come before the keyword list, so a type that answers yes to one of
// them needs no entry there. StoreValue() relies on the result to choose between the value
// attribute and the element's own stored value.
InputValueMode InputBehavior::ValueKind() const {
  if (UsesFilenameValueMode()) return InputValueMode::kFilename;
  if (UsesDefaultOnValueMode()) return InputValueMode::kDefaultOn;
  if (TypeIsOneOf(*this, {"hidden", "submit", "image", "reset", "button"}))
    return InputValueMode::kDefault;
  return InputValueMode::kValue;
}

bool InputBehavior::UsesSizeAttributes() const { return TypeIsOneOf(*this, {"image"}); }

bool InputBehavior::UsesAlignAttribute() const { return TypeIsOneOf(*this, {"image"}); }

bool InputBehavior::IsSubmitterKind() const { return TypeIsOneOf(*this, {"submit", "image"}); }

bool InputBehavior::FiresChangeOnCheck() const { return TypeIsOneOf(*this, {"checkbox", "radio"}); }

// A list of exceptions: a type added later honours the required attribute unless its keyword is
// put here. The same holds for the read-only, data list and layout questions below.
bool InputBehavior::HonoursRequired() const {
  return !TypeIsOneOf(*this, {"hidden", "range", "color", "submit", "reset", "button", "image"});
}

// Longer than the list for required: checkboxes, radio buttons and file fields can be required but
// take no notice of readonly.
bool InputBehavior::HonoursReadOnly() const {
  return !TypeIsOneOf(*this, {"hidden", "range", "color", "checkbox", "radio", "file", "submit",
                              "reset", "button", "image"});
}

bool InputBehavior::HasSelectionApi() const {
  return TypeIsOneOf(*this, {"text", "search", "url", "tel", "password"});
}

// Range and color fields do take a data list, although they ignore required and readonly; password
// fields do not.
bool InputBehavior::SupportsDataList() const {
  return !TypeIsOneOf(*this, {"hidden", "password", "checkbox", "radio", "file", "submit", "reset",
                              "button", "image"});
}

bool InputBehavior::NeedsLayoutObject() const { return !TypeIsOneOf(*this, {"hidden"}); }

namespace {

// Whether the length limits apply to `input`'s value under `check`: the types with a selection
// interface and e-mail fields; for the element's own value, only a dirty one.
bool LengthLimitsApply(const InputBehavior& behavior, int32_t check) {
  // E-mail fields have no selection interface but are still limited in length, hence the extra
  // keyword.
  if (!behavior.HasSelectionApi() && !TypeIsOneOf(behavior, {"email"})) return false;
  // A proposed value is checked whatever the dirty flag says. The element's own value is exempt
  // until it is dirty, so a long default from the markup does not make the field invalid.
  return check == kLengthCheckForProposedValue || behavior.element().value_dirty();
}

}  // namespace

bool InputBehavior::IsTooLong(const RefString& value, int32_t check) {
  if (!LengthLimitsApply(*this, check)) return false;
  const int32_t limit = ReadLengthLimitAttribute(element(), GetFormNames().maxlength_attr);
  // A negative limit means that none applies. With a limit of 0, a single character is already too
  // long.
  return limit >= 0 && value.Length() > static_cast<uint32_t>(limit);
}

bool InputBehavior::IsTooShort(const RefString& value, int32_t check) {
  // An empty value is not too short: with minlength 3, "ab" fails but "" passes, and whether it
  // may be empty is left to the required check.
  if (!LengthLimitsApply(*this, check) || value.IsEmpty()) return false;
  const int32_t limit = ReadLengthLimitAttribute(element(), GetFormNames().minlength_attr);
  // The sign is tested before the cast: -1 would turn into 4294967295, and practically every value
  // would be too short.
  return limit >= 0 && value.Length() < static_cast<uint32_t>(limit);
}

bool InputBehavior::BarsConstraintValidation() const {
  // The local has to outlive `keyword`, which refers to the string inside it.
  InternedString type = TypeName();
  const RefString& keyword = type.string();
  return keyword.EqualsCString("hidden") || keyword.EqualsCString("reset") ||
         keyword.EqualsCString("button");
}

void InputBehavior::DropShadowTree() {
  // The root itself stays and only its children go, so a later BuildShadowTree() can fill it
  // again.
  if (ShadowRoot* root = element().FirstShadowRoot()) root->RemoveChildren();
}

void InputBehavior::OnValueAttributeChanged() {
  // Once the value is dirty the attribute no longer determines what is shown, so the view has
  // nothing to pick up.
  if (!element().value_dirty()) RefreshView();
}

bool InputBehavior::ContributesToFormData() { return !element().name().IsEmpty(); }

void InputBehavior::AddToFormData(FormData& data) {
  data.AppendString(element().name(), element().Value());
}

RefString InputBehavior::ValueAttribute() {
  return element().GetStoredAttribute(GetFormNames().value_attr);
}

// NaN stands for "no number"; a type with a numeric value overrides this together with the setter
// below.
double InputBehavior::ValueAsDouble() { return NAN; }

void InputBehavior::SetValueAsDate(double, BindingErrorState* errors) {
  errors->ThrowDomException(kInvalidStateError,
                            "This input element does not take its value as a date.");
}

void InputBehavior::SetValueAsDouble(double, ValueChangeEventBehavior, BindingErrorState* errors) {
  errors->ThrowDomException(kInvalidStateError,
                            "This input element does not take its value as a number.");
}

void InputBehavior::SetValueAsDecimal(const DecimalNumber& value, ValueChangeEventBehavior events,
                                      BindingErrorState*) {
  // The number takes the type's own text form and then the element's normal setter. A type that
  // steps without overriding Serialize() would store a null string here.
  element().SetValue(Serialize(value), events);
}

void InputBehavior::StoreValue(const RefString& sanitized, bool value_changed,
                               ValueChangeEventBehavior events) {
  // Step 1: store the value: a type whose value is the attribute sets the attribute; others
  // store it directly or as a user edit.
  InputElement& input = element();
  // These modes keep the value in the attribute, so it is written there whichever events were
  // asked for.
  if (ValueKind() == InputValueMode::kDefault || ValueKind() == InputValueMode::kDefaultOn) {
    input.SetAttribute(GetFormNames().value_attr, sanitized);
  } else if (events == ValueChangeEventBehavior::kNone) {
    input.StoreNonAttributeValue(sanitized);
  } else {
    input.SetValueByUserEdit(sanitized);
  }
  // Step 2: the events of a change.
  if (!value_changed) return;
  // Events come after the store, so that a listener reading the value sees the new one.
  switch (events) {
    case ValueChangeEventBehavior::kNone:
      return;
    case ValueChangeEventBehavior::kInputThenChange: {
      Event* event = Event::CreateWithCurrentTime(GetFormNames().input_event.string(), true, false);
      // Marked before the dispatch, so that listeners see isTrusted as true.
      event->SetTrusted();
      DispatchEventOrQueue(&input, event->CreateDispatchRecord());
      // The change event follows the input event, and the element itself decides whether one is
      // due.
      input.DispatchChangeEventIfChanged();
      return;
    }
    case ValueChangeEventBehavior::kChange:
      input.DispatchChangeEventIfChanged();
      return;
  }
}

// The default reads no text as a number: it hands the fallback back, which NumericValue() turns
// into NaN.
DecimalNumber InputBehavior::ParseToNumber(const RefString&, const DecimalNumber& fallback) {
  return fallback;
}

RefString InputBehavior::Serialize(const DecimalNumber&) { return RefString(); }

// NaN as the fallback lets callers tell text that is no number from a real 0; they test IsFinite()
// before comparing.
DecimalNumber InputBehavior::NumericValue(const RefString& value) {
  return ParseToNumber(value, DecimalNumber::FromDouble(NAN));
}

bool InputBehavior::IsRangeUnderflow(const RefString& value) {
  if (!IsSteppable()) return false;
  DecimalNumber number = NumericValue(value);
  // An empty or unreadable value is no underflow; other checks report it.
  return number.IsFinite() && number < MakeStepRange(AnyStepMode::kNoStep).minimum;
}

bool InputBehavior::IsRangeOverflow(const RefString& value) {
  if (!IsSteppable()) return false;
  DecimalNumber number = NumericValue(value);
  return number.IsFinite() && number > MakeStepRange(AnyStepMode::kNoStep).maximum;
}

// Not the opposite of IsOutOfRange(). With limits 1 and 10, 5 is in range and 11 is out of it, but
// when the bounds report no range limitations a number is neither. A value that is no number
// counts as in range, and that is decided before the limits are looked at.
bool InputBehavior::IsInRange(const RefString& value) {
  if (!IsSteppable()) return false;
  DecimalNumber number = NumericValue(value);
  if (!number.IsFinite()) return true;
  StepBounds bounds = MakeStepRange(AnyStepMode::kNoStep);
  if (!bounds.has_range_limitations) return false;
  return bounds.minimum <= number && number <= bounds.maximum;
}

bool InputBehavior::IsOutOfRange(const RefString& value) {
  if (!IsSteppable()) return false;
  DecimalNumber number = NumericValue(value);
  if (!number.IsFinite()) return false;
  StepBounds bounds = MakeStepRange(AnyStepMode::kNoStep);
  return bounds.has_range_limitations && (number < bounds.minimum || number > bounds.maximum);
}

bool InputBehavior::IsStepMismatch(const RefString& value) {
  if (!IsSteppable()) return false;
  DecimalNumber number = NumericValue(value);
  return number.IsFinite() && MakeStepRange(AnyStepMode::kNoStep).StepMismatch(number);
}

void InputBehavior::InRangeChanged() {
  if (!IsSteppable()) return;
  // Both states are scheduled, because a new value or limit can switch either one on or off.
  SchedulePseudoStateInvalidation(element(), kInRangePseudoState);
  SchedulePseudoStateInvalidation(element(), kOutOfRangePseudoState);
}

RefString InputBehavior::BadInputMessage() { return Message(runtime_base::kLocaleMessageBadInput); }

RefString InputBehavior::TypeMismatchMessage() {
  return Message(runtime_base::kLocaleMessageTypeMismatch);
}

RefString InputBehavior::ValueMissingMessage() {
  return Message(runtime_base::kLocaleMessageValueMissing);
}

RefString InputBehavior::RangeUnderflowText(const DecimalNumber& minimum) {
  // Serialized first and localized second: LocalizeValue() takes the type's own text form, not a
  // number.
  std::string shown = RefStringToUtf8(LocalizeValue(Serialize(minimum)));
  return Message(runtime_base::kLocaleMessageRangeUnderflow, {shown});
}

RefString InputBehavior::RangeOverflowText(const DecimalNumber& maximum) {
  std::string shown = RefStringToUtf8(LocalizeValue(Serialize(maximum)));
  return Message(runtime_base::kLocaleMessageRangeOverflow, {shown});
}

// The first failing check supplies the message, so the order sets the priority: a field with both
// bad input and a missing value reports the bad input. The second string is filled for a pattern
// mismatch alone, with the title attribute's text. Both are null when nothing is wrong.
std::pair<RefString, RefString> InputBehavior::ValidationMessages() {
  InputElement& input = element();
  RefString value = input.Value();
  if (input.ViewHasBadInput()) return {BadInputMessage(), RefString()};
  if (IsValueMissing(value)) return {ValueMissingMessage(), RefString()};
  if (IsTypeMismatch()) return {TypeMismatchMessage(), RefString()};
  if (IsPatternMismatch(value)) {
    return {Message(runtime_base::kLocaleMessagePatternMismatch),
            input.GetStoredAttribute(GetFormNames().title_attr)};
  }
  std::string length = std::to_string(value.Length());
  if (input.TooLong()) {
    return {Message(runtime_base::kLocaleMessageTooLong,
                    {length, AttributeText(input, GetFormNames().maxlength_attr)}),
            RefString()};
  }
  if (input.TooShort()) {
    return {Message(runtime_base::kLocaleMessageTooShort,
                    {length, AttributeText(input, GetFormNames().minlength_attr)}),
            RefString()};
  }
  // From here on the checks compare numbers, so types that do not step and values that are no
  // number are done.
  if (!IsSteppable()) return {};
  DecimalNumber number = NumericValue(value);
  if (!number.IsFinite()) return {};
  StepBounds bounds = MakeStepRange(AnyStepMode::kNoStep);
  if (number < bounds.minimum) return {RangeUnderflowText(bounds.minimum), RefString()};
  if (number > bounds.maximum) return {RangeOverflowText(bounds.maximum), RefString()};
  if (!bounds.StepMismatch(number)) return {};
  // A step mismatch names the nearest valid value and, when it lies in the range, the grid
  // value on the value's other side, the smaller of the two first.
  DecimalNumber nearest = bounds.ClampValue(number);
  // With minimum 0 and step 10, 12 has 10 as its nearest and 20 as the other; 17 has 20 and 10.
  // Both messages name 10 and then 20. With a maximum of 15, the 20 for value 12 falls outside the
  // range, and the message names 10 alone.
  DecimalNumber other = nearest < number ? nearest + bounds.step : nearest - bounds.step;
  std::string nearest_text = RefStringToUtf8(LocalizeValue(Serialize(nearest)));
  if (!other.IsFinite() || other < bounds.minimum || other > bounds.maximum) {
    return {Message(runtime_base::kLocaleMessageStepMismatchOne, {nearest_text}), RefString()};
  }
  std::string other_text = RefStringToUtf8(LocalizeValue(Serialize(other)));
  if (nearest < other) {
    return {Message(runtime_base::kLocaleMessageStepMismatchTwo, {nearest_text, other_text}),
            RefString()};
  }
  return {Message(runtime_base::kLocaleMessageStepMismatchTwo, {other_text, nearest_text}),
          RefString()};
}

RefString InputBehavior::DefaultToolTip() {
  FormElement* form = element().form_owner();
  // A form that is not validated on submission shows no hint about errors either. A control
  // without a form still does.
  if (form != nullptr && form->NoValidate()) return RefString();
  return ValidationMessages().first;
}

bool InputBehavior::IsKeyboardFocusable() {
  InputElement& input = element();
  return input.IsConnected() && input.SupportsFocusForType() && !IsInertForInteraction(input) &&
         input.IsKeyboardFocusableForType();
}

// The origin of the step grid: the min attribute, else the value attribute, else the fallback.
// With min 3 and step 5 the grid is 3, 8, 13. The value attribute is read and not the current
// value, so the grid stays put while the user edits.
DecimalNumber InputBehavior::StepBase(const DecimalNumber& fallback) {
  const FormNames& names = GetFormNames();
  DecimalNumber from_min =
      ParseToNumber(element().GetStoredAttribute(names.min_attr), DecimalNumber::FromDouble(NAN));
  if (from_min.IsFinite()) return from_min;
  DecimalNumber from_value =
      ParseToNumber(element().GetStoredAttribute(names.value_attr), DecimalNumber::FromDouble(NAN));
  if (from_value.IsFinite()) return from_value;
  return fallback;
}

StepBounds InputBehavior::MakeStepRange(AnyStepMode) { return StepBounds(); }

// Does the work for a type's MakeStepRange(). An absent or unreadable min or max takes the type's
// default, and only limits read from the attributes set has_range_limitations. A minimum above the
// maximum is passed on as it is; ApplyStep() then leaves the value alone.
StepBounds InputBehavior::StepBoundsFromAttributes(AnyStepMode mode,
                                                   const DecimalNumber& step_base_default,
                                                   const DecimalNumber& minimum_default,
                                                   const DecimalNumber& maximum_default,
                                                   const StepRule& rule) {
  const FormNames& names = GetFormNames();
  DecimalNumber not_a_number = DecimalNumber::FromDouble(NAN);
  // Reads the min attribute too, so changing min moves the grid as well as the lower limit.
  DecimalNumber step_base = StepBase(step_base_default);
  DecimalNumber minimum = ParseToNumber(element().GetStoredAttribute(names.min_attr), not_a_number);
  bool has_range_limitations = minimum.IsFinite();
  if (!minimum.IsFinite()) minimum = minimum_default;
  DecimalNumber maximum = ParseToNumber(element().GetStoredAttribute(names.max_attr), not_a_number);
  if (maximum.IsFinite()) {
    has_range_limitations = true;
  } else {
    maximum = maximum_default;
  }
  DecimalNumber step =
      runtime_base::ParseStepAttribute(mode, rule, AttributeText(element(), names.step_attr));
  StepBounds bounds;
  bounds.maximum = maximum;
  bounds.minimum = minimum;
  // The 1 keeps arithmetic with the step finite when there is none. It is no real step: callers
  // have to ask has_step, set below.
  bounds.step = step.IsFinite() ? step : DecimalNumber(1);
  bounds.step_base = step_base.IsFinite() ? step_base : DecimalNumber(1);
  bounds.rule = rule;
  bounds.has_step = step.IsFinite();
  bounds.has_range_limitations = has_range_limitations;
  return bounds;
}

bool InputBehavior::AllowedStep(DecimalNumber* step) {
  StepBounds bounds = MakeStepRange(AnyStepMode::kNoStep);
  *step = bounds.step;
  return bounds.has_step;
}

// With minimum 0 and step 10, 12 stepped up once snaps to 20, which uses the one step. Stepped up
// by 3, it snaps to 20 and then adds the two steps left, giving 40. Stepped down once, it becomes
// 10.
void InputBehavior::ApplyStep(const DecimalNumber& current, double count, AnyStepMode mode,
                              ValueChangeEventBehavior events, BindingErrorState* errors) {
  // Step 1: a step is needed.
  StepBounds bounds = MakeStepRange(mode);
  if (!bounds.has_step) {
    errors->ThrowDomException(kInvalidStateError, "This form control has no allowed value step.");
    return;
  }
  // Step 2: an empty range, or one without a grid value at its top, is left alone.
  if (bounds.minimum > bounds.maximum) return;
  DecimalNumber snapped_maximum = bounds.StepSnappedMaximum();
  // Tested before anything is stored, since step 7 may use this maximum as the new value.
  if (!snapped_maximum.IsFinite()) return;
  // Step 3: events wait until the value is in place.
  DeferredEventScope scope;
  // Step 4: a value off the grid first snaps onto it in the stepping direction, which uses up
  // one step.
  bool step_is_any =
      EqualsIgnoringAsciiCase(element().GetStoredAttribute(GetFormNames().step_attr), "any");
  const DecimalNumber& base = bounds.step_base;
  const DecimalNumber& step = bounds.step;
  DecimalNumber value = current;
  if (!step_is_any && bounds.StepMismatch(current)) {
    if (count < 0) {
      // Floor goes down to the grid value below: for 12 on a grid of tens, 1.2 becomes 1 and the
      // value 10. Adding 1 to the negative count takes off the step just used.
      value = base + ((value - base) / step).Floor() * step;
      count += 1;
    } else if (count > 0) {
      value = base + ((value - base) / step).Ceiling() * step;
      count -= 1;
    }
  }
  // Steps 5 and 6: the steps themselves, then the alignment onto the grid.
  value = value + step * DecimalNumber::FromDouble(count);
  // With step "any" there is no grid to align to, so the value keeps its fraction.
  if (!step_is_any) value = bounds.AlignValueForStep(current, value);
  // Step 7: clamp into the range.
  if (value < bounds.minimum) value = base + ((bounds.minimum - base) / step).Ceiling() * step;
  // The limit used is the highest grid value and not max itself: with minimum 0, maximum 25 and
  // step 10, a step up from 20 reaches 30 and comes back to 20.
  if (value > bounds.maximum) value = snapped_maximum;
  // Step 8: store the value.
  SetValueAsDecimal(value, events, errors);
  Document* document = element().document();
  if (document != nullptr) {
    // Asks for an existing cache and does not create one. The notice is sent while `scope` is
    // still open, so before the events it holds back.
    if (NodeObserverCache* cache = document->ExistingNodeObserverCache()) {
      cache->ValueChanged(&element());
    }
  }
}

// The script's way to step: no events fire, and errors reach the caller. A value that does not
// parse counts as 0, so an empty field with step 10 and no min steps up to 10.
void InputBehavior::StepUp(double count, BindingErrorState* errors) {
  if (!IsSteppable()) {
    errors->ThrowDomException(kInvalidStateError, "This form control does not step.");
    return;
  }
  DecimalNumber current = ParseToNumber(element().Value(), DecimalNumber());
  ApplyStep(current, count, AnyStepMode::kNoStep, ValueChangeEventBehavior::kNone, errors);
}

void InputBehavior::StepUpFromSpinControl(int32_t count, ValueChangeEventBehavior events) {
  // Step 1.
  if (!IsSteppable() || count == 0) return;
  // The default-step mode is what lets the spin control work with step "any"; ApplyStep() below is
  // given the same mode so that both see the same step.
  StepBounds bounds = MakeStepRange(AnyStepMode::kDefaultStep);
  if (!bounds.has_step) return;
  // No script called this, so whatever ApplyStep() reports is dropped at the end.
  BindingErrorState errors;
  // Step 2.
  DeferredEventScope scope;
  DecimalNumber zero;
  // The direction in which the value moves, not the button: a negative step turns a positive count
  // into a downward move, and a zero step gives no direction.
  int32_t sign = bounds.step > zero ? count : bounds.step < zero ? -count : 0;
  // Step 3: an empty value starts from the type's default, placed so that one step lands in the
  // range.
  DecimalNumber current = NumericValue(element().Value());
  if (!current.IsFinite()) {
    // With a default of 0, minimum 5, step 1 and count 1, the start is moved to 4. Being below the
    // minimum, it then jumps to 5 in step 4.
    current = DefaultValueForStepUp();
    DecimalNumber distance = bounds.step * DecimalNumber(count);
    if (current < bounds.minimum - distance) current = bounds.minimum - distance;
    if (current > bounds.maximum - distance) current = bounds.maximum - distance;
    // Stored without events, so listeners hear about the final value and not this starting point.
    element().SetValue(Serialize(current), ValueChangeEventBehavior::kNone);
  }
  // Step 4: a value outside the range jumps to the edge it is stepped towards.
  if ((sign > 0 && current < bounds.minimum) || (sign < 0 && current > bounds.maximum)) {
    // Goes to the edge itself, whatever the count: 2 with a minimum of 5 becomes 5, not 3. A value
    // already at the edge and pushed further out takes neither branch, so it stays and no event
    // fires.
    element().SetValue(Serialize(sign > 0 ? bounds.minimum : bounds.maximum), events);
  } else if (!((sign > 0 && current >= bounds.maximum) ||
               (sign < 0 && current <= bounds.minimum))) {
    // Step 5.
    ApplyStep(current, count, AnyStepMode::kDefaultStep, events, &errors);
  }
  errors.Clear();
}

void InputBehavior::CountIfRendered(uint16_t feature_id) {
  InputElement& input = element();
  if (!IsRendered(input) || input.document() == nullptr) return;
  input.document()->CountFeatureUse(feature_id);
}

void InputBehavior::WarnInvalidVisibleValue(const RefString& value) {
  // An element that is not rendered gives no warning, as nobody sees its value.
  if (IsRendered(element())) WarnOnInvalidValue(value);
}

void InputBehavior::AddWarningToConsole(const char* message_template, const RefString& value) {
  Document* document = element().document();
  if (document == nullptr) return;
  // The value is shown escaped, so that a value with quotes or controls reads unambiguously.
  std::string shown;
  for (char c : RefStringToUtf8(value)) {
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // A tab, 0x09, is shown as \x09. The unsigned cast in the condition keeps UTF-8 bytes from
      // 0x80 up out of this branch where char is signed, so text outside ASCII is copied
      // unchanged.
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[(c >> 4) & 0xF];
      shown += kHex[c & 0xF];
    } else {
      shown += c;
    }
  }
  std::string text;
  // Replaces each %s of the template and copies other characters, a lone % included. Only the
  // template is scanned, so a %s inside the value is not expanded again. Reading p[1] is fine at
  // the last character, where it is the terminator.
  for (const char* p = message_template; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      text += shown;
      ++p;
    } else {
      text += *p;
    }
  }
  ConsoleMessage message;
  message.source = kConsoleSourceRendering;
  message.level = kConsoleLevelWarning;
  message.text = std::move(text);
  // Without a source location the message still goes out, with its place left at the defaults.
  if (auto location = CaptureSourceLocation(document)) {
    message.url = RefStringToUtf8(location->url());
    message.line = location->line_number();
    message.column = location->column_number();
  }
  document->AddConsoleMessage(std::move(message));
}

// An empty state by default: a type with something to restore overrides this.
SavedControlState InputBehavior::SaveState() { return SavedControlState(); }

bool InputBehavior::SubmitsImplicitly(Event* event) const {
  static const InternedString* const kKeyDown = new InternedString("keydown");
  // The order matters: the null test guards the type comparison, which in turn makes the cast to
  // KeyboardEvent valid. Only a keydown of Enter in a text entry type submits, so the keyup that
  // follows does not submit again.
  return IsTextEntry() && event != nullptr &&
         event->GetWrapperTypeRecord() == &KeyboardEvent::kWrapperTypeRecord &&
         event->interned_type() == *kKeyDown &&
         static_cast<const KeyboardEvent*>(event)->key() == "Enter";
}

}  // namespace engine
