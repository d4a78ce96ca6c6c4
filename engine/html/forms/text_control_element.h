// TextControlElement: the shared base of the text-entry form controls (the single-line input in
// its text-like types, the multi-line text area). A control keeps its editable text in its
// built-in shadow tree, in an inner editor element (id "inner-editor") holding text nodes and
// line-break elements, and may show a placeholder element (id "placeholder") there. The base
// reads and replaces the inner editor's text, shows and hides the placeholder, keeps the value
// from before the first user edit to decide on change events, reflects maxLength and minLength
// with their index errors, and keeps the control's selection: a cached range and direction that
// scripts read and set while the control is not focused, handed to the frame's selection owner
// (html_editing_hooks.h) while it is.
//
//   control->SetSelectionRangeForBinding(1, 3, RefString());   // setSelectionRange(1, 3)
//   control->SetRangeText(text("XY"), 1, 3, text("preserve"), &errors);
//   control->SelectionStart();                                // the cached start while unfocused
//
// Indexes count the characters of InnerEditorValue: a text node its length, a line-break
// element 1. Subclasses give the value, the placeholder parts and the focus hooks. The select
// events script changes cause are queued on the document's animation-frame queue.
// Main thread only.

#ifndef ENGINE_HTML_FORMS_TEXT_CONTROL_ELEMENT_H_
#define ENGINE_HTML_FORMS_TEXT_CONTROL_ELEMENT_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"
#include "engine/html/forms/stateful_form_control_element.h"
#include "engine/html/html_editing_hooks.h"

namespace engine {

class BindingErrorState;
class LineBreakElement;
enum class ValueChangeEventBehavior : uint8_t;

// What setting a value does to the selection: the caret goes to the end of the new value, or the
// selection is left for the caller to set.
enum class TextFieldSelectionBehavior : uint8_t {
  kSetSelectionToEnd = 0,
  kDoNotSetSelection = 1,
};

// Selection directions of the cache.
inline constexpr int32_t kSelectionHasNoDirection = 0;
inline constexpr int32_t kSelectionHasForwardDirection = 1;
inline constexpr int32_t kSelectionHasBackwardDirection = 2;

// Features the base counts.
inline constexpr uint16_t kPlaceholderAttributeFeature = 45;
inline constexpr uint16_t kAutocapitalizeAttributeFeature = 764;

// The pseudo-state id of :placeholder-shown.
inline constexpr int32_t kPlaceholderShownPseudoState = 30;

// The index-size error code the length and range setters raise.
inline constexpr int32_t kIndexSizeError = 1;

class TextControlElement : public StatefulFormControlElement {
 public:
  TextControlElement(QualifiedName* tag, Document* document);
  void Trace(GcTracer* tracer) const override;

  // What subclasses provide.
  // (IsTextControl is the element's: whether the control acts as a text control now.)
  virtual bool IsPlaceholderVisible() const = 0;
  virtual void SetPlaceholderVisibility(bool visible) = 0;
  virtual bool SupportsPlaceholder() const = 0;
  // The autocapitalize keyword when the attribute gives none.
  virtual const InternedString& DefaultAutocapitalize() const;
  virtual RefString Value() = 0;
  virtual void SetValue(const RefString& value, ValueChangeEventBehavior events,
                        TextFieldSelectionBehavior selection) = 0;
  // Makes or updates the placeholder element from the placeholder attribute.
  virtual void UpdatePlaceholderText() = 0;
  // The inner editor's content changed by editing.
  virtual void SubtreeHasChanged() {}
  virtual bool IsEmptyValue() const = 0;
  virtual bool IsEmptySuggestedValue() const { return true; }
  virtual void HandleFocusEvent(Element* old_focused, int32_t focus_type) {}
  virtual void HandleBlurEvent() {}

  // Shadow-tree parts: the element with the part's id in the control's own shadow root, else
  // null. A part that is not an HTML element breaks the shadow tree's invariant and traps.
  HtmlElement* InnerEditorElement() const;
  HtmlElement* PlaceholderElement() const;

  // The text that indexes count and setRangeText edits: InnerEditorValue, unless the control
  // shows its value differently (a masked password field).
  virtual RefString EditableText() const { return InnerEditorValue(); }

  // Value and text. The inner editor's text: text nodes' data, line-break elements as line
  // feeds except a trailing one (which only holds the caret on an empty last line). Empty
  // without an inner editor or when the element does not act as a text control.
  RefString InnerEditorValue() const;
  // Replaces the inner editor's children by one text node of `value` (none for the empty text),
  // with a trailing line-break element when the value ends in a line break. Nothing for a
  // control that is not a text control or whose shadow root scripts made.
  void SetInnerEditorValue(const RefString& value);
  // A new line-break element of the document, to hold the caret on an empty last line.
  LineBreakElement* CreatePlaceholderBreak() const;
  void AddPlaceholderBreakIfNeeded();

  // Placeholder. The attribute's value without line feeds and carriage returns.
  RefString StrippedPlaceholder() const;
  // Supported, empty value and suggested value, and a placeholder of at least one character
  // other than line breaks.
  bool PlaceholderShouldBeVisible() const;
  // Shows or hides the placeholder element (display block or none, important) and invalidates
  // :placeholder-shown when that changed.
  void UpdatePlaceholderVisibility();

