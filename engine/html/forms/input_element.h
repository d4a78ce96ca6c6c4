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
// The element keeps what survives a type change (the value set apart from the attribute with its
// dirty bit, the checked, dirty-checkedness and indeterminate states, the size); a type change
// moves the value between the value modes (InputValueMode) as the HTML Standard's type-change
// steps say. An element the parser makes takes its type once its first attributes are set
// (InitializeTypeWhileParsing); until its children are parsed, the checked attribute does not
// set the checked state while the document has saved form states to restore. Main thread only.

#ifndef ENGINE_HTML_FORMS_INPUT_ELEMENT_H_
#define ENGINE_HTML_FORMS_INPUT_ELEMENT_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/bindings/core/tracked_object_set.h"
#include "engine/dom/nodes/hold_repeat_timer.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/forms/text_control_element.h"
#include "runtime_base/text/step_bounds.h"

namespace runtime_base {
class ParsedUrl;
}  // namespace runtime_base

namespace engine {

struct ClickDispatchState;
class DataListElement;
class InputBehavior;
class ListTargetObserver;
class OptionElement;
class RadioGroup;
class RadioGroupRegistry;
enum class InputValueMode : uint8_t;
enum class ValueChangeEventBehavior : uint8_t;

// The size an input has without a valid size attribute.
inline constexpr int32_t kDefaultInputSize = 20;

// Features the element counts when its attributes are set.
inline constexpr uint16_t kInputListAttributeFeature = 41;
inline constexpr uint16_t kInputMaxAttributeFeature = 42;
inline constexpr uint16_t kInputMinAttributeFeature = 43;
inline constexpr uint16_t kInputPatternAttributeFeature = 44;
inline constexpr uint16_t kInputDirectoryAttributeFeature = 47;
inline constexpr uint16_t kInputStepAttributeFeature = 51;

// The pseudo-state id of :indeterminate.
inline constexpr int32_t kIndeterminatePseudoState = 36;

// A suggestion a chooser offers: the option's value as the type's number, its localized text,
// and its label (empty when the label is the value).
struct ChooserSuggestion {
  double value = 0;
  RefString localized_value;
  RefString label;
};

// What a date, time or colour chooser is opened with.
struct ChooserParameters {
  RefString type;
  // The element's box in the root view's coordinates (all 0 when the frame has no view).
  int32_t anchor_x = 0;
  int32_t anchor_y = 0;
  int32_t anchor_width = 0;
  int32_t anchor_height = 0;
  RefString locale;
  double double_value = 0;
  std::vector<ChooserSuggestion> suggestions;
  double minimum = 0;
  double maximum = 0;
  double step = 1;
  double step_base = 0;
  bool required = false;
  bool is_anchor_element_rtl = false;
};

class InputElement : public TextControlElement,
                     public TrackedObjectMixin,
                     public ImageLoaderClient {
 public:
  // HTMLInputElement (form_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // A new input of the text type; one the parser makes takes its type from its first attributes.
  static InputElement* Create(Document& document, bool created_by_parser = false);
  explicit InputElement(Document* document, bool created_by_parser = false);
  ~InputElement() override;
  void Trace(GcTracer* tracer) const override;

  // The loader of an image button's image, made on first use. From then on the element is
  // tracked: its wrapper (and so the element) stays alive while a load is under way or its
  // outcome event waits, and an element collected mid-load gives its document's load event back.
  ElementImageLoader& EnsureImageLoader();
  ElementImageLoader* image_loader() const { return image_loader_.get(); }
  void PreFinalize();
  // ImageLoaderClient: the source is the src attribute while the type is the image button's.
  HtmlElement& ImageLoaderElement() override { return *this; }
  RefString ImageSourceUrl() override;
  void ImageLoadSettled() override;
  ElementImageLoader* OwnImageLoader() override { return image_loader_.get(); }
  // TrackedObjectMixin.
  bool HasPendingActivity() const override;
  WrappableObject* TrackedWrappable() override { return this; }

  // Sets the type attribute.
  void SetType(const RefString& type);
  // The parser set the element's first attributes: the type they give is taken, and a value
  // mode 0 type takes the sanitised value attribute as its value.
  void OnInitialAttributesSet() override;
  void InitializeTypeWhileParsing();
  void FinishParsingChildren() override;
  // The display size: the size attribute when it is an integer above 0, else 20.
  int32_t size() const { return size_; }
  // The alternative text: the alt attribute, else the title attribute, else the value attribute,
  // else the document's localized fallback.
  RefString AltText() const;
  // The src attribute resolved against the document (an invalid URL without a document).
  runtime_base::ParsedUrl SourceUrl() const;
  // Autocomplete: on or off by the element's own attribute; unset, by its form's.
  bool ShouldAutocomplete() const override;
  // The accept attribute's MIME types ("type/subtype" of token characters) and file extensions
  // (".ext", at least 2 characters), lower-cased, in their order.
  std::vector<RefString> AcceptMimeTypes() const;
  std::vector<RefString> AcceptFileExtensions() const;
  // Presentation: the spacing, alignment and dimension attributes (the last two only for types
  // that use them) and, for image buttons, the border.
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  // Whether the type gives the element a box.
  bool TypeNeedsLayoutObject() const;
  // The form-control state was restored into the element.
  bool state_restored() const { return state_restored_; }
  // Created by the parser and its children not yet parsed.
  bool parsing() const { return parsing_; }

  // The behaviour of the current type (never null once the element is made).
  InputBehavior* behavior() const { return behavior_; }
  const InternedString& type_keyword() const { return type_keyword_; }
  // Replaces the behaviour with one made outside the registry (a type of the embedder's, a
  // test's own type).
  void UseBehavior(InputBehavior* behavior) {
    behavior_ = behavior;
    UpdateStyleHooksFlag();
  }

  // The form-control name (the name attribute, or empty).
  RefString name() { return FormControlName(*this); }
  // The value scripts read: the type's filename value for file controls, else the value the user
  // or script set, else the value attribute.
  RefString Value() override;
  // The value set apart from the attribute, and its dirty bit.
  const RefString& non_attribute_value() const { return non_attribute_value_; }
  bool value_dirty() const { return value_dirty_; }
  void SetValueDirty(bool dirty) { value_dirty_ = dirty; }
  // How the type keeps the value.
  InputValueMode ValueMode() const;
  // Stores `value` as the value set apart from the attribute, as a type does: dirty value, dirty
  // validity, range pseudo-states.
  void StoreNonAttributeValue(const RefString& value);
  // The same for a value the user edited: the value before the first edit is recorded first, and
  // forgotten when the edit brings it back.
  void SetNonAttributeValue(const RefString& value);
  // A value typed or chosen in the control: stored as a user edit; a control that is not a text
  // entry fires input at once (a text entry's editing does); the form state changed and the
  // control is no longer autofilled.
  void SetValueFromUser(const RefString& value);
  // The value, or the type's default label when it is null.
  RefString ValueOrDefaultLabel();
  // valueAsNumber's setter: an infinite number is a TypeError; any other (NaN too) goes to the
  // type.
  void SetValueAsNumber(double number, ValueChangeEventBehavior events, BindingErrorState* errors);
  // The value a user agent proposes and the user has not taken yet; programmatic values clear it.
  const RefString& suggested_value() const { return suggested_value_; }
  void SetSuggestedValue(const RefString& value) { suggested_value_ = value; }
  bool HasEmptySuggestedValue() const { return suggested_value_.IsEmpty(); }
  bool IsEmptySuggestedValue() const override { return HasEmptySuggestedValue(); }
  // The view's text went into the inner editor: the view is up to date.
  void SetInnerEditorValueFromView(const RefString& value);
  // Form reset: a value-mode 0 type takes the value attribute, a filename one the null value
  // (both without events, their dirty bits cleared); the checked state follows the attribute.
  void Reset();
  // Whether `value` would be valid as the element's value (no mismatch, range, step, length,
  // pattern or missing-value condition); false for types that take no string value.
  bool IsValidValue(const RefString& value);
  // The second line of the validation message (null with a custom message or without validation).
  RefString ValidationSubMessage() const override;
  // :in-range and :out-of-range (false without validation or without a numeric range).
  bool IsInRange();
  bool IsOutOfRange();
  // The step range's limits, and the range itself.
  double Minimum();
  double Maximum();
  runtime_base::StepBounds StepRange();
  // Whether readonly applies and is set; whether it applies and is not.
  bool IsReadOnlyControl() const;
  // The activated-submit mark a form's submission sets on its submitter.
  bool ActivatedSubmit() const { return activated_submit_; }
  void SetActivatedSubmit(bool activated) { activated_submit_ = activated; }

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
  bool Checked() const { return checked(); }
  // Sets the checked state and marks the checkedness dirty (from then on the checked attribute
  // no longer sets the state), whether or not the state changes. A change is told to the
  // element's radio-button group, which unchecks its previously checked button, dirties the
  // validity and, with kInputThenChange for a connected checkbox or radio button, fires input
  // (DispatchChangeEventAfterCheck fires the change).
  virtual void SetChecked(bool checked, ValueChangeEventBehavior events);
  void SetChecked(bool checked);
  // The script setter.
  void SetCheckedFromScript(bool checked);
  // A connected checkbox or radio button fires a bubbling, trusted change event.
  void DispatchChangeEventAfterCheck();
  // A checkable input appears checked while checked.
  bool ShouldAppearChecked() const;
  bool checked_dirty() const { return checked_dirty_; }
  // A click on an enabled check box toggles it (and clears its indeterminate state), one on a
  // radio button checks it, before the click's listeners run; a listener that cancels the click
  // puts the states back, else input and change events follow.
  void* PreDispatchEventHandler(Event* event) override;
  void PostDispatchEventHandler(Event* event, void* pre_dispatch_value) override;
  // What those do before and after an event's dispatch: a text-input event that submits
  // implicitly stops propagating (no state); a primary-button click yields the view's click
  // state (null: none); AfterEventDispatch hands a state back to the view that made it.
  std::unique_ptr<ClickDispatchState> BeforeEventDispatch(Event* event);
  void AfterEventDispatch(Event* event, std::unique_ptr<ClickDispatchState> state);
  // The indeterminate state a script sets (a check box drawn neither checked nor unchecked); a
  // change repaints the control.
  bool indeterminate() const { return indeterminate_; }
  void SetIndeterminate(bool indeterminate);

  // Whether files dropped on the control are taken (its upload box keeps a copy of the bit); a
  // change is told to the box of a rendered element.
  bool can_receive_dropped_files() const { return can_receive_dropped_files_; }
  void SetCanReceiveDroppedFiles(bool can_receive);

  // Submit and image inputs can be their form's default button (its first such control), and
  // its submitter.
  bool CanBeDefaultButton() const override;
  bool CanBeSuccessfulSubmitButton() const override;
  // A primary-button press on an enabled, writable number field's spin buttons steps its value
  // as a user edit would (input, then change): up on the top button, down on the bottom one.
  void DefaultEventHandler(Event* event) override;

  // The list attribute's data list: the element of that id in the tree scope when it is a data
  // list and the type takes suggestions; else null.
  DataListElement* DataList() const;
  // The options of the data list that could be suggested for the current text: non-empty,
  // enabled, valid values whose value or label contains the text (case folded; an e-mail field
  // with `multiple` matches the part after its last comma).
  std::vector<OptionElement*> FilteredDataListOptions();
  // Whether the data list has an option with a non-empty, valid value that is not disabled.
  bool HasValidDataListOptions();
  // The list attribute's target may have changed: the element follows the id while connected.
  void ResetListAttributeTargetObserver();
  void ListAttributeTargetChanged();
  // Fills `parameters` for a chooser; false without a frame.
  bool SetupDateTimeChooserParameters(ChooserParameters* parameters);
  // setRangeText, refused with InvalidStateError (9) naming the type when the type has no
  // selection interface.
  void SetRangeTextForType(const RefString& replacement, BindingErrorState* errors);
  void SetRangeTextForType(const RefString& replacement, uint32_t start, uint32_t end,
                           const RefString& selection_mode, BindingErrorState* errors);
  // Whether the selection members apply; when not, InvalidStateError (9) naming the type.
  bool CheckSelectionApi(BindingErrorState* errors) const;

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
  // The steps ShowFocusAfterFocusing runs: other types show the focus as elements do; a text
  // field takes its selection as above and is scrolled into view.
  void UpdateFocusAppearance(int32_t selection_behavior);
  // A text field loses the focus: while the document is active the frame's spell checker hears
  // that editing of the field ended.
  void EndEditing();
  void HandleBlurEvent() override { EndEditing(); }
  // The focusin event: the type's view hears of it first (OnFocusIn); other focus-transition
  // events are dispatched as elements dispatch them.
  void FireFocusTransitionEvent(const char* type, Element* related,
                                InputDeviceCapabilities* capabilities = nullptr) override;
  void DispatchFocusInEvent(const char* type, Element* related,
                            InputDeviceCapabilities* capabilities);
  // The style the element is boxed with when its type adjusts styles: the document's resolution
  // of the element's style, adjusted by the type (AdjustStyleForLayout) on a copy of its own.
  // Other types leave the element on the ordinary style path.
  ComputedStyle* CustomStyleForLayout() override { return CustomStyleForLayoutObject(); }
  ComputedStyle* CustomStyleForLayoutObject();
  // The type hears that the element got a box (after the form control's attachment) and, first,
  // that it loses it.
  void FinishLayoutAttachment(const LayoutAttachContext& context) override;
  void DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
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
  // A checkable input matches :default while its checked attribute is there; others as any
  // control. :indeterminate: a checkbox in its indeterminate state, a radio button whose group
  // (itself alone without one) has no checked button.
  bool MatchesDefaultPseudoClass() const override;
  bool MatchesIndeterminatePseudoClass() const override;
  // The group the element is a member of: null unless it is a radio button with a non-empty name
  // and either a form owner (the form's group of that name) or a connected tree (its tree
  // scope's).
  RadioGroup* radio_group() const { return radio_group_; }
  // The registry the element's group belongs in (made on first use): its form owner's, else while
  // connected its tree scope's; null for other types.
  RadioGroupRegistry* RadioButtonGroupScopeOf();
  // Joins the group of its name in that registry (a radio button with a non-empty name only).
  void AddToRadioButtonGroup();
  // Leaves the group it is in (if any).
  void RemoveFromRadioButtonGroup();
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
  SavedControlState SaveFormControlState() const override;
  void RestoreFormControlState(const SavedControlState& state) override;

  // Group membership follows insertion, removal and the form owner.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void WillChangeForm() override { WillChangeFormOwner(); }
  void DidChangeForm() override { DidChangeFormOwner(); }
  // Before the form owner changes the element leaves its radio-button group, the old form's
  // validity states and default button are refreshed; after it, the base's update runs and the
  // element joins the group of the new scope.
  void WillChangeFormOwner();
  void DidChangeFormOwner();
  void DidMoveToNewDocument(Document* old_document) override;
  void RequiredAttributeChanged() override;
  void DisabledAttributeChanged() override;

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

  // Leaves the group it is in (if any) and joins the one its type, name, form owner and
  // connection now give (if any); nothing when that is the same group.
  void UpdateRadioButtonGroup();
  // The value-mode steps of a type change from `old_mode`.
  void MoveValueForTypeChange(InputValueMode old_mode);
  // The presentation style is rebuilt (the type decides which attributes map to style).
  void PresentationStyleChanged();
  // Whether the document has saved form states that a parse restores.
  bool HasSavedFormStates() const;
  void ParseSizeAttribute(const RefString& value);
  // A radio button's value-missing condition: its group is required and has no checked button.
  bool RadioValueMissing() const;

  // Hands `event` to the type's view (InputBehavior's event slots, in their order); whether one
  // of them handled it.
  bool RouteEventToView(Event* event);
  // The form an implicit submission from this field submits: its form owner.
  FormElement* FormForImplicitSubmission() const;
  // The element takes the custom style path exactly while its type adjusts styles.
  void UpdateStyleHooksFlag();
  // Posts the task that runs the type's OnSearchRequested (holding the element until it runs).
  void PostSearchRequest();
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
  RefString suggested_value_;
  RefString value_at_last_change_;
  ListTargetObserver* list_observer_ = nullptr;
  int32_t size_ = kDefaultInputSize;
  // The autocomplete attribute: 0 unset, 1 on, 2 off.
  uint8_t autocomplete_state_ = 0;
  bool has_list_ = false;
  bool state_restored_ = false;
  bool parsing_ = false;
  bool activated_submit_ = false;
  bool needs_view_update_ = true;
  bool value_dirty_ = false;
  bool checked_ = false;
  bool checked_dirty_ = false;
  bool indeterminate_ = false;
  bool can_receive_dropped_files_ = false;
  bool placeholder_visible_ = false;
  RadioGroup* radio_group_ = nullptr;
  std::unique_ptr<ElementImageLoader> image_loader_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_INPUT_ELEMENT_H_
