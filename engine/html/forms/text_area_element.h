// TextAreaElement: the HTML textarea element, a multi-line text control. Its value lives in the
// inner editor of its built-in shadow tree (with a placeholder element before it while the
// placeholder attribute is set); the default value is the text of its own text children. Line
// breaks of every value it is given are stored as LF. The maxlength attribute filters what the
// user inserts (a CR LF pair counts as one character, the selection being replaced counts as
// freed, and a surrogate pair is never split); tooLong and tooShort answer only after a user
// edit. Hard wrapping submits the value with line breaks where the text wraps.
//
//   auto* area = engine::TextAreaElement::Create(*document);
//   area->SetValue(text("a\r\nb"), engine::ValueChangeEventBehavior::kNone,
//                  engine::TextFieldSelectionBehavior::kSetSelectionToEnd);   // "a\nb"
//   area->AppendToFormData(&data);                                           // (name, value)
//
// Main thread only; the element lives on the collected heap.

#ifndef ENGINE_HTML_FORMS_TEXT_AREA_ELEMENT_H_
#define ENGINE_HTML_FORMS_TEXT_AREA_ELEMENT_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"
#include "engine/html/forms/text_control_element.h"

namespace engine {

class TextInsertionEvent;
class ComputedStyle;
class FormData;
class LayoutNode;
class TextAreaElement;

// Makes the box of a text area: a block flow sized from the element's rows and cols while its
// style leaves the size automatic. The layout layer installs it with its hooks.
using TextAreaBoxFactory = LayoutNode* (*)(TextAreaElement& element);
// Installs the factory (null: none) and answers the previous one.
TextAreaBoxFactory SetTextAreaBoxFactory(TextAreaBoxFactory factory);

// The wrap modes.
inline constexpr int32_t kTextAreaWrapOff = 0;
inline constexpr int32_t kTextAreaWrapSoft = 1;
inline constexpr int32_t kTextAreaWrapHard = 2;

// The defaults of the rows and cols attributes.
inline constexpr int32_t kTextAreaDefaultRows = 2;
inline constexpr int32_t kTextAreaDefaultCols = 20;

// Features counted for the length-limit attributes.
inline constexpr uint16_t kTextAreaMaxLengthFeature = 1424;
inline constexpr uint16_t kTextAreaMinLengthFeature = 1425;

class TextAreaElement final : public TextControlElement {
 public:
  // HTMLTextAreaElement (text_area_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // The element with its shadow tree (inner editor) built. `flags` are element creation flags:
  // an element the parser makes has its children complete only once it finished parsing them.
  static TextAreaElement* Create(Document& document, int32_t flags = 0);
  explicit TextAreaElement(Document* document);
  ~TextAreaElement() override;

  // "textarea"; and the 9-character kind text of its wrapper queries ("multiline").
  InternedString FormControlType() const override;
  static const RefString& ControlKindText();

  int32_t rows() const { return rows_; }
  int32_t cols() const { return cols_; }
  int32_t wrap_mode() const { return wrap_mode_; }
  bool is_dirty() const { return is_dirty_; }
  const RefString& suggested_value() const { return suggested_value_; }
  void SetSuggestedValue(const RefString& value);

  // Attributes: rows, cols and wrap are parsed into their members; the length limits count
  // their features and make validity stale; everything else reaches the text-control base.
  void ParseAttribute(const AttributeChange& change);
  void OnAttributeChanged(const AttributeChange& change) override;
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void CollectStyleForPresentationAttribute(const QualifiedName* name, const RefString& value,
                                            MutablePropertySet* style);
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  // Appends the inner editor to a new built-in shadow root.
  void DidAddUserAgentShadowRoot(ShadowRoot* root);
  // The element's multi-line text-control box for `style` (not yet in the layout tree): rows
  // lines of the style's line height tall and cols average characters wide where the style
  // gives no size. Null without an installed factory: the element is boxed as its display asks.
  LayoutNode* CreateLayoutObject(const ComputedStyle* style);