  // Change bookkeeping.
  void SetValueBeforeFirstUserEditIfNotSet();
  void CheckIfValueWasReverted(const RefString& value);
  // A trusted, bubbling change event when the value differs from the one before the first
  // user edit; the remembered value is forgotten either way.
  void DispatchFormControlChangeEvent();
  // The same comparison; a change event is queued on the animation-frame queue instead.
  void EnqueueChangeEvent();
  const RefString& value_before_first_user_edit() const { return value_before_first_user_edit_; }
  bool last_change_was_user_edit() const { return last_change_was_user_edit_; }
  // A value set by script is no user edit.
  void ClearLastChangeWasUserEdit() { last_change_was_user_edit_ = false; }

  // Element hooks: focus loss dispatches the change event; focus and blur update the
  // placeholder and run the subclass hooks; edits reach SubtreeHasChanged.
  void SetFocusedState(bool received, int32_t focus_type) override;
  void DispatchFocusEvent(Element* related, int32_t focus_type,
                          InputDeviceCapabilities* capabilities = nullptr) override;
  void DispatchBlurEvent(Element* related, int32_t focus_type,
                         InputDeviceCapabilities* capabilities = nullptr) override;
  void DefaultEventHandler(Event* event) override;
  void OnAttributeChanged(const AttributeChange& change) override;
  void CopyNonAttributeState(Element* source) override;

  // Length limits: the attribute parsed as an HTML integer, -1 when absent, unparsable or
  // negative. The setters raise kIndexSizeError (changing nothing) for a negative value, for a
  // maximum below the minimum, and for a minimum above the maximum.
  int32_t maxLength() const;
  int32_t minLength() const;
  void SetMaxLength(int32_t value, BindingErrorState* errors);
  void SetMinLength(int32_t value, BindingErrorState* errors);

  // The autocapitalize keyword (none, characters, words, sentences), or the subclass default.
  const InternedString& Autocapitalize() const;
  // The direction submitted for a dirname attribute: "ltr" or "rtl".
  RefString DirectionForFormData() const;

  // Selection (text_control_selection.cc). The getters answer 0 for an element that does not act
  // as a text control, the frame selection's values while focused, the cache otherwise.
  uint32_t SelectionStart() const;
  uint32_t SelectionEnd() const;
  const InternedString& SelectionDirection() const;
  void SetSelectionStart(uint32_t start);
  void SetSelectionEnd(uint32_t end);
  void SetSelectionDirection(const RefString& direction);
  // setSelectionRange: a changed selection queues a select event.
  void SetSelectionRangeForBinding(uint32_t start, uint32_t end, const RefString& direction);
  void Select();
  // setRangeText: replaces [start, end) (clamped to the value) and sets the selection by
  // `selection_mode` (select, start, end; anything else preserves). start > end raises
  // kIndexSizeError; a control that does not act as a text control raises InvalidStateError (9)
  // and keeps its value.
  void SetRangeText(const RefString& replacement, uint32_t start, uint32_t end,
                    const RefString& selection_mode, BindingErrorState* errors);
  // setRangeText(replacement): the current selection, preserved.
  void SetRangeText(const RefString& replacement, BindingErrorState* errors);

  // Clamps and caches the range; while focused also sets the frame's selection. Whether the
  // cached selection changed. Nothing for a control whose shadow root scripts made.
  bool SetSelectionRange(uint32_t start, uint32_t end, int32_t direction);
  void RestoreCachedSelection();
  void ScheduleSelectEvent();
  // The frame's selection changed in this control: the cache follows it, and a user's range
  // selection dispatches a select event at once.
  void SelectionChanged(bool user_triggered);

  uint32_t ComputeSelectionStart() const;
  uint32_t ComputeSelectionEnd() const;
  int32_t ComputeSelectionDirection() const;
  static editing_hooks::Position PositionForIndex(HtmlElement* inner_editor, uint32_t index);
  static uint32_t IndexForPosition(HtmlElement* inner_editor,
                                   const editing_hooks::Position& position);
  // The frame-selection record of the cached range (empty without a layout node or editor).
  editing_hooks::SelectionRecord Selection() const;

  uint32_t cached_selection_start() const { return cached_selection_start_; }
  uint32_t cached_selection_end() const { return cached_selection_end_; }
  int32_t cached_selection_direction() const { return cached_selection_direction_; }

 protected:
  bool IsFocusedElementOfDocument() const;
  // Subclasses whose value a script or a reset sets forget that the last change was the user's.
  void set_last_change_was_user_edit(bool value) { last_change_was_user_edit_ = value; }
  // Forgets the value from before the first user edit.
  void ClearValueBeforeFirstUserEdit() { value_before_first_user_edit_ = RefString(); }

 private:
  void CacheComputedSelection();

  RefString value_before_first_user_edit_;
  bool last_change_was_user_edit_ = false;
  uint32_t cached_selection_start_ = 0;
  uint32_t cached_selection_end_ = 0;
  int32_t cached_selection_direction_ = kSelectionHasNoDirection;
};

// The shadow ids of the inner editor (12 characters) and the placeholder (11).
const InternedString& InnerEditorShadowId();
const InternedString& PlaceholderShadowId();

// The text control whose built-in shadow tree holds `node`, or null.
TextControlElement* TextControlHostOf(const Node* node);

// The maxlength or minlength attribute as a length limit (-1: none).
int32_t ReadLengthLimitAttribute(const Element& element, const QualifiedName* name);

// The index-error texts of the length setters: the limit set crossed the other one.
RefString IndexExceedsMinimumBoundMessage(const char* name, int64_t value, int64_t bound);
RefString IndexExceedsMaximumBoundMessage(int64_t value, int64_t bound);

// The direction texts: 1 forward, 2 backward, anything else none; and back (exact comparison).
const InternedString& SelectionDirectionText(int32_t direction);
int32_t SelectionDirectionCode(const RefString& direction);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_TEXT_CONTROL_ELEMENT_H_
