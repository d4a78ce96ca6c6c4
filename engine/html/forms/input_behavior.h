// InputBehavior: what an input element does that depends on its type attribute. The element
// keeps one behaviour object for its current type; this base holds what every type shares unless
// it overrides it: form-data appending, the default value accessors, range and step validation
// with its message, the step range, and stepping by script (stepUp, stepDown) and by the user
// interface (spin button, arrow keys).
//
//   InternedString type = InputBehavior::CanonicalTypeName(text("FILE"));   // "file"
//   InputBehavior* behavior = InputBehaviorRegistry::Get().Create(type, *input);
//   behavior->StepUp(2, &errors);
//   auto [message, sub_message] = behavior->ValidationMessages();
//
// Numbers are DecimalNumbers throughout, so stepping 0.1 three times from 0 gives 0.3. A type
// that is numeric overrides IsSteppable, ParseToNumber, Serialize, MakeStepRange and its
// texts. Behaviours are collected objects; main thread only.

#ifndef ENGINE_HTML_FORMS_INPUT_BEHAVIOR_H_
#define ENGINE_HTML_FORMS_INPUT_BEHAVIOR_H_

#include <stdint.h>

#include <memory>
#include <utility>

#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/text/step_bounds.h"

namespace engine {

class BindingErrorState;
class Event;
class FormData;
class SavedControlState;
class InputElement;
class LayoutNode;
class QualifiedName;

using runtime_base::AnyStepMode;
using runtime_base::DecimalNumber;
using runtime_base::StepBounds;
using runtime_base::StepRule;

class InputBehavior;

// What a view keeps across a click's dispatch (to undo what it did before the listeners, should
// one of them cancel the click); the view that made it gets it back.
struct ClickDispatchState {
  explicit ClickDispatchState(InputBehavior* made_by) : view(made_by) {}
  virtual ~ClickDispatchState() = default;
  InputBehavior* view;
};

// The events a value change dispatches.
enum class ValueChangeEventBehavior : uint8_t {
  kNone = 0,
  kChange = 1,
  kInputThenChange = 2,
};

// How a type keeps its value: as the value set apart from the attribute (value), as the value
// attribute (default), as the value attribute or "on" without one (default/on), or as the chosen
// files' names (filename).
enum class InputValueMode : uint8_t {
  kValue = 0,
  kDefault = 1,
  kDefaultOn = 2,
  kFilename = 3,
};

// Which length-limit rule IsTooLong and IsTooShort apply: the element's (only a value the user
// edited is checked) or a proposed value's (checked whatever its origin).
inline constexpr int32_t kLengthCheckForElement = 0;
inline constexpr int32_t kLengthCheckForProposedValue = 1;

// Pseudo-state ids of :in-range and :out-of-range.
inline constexpr int32_t kInRangePseudoState = 70;
inline constexpr int32_t kOutOfRangePseudoState = 71;

class InputBehavior {
 public:
  explicit InputBehavior(InputElement& element) : element_(&element) {}
  virtual ~InputBehavior() = default;
  virtual void Trace(runtime_base::GcTracer* tracer) const;

  InputElement& element() const { return *element_; }

  // The canonical keyword of a type attribute value: the table's own key for a value found in it
  // (ASCII case ignored), the text keyword for anything else, null and empty included.
  static InternedString CanonicalTypeName(const RefString& type);
  // The keyword of the text type, the registry's fallback.
  static const InternedString& TextTypeKeyword();

  // The type's keyword (the text keyword for the shared base).
  virtual InternedString TypeName() const;

  // What the element asks of its type. The shared base answers by the type's keyword, so the
  // types without a class of their own answer as the HTML Standard's types do.
  // The value mode: default/on for the checkable types, filename for file controls, default for
  // hidden inputs and the push and image buttons, value for every other type.
  virtual InputValueMode ValueKind() const;
  // Whether the width and height attributes size the control (image buttons), and whether the
  // align attribute aligns it (image buttons).
  virtual bool UsesSizeAttributes() const;
  virtual bool UsesAlignAttribute() const;
  // Whether the control can be a form's submitter (submit and image buttons).
  virtual bool IsSubmitterKind() const;
  // Whether a change of the checked state fires input and change events (checkboxes and radio
  // buttons).
  virtual bool FiresChangeOnCheck() const;
  // Whether the required and readonly attributes apply to the type.
  virtual bool HonoursRequired() const;
  virtual bool HonoursReadOnly() const;
  // Whether the selection members (selectionStart, setSelectionRange, setRangeText, ...) apply:
  // text, search, URL, telephone and password fields.
  virtual bool HasSelectionApi() const;
  // Whether the list attribute applies: every type but hidden, password, the checkable types,
  // file controls and the buttons.
  virtual bool SupportsDataList() const;
  // Whether the element is given a box (hidden inputs are not).
  virtual bool NeedsLayoutObject() const;
  // The label a control without a value shows (a push button's word for what it does; null for
  // other types).
  virtual RefString DefaultLabel() { return RefString(); }
  // The length limits: whether `value` is longer than maxlength or (when not empty) shorter than
  // minlength. For kLengthCheckForElement only a dirty value counts (one the user or a script
  // set); the limits apply only to the types with a selection interface and e-mail fields.
  virtual bool IsTooLong(const RefString& value, int32_t check);
  virtual bool IsTooShort(const RefString& value, int32_t check);
  // The range limits or the step changed.
  virtual void OnRangeLimitsChanged() { InRangeChanged(); }
  // The element named by the list attribute changed (another element, or its options).
  virtual void OnListTargetChanged() {}