  // The value: line breaks normalised to LF. SetValueCommon stores and shows a value without
  // touching dirtiness (eventBehavior 0 none, 1 change notification, 2 input then change;
  // selectionBehavior 0 puts the caret at the end once the children are complete). SetValue is
  // the script and API setter: the same, and the value becomes dirty.
  RefString Value() override;
  void SetValue(const RefString& value, ValueChangeEventBehavior events,
                TextFieldSelectionBehavior selection) override;
  void SetValueCommon(const RefString& value, ValueChangeEventBehavior events,
                      TextFieldSelectionBehavior selection);
  // After an edit in the inner editor: the value is the inner editor's, and dirty.
  void UpdateValue();
  void SubtreeHasChanged() override;
  // The text of the direct text children; SetDefaultValue replaces them by one text node.
  RefString DefaultValue() const;
  void SetDefaultValue(const RefString& value);
  bool IsEmptyValue() const override { return value_.IsEmpty(); }
  bool IsEmptySuggestedValue() const override { return suggested_value_.IsEmpty(); }
  bool SetPlaceholderVisible(bool visible);
  bool IsPlaceholderVisible() const override { return placeholder_visible_; }
  void SetPlaceholderVisibility(bool visible) override { SetPlaceholderVisible(visible); }
  bool SupportsPlaceholder() const override { return true; }
  bool IsNotReadOnly() const;
  void AccessKeyAction(bool send_mouse_events) override;
  bool IsTextControl() const override { return true; }
  bool SupportsFocus() const override { return !IsDisabledFormControl(); }
  bool SupportsAutofocus() const override { return true; }
  bool IsLabelable() const override { return true; }
  bool ShouldShowFocusRingOnMouseFocus() const override { return true; }

  // Children and form participation.
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  void FinishParsingChildren() override;
  void ResetImpl() override;
  SavedControlState SaveFormControlState() const override;
  void RestoreFormControlState(const SavedControlState& state) override;
  void CopyNonAttributeProperties(TextAreaElement& source);
  void CopyNonAttributeState(Element* source) override;
  Element* CreateBareClone() override;
  // (name, value) with a non-empty name, the value hard-wrapped in wrap mode hard; then
  // (dirname, direction) when the dirname attribute is non-empty.
  void AppendToFormData(FormData* form_data);
  // The value with a line break inserted wherever a line of the shown text wraps.
  RefString ValueWithHardLineBreaks() const;

  // Focus, events and shadow parts.
  void UpdateFocusAppearance(int32_t selection_behavior);
  void ShowFocusAfterFocusing(int32_t selection_behavior) override;
  void DefaultEventHandler(Event* event) override;
  void HandleTextInsertionEvent(TextInsertionEvent* event);
  void UpdatePlaceholderText() override;
  void SpellCheckerNotification();

  // Validity.
  bool ValueMissing() const override;
  bool TooLong() const override;
  bool TooShort() const override;
  RefString ValidationMessageText() const override;

  // Lengths as maxlength counts them: 16-bit units, a CR LF pair once. The longest prefix of
  // `text` within `max_characters` such characters that does not end inside a surrogate pair.
  static uint32_t ComputeLengthForApiValue(const RefString& text);
  static RefString SanitizeUserInputValue(const RefString& text, uint32_t max_characters);
  // CR LF, then every remaining CR, become LF.
  static RefString NormalizeLineBreaks(const RefString& text);

 private:
  // Marks layout needed when the element has a layout node.
  void SetNeedsLayoutForAttribute();
  bool children_complete() const { return children_complete_; }

  int32_t rows_ = kTextAreaDefaultRows;
  int32_t cols_ = kTextAreaDefaultCols;
  int32_t wrap_mode_ = kTextAreaWrapSoft;
  RefString value_;
  bool is_dirty_ = false;
  bool placeholder_visible_ = false;
  bool children_complete_ = true;
  RefString suggested_value_;
};

// Registers the textarea element class with element creation.
void InstallTextAreaElementClass();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_TEXT_AREA_ELEMENT_H_