  // Form data.
  virtual bool ContributesToFormData();
  virtual void AddToFormData(FormData& data);

  // Values.
  virtual RefString ValueAttribute();
  virtual double ValueAsDouble();
  virtual void SetValueAsDate(double value, BindingErrorState* errors);
  virtual void SetValueAsDouble(double value, ValueChangeEventBehavior events,
                                BindingErrorState* errors);
  virtual void SetValueAsDecimal(const DecimalNumber& value, ValueChangeEventBehavior events,
                                 BindingErrorState* errors);
  virtual RefString CleanValue(const RefString& proposed) { return proposed; }
  virtual RefString LocalizeValue(const RefString& proposed) { return proposed; }
  virtual bool AcceptsValue(const RefString&) { return true; }
  // Stores an already sanitised value and dispatches what `events` asks for when it changed.
  virtual void StoreValue(const RefString& sanitized, bool value_changed,
                          ValueChangeEventBehavior events);
  // The value in the filename value mode (file controls); the null string for other types.
  virtual bool UsesFilenameValueMode() const { return false; }
  // Whether the value is the value attribute, or "on" without one (checkboxes, radio buttons).
  virtual bool UsesDefaultOnValueMode() const { return false; }
  // Whether the type keeps its element out of constraint validation (hidden, reset, button).
  virtual bool BarsConstraintValidation() const;
  virtual RefString FilenameModeValue() { return RefString(); }

  // Numbers: the type's parse of value text (`fallback` when it is not one of its values), and
  // its serialisation of a number (the null string for types without numbers).
  virtual bool IsSteppable() const { return false; }
  // Whether the type is a text field (its keys edit the value's text).
  virtual bool IsTextEntry() const { return false; }
  // Whether `event` submits the form implicitly: Enter pressed in a text entry.
  virtual bool SubmitsImplicitly(Event* event) const;
  virtual DecimalNumber ParseToNumber(const RefString& text, const DecimalNumber& fallback);
  virtual RefString Serialize(const DecimalNumber& value);
  // The value a spin button starts from when the value is empty.
  virtual DecimalNumber DefaultValueForStepUp() { return DecimalNumber(); }

  // Validation of `value` (the element's value when not given).
  virtual bool IsValueMissing(const RefString&) { return false; }
  virtual bool IsTypeMismatch() { return false; }
  virtual bool IsTypeMismatchFor(const RefString&) { return false; }
  virtual bool IsPatternMismatch(const RefString&) { return false; }
  bool IsRangeUnderflow(const RefString& value);
  bool IsRangeOverflow(const RefString& value);
  bool IsInRange(const RefString& value);
  bool IsOutOfRange(const RefString& value);
  bool IsStepMismatch(const RefString& value);
  void InRangeChanged();

  // Texts of the validation message.
  virtual RefString BadInputMessage();
  virtual RefString TypeMismatchMessage();
  virtual RefString ValueMissingMessage();
  virtual RefString RangeUnderflowText(const DecimalNumber& minimum);
  virtual RefString RangeOverflowText(const DecimalNumber& maximum);
  // (message, sub-message): the first condition that holds, or two null strings.
  std::pair<RefString, RefString> ValidationMessages();
  // Null when the form owner does not validate; else the validation message.
  virtual RefString DefaultToolTip();

  virtual bool IsKeyboardFocusable();

  // Step range.
  virtual DecimalNumber StepBase(const DecimalNumber& fallback);
  virtual StepBounds MakeStepRange(AnyStepMode mode);
  StepBounds StepBoundsFromAttributes(AnyStepMode mode, const DecimalNumber& step_base_default,
                                      const DecimalNumber& minimum_default,
                                      const DecimalNumber& maximum_default, const StepRule& rule);
  bool AllowedStep(DecimalNumber* step);

  // Stepping: stepUp(n) is StepUp(n), stepDown(n) is StepUp(-n).
  void StepUp(double count, BindingErrorState* errors);
  // The user interface's stepping: a change event follows by default, a spin button's press
  // asks for input then change, as a user edit.
  void StepUpFromSpinControl(int32_t count,
                             ValueChangeEventBehavior events = ValueChangeEventBehavior::kChange);
  void ApplyStep(const DecimalNumber& current, double count, AnyStepMode mode,
                 ValueChangeEventBehavior events, BindingErrorState* errors);

  // Feature counting and console warnings for rendered controls.
  void CountIfRendered(uint16_t feature_id);
  void WarnInvalidVisibleValue(const RefString& value);
  virtual void WarnOnInvalidValue(const RefString&) {}
  void AddWarningToConsole(const char* message_template, const RefString& value);

  // What the element forwards to its type's view: building its parts in the element's built-in
  // shadow tree, and dropping them (the base empties the shadow root) when the type changes.
  virtual void BuildShadowTree() {}
  virtual void DropShadowTree();
  // The value changed (set by script, by the user or through the value attribute): the type's
  // shadow parts show the new one.
  virtual void RefreshView() {}
  // A value was set (`changed` false when it equals the old one once sanitised): the base shows
  // it.
  virtual void DidSetValue(const RefString&, bool) { RefreshView(); }
  // The value attribute changed: a value the user or a script set stays shown; otherwise the
  // base shows the attribute's.
  virtual void OnValueAttributeChanged();
  // Any attribute of the element changed (after the element's own steps), and the attributes a
  // view may show: min and max, step, alt and src.
  virtual void OnAttributeChanged(const QualifiedName*) {}
  virtual void OnRangeAttributeChanged() {}
  virtual void OnStepAttributeChanged() {}
  virtual void OnAltAttributeChanged() {}
  virtual void OnSourceAttributeChanged() {}
  virtual void DisabledAttributeChanged() {}
  virtual void OnReadOnlyChanged() {}
  virtual void MultipleAttributeChanged() {}
  // The element's default handling hands events to the view in this order, stopping once one is
  // handled: a primary-button click, a key going down, an activation (what a click or Enter on
  // the control does), a key press, a key going up, a mouse press, then any event (PassEvent).
  virtual void OnClick(Event*) {}
  virtual void OnKeyDown(Event*) {}
  virtual void OnActivate(Event*) {}
  virtual void OnKeyPress(Event*) {}
  virtual void OnKeyUp(Event*) {}
  virtual void OnMouseDown(Event*) {}
  virtual void PassEvent(Event*) {}
  // Editing is about to insert the text the event holds (typed or pasted): a text field cuts it
  // to what its maxlength leaves and to one line.
  virtual void OnBeforeTextInserted(Event*) {}
  // The element takes the focus: told before its focusin event is dispatched.
  virtual void OnFocusIn() {}
  // The element was given a box (after the form control's attachment), and is about to lose it.
  virtual void OnAttach() {}
  virtual void OnDetach() {}
  // Enter pressed in a search field, run as a task of its own once the key's handling is done:
  // a search field fires its search event.
  virtual void OnSearchRequested() {}
  // Around the dispatch of a primary-button click: the state the view keeps (null: none, and
  // AfterClickDispatch is not called), and the view's steps once the listeners ran.
  virtual std::unique_ptr<ClickDispatchState> BeforeClickDispatch(Event*) { return nullptr; }
  virtual void AfterClickDispatch(Event*, ClickDispatchState&) {}
  virtual void CopyStateFrom(InputElement&) {}
  virtual SavedControlState SaveState();
  virtual void RestoreState(const SavedControlState&) {}
  // Told before every read of the checked state.
  virtual void CheckednessHook() {}
  // Whether the type adjusts the style its element resolves to before the element is boxed, and
  // the adjustment (made on the element's own copy of the style).
  virtual bool AdjustsStyleForLayout() const { return false; }
  virtual void AdjustStyleForLayout(ComputedStyle*) {}
  // Told when a search field's clear button emptied the value.
  virtual void SearchValueCleared() {}
  // The box of a type that lays out in a box of its own kind (not yet in the layout tree), or
  // null: the element is boxed as its display asks. Called by the layout layer only for an
  // element that lays out as a block.
  virtual LayoutNode* CreateLayoutNode() { return nullptr; }

 private:
  // The element's value parsed by the type.
  DecimalNumber NumericValue(const RefString& value);

  InputElement* element_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_INPUT_BEHAVIOR_H_
