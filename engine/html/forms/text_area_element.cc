/*
 * Implements a multi-line text control whose stored text, value_, is kept in step with an inner
 * editor in its shadow tree. Text set by script, taken from child nodes, reset, restored or cloned
 * goes through SetValueCommon, which normalises it, stores it and pushes it into the editor. User
 * edits travel the other way: SubtreeHasChanged reads the editor back into value_. The shared flag
 * is_dirty_ decides whether changes to the child text still replace the value, so callers of
 * SetValueCommon set that flag themselves. Typed or pasted text is cut to maxlength before the
 * base class handles its event, and rows, cols and wrap feed layout, style and form submission.
 */
#include "engine/html/forms/text_area_element.h"

#include <string>
#include <vector>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/style_change_reason.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/directionality.h"
#include "engine/html/forms/form_data.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/text_field_parts.h"
#include "engine/html/forms/text_insertion_event.h"
#include "engine/html/html_editing_hooks.h"
#include "runtime_base/markup/html_element_factory.h"
#include "runtime_base/text/locale_messages.h"

namespace engine {
namespace {

// Names are held as pointers and compared by identity in the attribute methods, with no string
// comparison per change.
struct TextAreaNames {
  QualifiedName* textarea_tag;
  QualifiedName* rows_attr;
  QualifiedName* cols_attr;
  QualifiedName* wrap_attr;
  QualifiedName* accesskey_attr;
  QualifiedName* align_attr;
  QualifiedName* dirname_attr;
  QualifiedName* placeholder_attr;
};

// The table is built on the first call and never freed, so the returned reference stays valid for
// the life of the process.
const TextAreaNames& Names() {
  static const TextAreaNames* const kNames = [] {
    auto* names = new TextAreaNames();
    names->textarea_tag = HtmlTagName("textarea");
    names->rows_attr = AttributeName("rows");
    names->cols_attr = AttributeName("cols");
    names->wrap_attr = AttributeName("wrap");
    names->accesskey_attr = AttributeName("accesskey");
    names->align_attr = AttributeName("align");
    names->dirname_attr = AttributeName("dirname");
    names->placeholder_attr = AttributeName("placeholder");
    return names;
  }();
  return *kNames;
}

// Copies the text into a mutable string of 16-bit units, so lengths and offsets are the same in
// both forms and surrogate pairs remain two units.
std::u16string Units(const RefString& text) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  return units;
}

RefString FromUnits(const std::u16string& units) {
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

RefString Utf8Text(const std::string& text) {
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

// rows and cols: an HTML non-negative integer above 0, else `fallback`.
int32_t ParsePositiveOr(const RefString& value, int32_t fallback) {
  // A null value means the attribute is absent, so removing rows or cols brings the default back.
  if (value.IsNull()) return fallback;
  std::u16string units = Units(value);
  uint32_t parsed = 0;
  // The parser works on a range of units and fills `parsed`, which is tested only after it
  // succeeds. The upper bound keeps the cast to int32_t below from overflowing: "3" gives 3, while
  // "0" and "2147483648" give the fallback. Results are therefore at least 1, which
  // ValueWithHardLineBreaks relies on when it divides by cols_.
  if (!ParseHtmlNonNegativeInteger(units.data(), units.data() + units.size(), &parsed) ||
      parsed == 0 || parsed > INT32_MAX) {
    return fallback;
  }
  return static_cast<int32_t>(parsed);
}

// The wrap keywords: "hard" selects hard wrapping (as do the two legacy spellings of it,
// "physical" and "on"), "off" none; anything else soft.
int32_t WrapModeOf(const RefString& value) {
  // An absent attribute wraps softly, the same as an empty or unknown keyword.
  if (value.IsNull()) return kTextAreaWrapSoft;
  if (EqualsIgnoringAsciiCase(value, "physical") || EqualsIgnoringAsciiCase(value, "hard") ||
      EqualsIgnoringAsciiCase(value, "on")) {
    return kTextAreaWrapHard;
  }
  if (EqualsIgnoringAsciiCase(value, "off")) return kTextAreaWrapOff;
  return kTextAreaWrapSoft;
}

// Adapts Create to the untyped signature of the element factory. The second argument must point to
// a Document, since it is cast without a check and dereferenced.
void* MakeTextAreaElement(void*, void* document, int32_t flags) {
  return TextAreaElement::Create(*static_cast<Document*>(document), flags);
}

// Stays null until SetTextAreaBoxFactory is called; CreateLayoutObject answers null until then.
TextAreaBoxFactory g_text_area_box_factory = nullptr;

}  // namespace

// Returning the previous factory lets a caller install its own for a while and put the old one
// back afterwards.
TextAreaBoxFactory SetTextAreaBoxFactory(TextAreaBoxFactory factory) {
  TextAreaBoxFactory previous = g_text_area_box_factory;
  g_text_area_box_factory = factory;
  return previous;
}

// The style is tested for null but not passed on; the factory receives just the element and reads
// what it needs from there.
LayoutNode* TextAreaElement::CreateLayoutObject(const ComputedStyle* style) {
  if (style == nullptr || g_text_area_box_factory == nullptr) return nullptr;
  return g_text_area_box_factory(*this);
}

// Builds a usable element in two steps: the node itself, then the shadow root with its inner
// editor. The constructor alone does not append the editor, so code that needs one should come
// through here.
TextAreaElement* TextAreaElement::Create(Document& document, int32_t flags) {
  auto* area = MakeNode<TextAreaElement>(&document);
  // Elements created by the parser start with incomplete children, which stops SetValueCommon from
  // moving the caret while their text is still arriving. FinishParsingChildren sets the flag
  // later.
  area->children_complete_ = (flags & kCreatedByParser) == 0;
  area->DidAddUserAgentShadowRoot(area->EnsureBuiltInShadowRoot());
  return area;
}

TextAreaElement::TextAreaElement(Document* document)
    : TextControlElement(Names().textarea_tag, document) {}

TextAreaElement::~TextAreaElement() = default;

InternedString TextAreaElement::FormControlType() const {
  static const InternedString* const kType = new InternedString("textarea");
  return *kType;
}

const RefString& TextAreaElement::ControlKindText() {
  static const RefString* const kKind = [] {
    auto* kind = new RefString();
    MakeRefString(kind, "multiline");
    return kind;
  }();
  return *kKind;
}

void TextAreaElement::SetSuggestedValue(const RefString& value) {
  // The suggestion is kept apart from value_, so it changes neither the submitted value nor
  // is_dirty_. Placeholder visibility is worked out again after it is stored.
  suggested_value_ = value;
  UpdatePlaceholderVisibility();
}

// Attributes. -------------------------------------------------------------------------------------

void TextAreaElement::SetNeedsLayoutForAttribute() {
  LayoutNode* box = GetLayoutNode();
  // Without a box there is nothing to invalidate; the new rows, cols or wrap mode is already in
  // its member for a box made later.
  if (box == nullptr) return;
  MarkForStyleRecalc(kNodeLocalStyleChange, StyleChangeReason("text area size or wrapping"));
  // The box sizes itself from rows and cols: it lays out again even when the style stays.
  DomServices::Current().layout->InvalidateControlState(box);
}

// Each of the three sizing attributes is parsed, compared with its member and stored only when
// different, so rewriting rows="2" as rows="02" or setting it to its default costs no layout.
// These branches return without calling the base class.
void TextAreaElement::ParseAttribute(const AttributeChange& change) {
  const TextAreaNames& names = Names();
  if (change.name == names.rows_attr) {
    int32_t rows = ParsePositiveOr(change.new_value, kTextAreaDefaultRows);
    if (rows == rows_) return;
    rows_ = rows;
    SetNeedsLayoutForAttribute();
    return;
  }
  if (change.name == names.cols_attr) {
    int32_t cols = ParsePositiveOr(change.new_value, kTextAreaDefaultCols);
    if (cols == cols_) return;
    cols_ = cols;
    SetNeedsLayoutForAttribute();
    return;
  }
  if (change.name == names.wrap_attr) {
    int32_t mode = WrapModeOf(change.new_value);
    if (mode == wrap_mode_) return;
    wrap_mode_ = mode;
    SetNeedsLayoutForAttribute();
    return;
  }
  // The access key is the element's own business (AccessKeyAction); nothing to keep here.
  if (change.name == names.accesskey_attr) return;
  if (change.name == GetFormNames().maxlength_attr ||
      change.name == GetFormNames().minlength_attr) {
    if (Document* document = this->document()) {
      document->CountFeatureUse(change.name == GetFormNames().maxlength_attr
                                    ? kTextAreaMaxLengthFeature
                                    : kTextAreaMinLengthFeature);
    }
    // A new limit can change the answers of TooLong and TooShort although the value stays the
    // same, so the cached validity must be dropped.
    MarkValidityDirty();
    return;
  }
  TextControlElement::OnAttributeChanged(change);
}

void TextAreaElement::OnAttributeChanged(const AttributeChange& change) { ParseAttribute(change); }

bool TextAreaElement::IsPresentationAttribute(const QualifiedName* name) const {
  // Answered before the base class is asked, so align does not contribute style here whatever the
  // base would say.
  if (name == Names().align_attr) return false;
  if (name == Names().wrap_attr) return true;
  return TextControlElement::IsPresentationAttribute(name);
}

// Turns wrap into white-space and word-wrap declarations and hands other attributes to the base
// class. Soft and hard wrapping get the same style; they differ when AppendToFormData builds the
// submitted text.
void TextAreaElement::CollectStyleForPresentationAttribute(const QualifiedName* name,
                                                           const RefString& value,
                                                           MutablePropertySet* style) {
  if (name != Names().wrap_attr) {
    // The class-qualified call bypasses virtual dispatch. An unqualified one would reach this
    // class's override, which calls straight back into this method without end.
    TextControlElement::ApplyPresentationAttributeStyle(name, value, style);
    return;
  }
  // Wrapping lines keep their spaces and may break inside long words; "off" keeps each line whole.
  const bool wraps = WrapModeOf(value) != kTextAreaWrapOff;
  StyleValuePool& pool = StyleValuePool::Instance();
  (void)style->SetExpandingShorthand(
      kPropertyWhiteSpace, pool.GetIdentifierStyleValue(wraps ? kKeywordPreWrap : kKeywordPre),
      false);
  (void)style->SetExpandingShorthand(
      kPropertyWordWrap, pool.GetIdentifierStyleValue(wraps ? kKeywordBreakWord : kKeywordNormal),
      false);
}

void TextAreaElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                      const RefString& value,
                                                      MutablePropertySet* style) {
  CollectStyleForPresentationAttribute(name, value, style);
}

// Puts the inner editor into the shadow root. Insertion errors are collected and dropped, because
// no script caller is there to receive them.
void TextAreaElement::DidAddUserAgentShadowRoot(ShadowRoot* root) {
  Document* document = this->document();
  if (root == nullptr || document == nullptr) return;
  BindingErrorState errors;
  root->AppendChild(TextFieldEditorElement::Create(*document), &errors);
  errors.Clear();
}

// Values. -----------------------------------------------------------------------------------------

RefString TextAreaElement::NormalizeLineBreaks(const RefString& text) {
  // Text without a CR is the common case and is returned as it is, without building a new string.
  bool has_cr = false;
  for (uint32_t i = 0; i < text.Length() && !has_cr; ++i) has_cr = text[i] == u'\r';
  if (!has_cr) return text;
  std::u16string out;
  out.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text[i] != u'\r') {
      out.push_back(text[i]);
      continue;
    }
    // CR LF becomes one LF; a lone CR becomes LF.
    out.push_back(u'\n');
    // Skipping the LF of a pair stops it from being copied a second time: "a\r\n\rb" becomes
    // "a\n\nb", one LF for the pair and one for the lone CR.
    if (i + 1 < text.Length() && text[i + 1] == u'\n') ++i;
  }
  return FromUnits(out);
}

// Hides the null that value_ holds before the first store: callers get an empty, non-null string.
// SetValueCommon depends on this when it compares, so an empty text given to a fresh element
// counts as no change.
RefString TextAreaElement::Value() {
  if (value_.IsNull()) {
    RefString empty;
    MakeRefString(&empty, "");
    return empty;
  }
  return value_;
}

void TextAreaElement::SetValue(const RefString& value, ValueChangeEventBehavior events,
                               TextFieldSelectionBehavior selection) {
  SetValueCommon(value, events, selection);
  // Set even when SetValueCommon returned early because the text was equal. A script that assigns
  // the text already shown still detaches the value from the child text.
  is_dirty_ = true;
}

void TextAreaElement::SetValueCommon(const RefString& value, ValueChangeEventBehavior events,
                                     TextFieldSelectionBehavior selection) {
  // 1. The normalised value; the same value changes nothing.
  RefString given = value;
  if (given.IsNull()) MakeRefString(&given, "");
  RefString normalized = NormalizeLineBreaks(given);
  // The comparison uses the normalised text, so "a\r\nb" over a stored "a\nb" is no change.
  // Returning here also skips the caret move, the spell checker and the events.
  if (normalized == Value()) return;
  // 2-3. Keep it and show it; an event-driven change keeps the change bookkeeping going.
  if (events != ValueChangeEventBehavior::kNone) SetValueBeforeFirstUserEditIfNotSet();
  value_ = normalized;
  SetInnerEditorValue(value_);
  if (events != ValueChangeEventBehavior::kNone) {
    CheckIfValueWasReverted(value_);
  } else {
    // A silent change is not a user edit, so TooLong and TooShort answer false until the user
    // edits again.
    set_last_change_was_user_edit(false);
  }
  // 4. Placeholder, style, suggestion and validity follow the value.
  UpdatePlaceholderVisibility();
  MarkForStyleRecalc(kNodeSubtreeStyleChange, StyleChangeReason("control value"));
  suggested_value_ = RefString();
  MarkValidityDirty();
  // 5. The caret goes to the end once the children are complete.
  if (children_complete() && selection == TextFieldSelectionBehavior::kSetSelectionToEnd) {
    // The offset is taken from the editor's own text, since the selection is set in that text.
    const uint32_t end = InnerEditorValue().Length();
    SetSelectionRange(end, end, kSelectionHasNoDirection);
  }
  // 6. FIXME: the frame's client hears of the text change once the HTML layer reaches it. The
  // spell checker hears that the whole text was replaced, while the document is active.
  if (document() != nullptr && IsActiveLifecycleState(document()->lifecycle_state())) {
    SpellCheckerNotification();
  }
  // 7. The events asked for.
  if (events == ValueChangeEventBehavior::kChange) {
    DispatchFormControlChangeEvent();
  } else if (events == ValueChangeEventBehavior::kInputThenChange) {
    Event* input = Event::CreateWithCurrentTime(GetFormNames().input_event.string(), true, false);
    input->SetTrusted();
    DispatchEventOrQueue(this, input->CreateDispatchRecord());
    DispatchFormControlChangeEvent();
  }
}

// The reverse of SetValueCommon: the editor is the source and value_ the copy. The editor is not
// written to, so the text the user is working in is left alone.
void TextAreaElement::UpdateValue() {
  value_ = InnerEditorValue();
  is_dirty_ = true;
  UpdatePlaceholderVisibility();
}

// Runs after the user changed the inner editor. The order matters: the value before the first edit
// is recorded while value_ is still old, UpdateValue then replaces it, and the check for a
// reverted value needs the new one.
void TextAreaElement::SubtreeHasChanged() {
  AddPlaceholderBreakIfNeeded();
  SetValueBeforeFirstUserEditIfNotSet();
  UpdateValue();
  CheckIfValueWasReverted(value_);
  MarkValidityDirty();
  SetAutofilled(false);
  UpdatePlaceholderVisibility();
  // Direction is worked out again here just while the element has focus.
  if (FocusStateFlag()) RecomputeAutoDirection(*this);
}

// Joins the data of direct text children in order; text nested inside a child element is not
// included.
RefString TextAreaElement::DefaultValue() const {
  std::u16string text;
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsTextNode()) text += Units(static_cast<Text*>(child)->data());
  }
  return FromUnits(text);
}

void TextAreaElement::SetDefaultValue(const RefString& value) {
  BindingErrorState errors;
  // The text nodes are gathered first because removing a child while walking the list would break
  // the walk's sibling links.
  std::vector<Node*> texts;
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsTextNode()) texts.push_back(child);
  }
  for (Node* text : texts) RemoveChild(text, &errors);
  errors.Clear();
  RefString given = value;
  if (given.IsNull()) MakeRefString(&given, "");
  RefString normalized = NormalizeLineBreaks(given);
  // The new node goes before whatever non-text children remain. Null and empty input still insert
  // one text node, with empty data.
  InsertBefore(Text::Create(document(), normalized), firstChild(), &errors);
  errors.Clear();
  // Inserting the text ran ChildrenChanged, which shows the new default while the value is clean.
  if (!is_dirty_)
    SetValueCommon(normalized, ValueChangeEventBehavior::kNone,
                   TextFieldSelectionBehavior::kSetSelectionToEnd);
}

bool TextAreaElement::SetPlaceholderVisible(bool visible) {
  placeholder_visible_ = visible;
  return placeholder_visible_;
}

bool TextAreaElement::IsNotReadOnly() const {
  // Presence alone decides: an empty readonly attribute, or one with the text "false", still makes
  // the control read-only.
  return GetStoredAttribute(GetFormNames().readonly_attr).IsNull();
}

void TextAreaElement::AccessKeyAction(bool) { Focus(); }

// Children and form participation. ----------------------------------------------------------------

void TextAreaElement::ChildrenChanged(const ChildrenChangeRecord& change) {
  TextControlElement::ChildrenChanged(change);
  UpdateDirAutoAncestors(*this);
  // A change of children comes from the document and not from typing, so the length checks stop
  // applying even when the dirty value below is kept.
  set_last_change_was_user_edit(false);
  // A dirty value wins over the child text: the editor is just refreshed from it. A clean one
  // follows the children, so the default shows as text nodes are added or removed.
  if (is_dirty_) {
    SetInnerEditorValue(Value());
    return;
  }
  SetValueCommon(DefaultValue(), ValueChangeEventBehavior::kNone,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
}

void TextAreaElement::FinishParsingChildren() {
  children_complete_ = true;
  TextControlElement::FinishParsingChildren();
}

// SetValueCommon leaves is_dirty_ alone, so it is cleared here; from then on changes to the child
// text show again.
void TextAreaElement::ResetImpl() {
  SetValueCommon(DefaultValue(), ValueChangeEventBehavior::kNone,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
  is_dirty_ = false;
}

SavedControlState TextAreaElement::SaveFormControlState() const {
  // A clean value is not saved, as it can be rebuilt from the child text. The state then has no
  // values, which RestoreFormControlState takes as nothing to restore. A dirty empty value is
  // saved as one empty string, so the two cases stay distinct.
  if (!is_dirty_) return SavedControlState();
  RefString value = value_;
  if (value.IsNull()) MakeRefString(&value, "");
  return SavedControlState({value});
}

void TextAreaElement::RestoreFormControlState(const SavedControlState& state) {
  if (state.value_count() == 0) return;
  SetValueCommon(state.values()[0], ValueChangeEventBehavior::kNone,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
  // Marks the restored text as dirty, so that children added later do not replace it with the
  // default.
  is_dirty_ = true;
}

void TextAreaElement::CopyNonAttributeProperties(TextAreaElement& source) {
  SetValueCommon(source.Value(), ValueChangeEventBehavior::kNone,
                 TextFieldSelectionBehavior::kSetSelectionToEnd);
  // The flags are copied after the value because SetValueCommon, called without events, clears the
  // user-edit mark when the text changes. Copying them first would lose the source's mark and with
  // it the clone's TooLong and TooShort answers.
  is_dirty_ = source.is_dirty_;
  set_last_change_was_user_edit(source.last_change_was_user_edit());
  MarkValidityDirty();
}

void TextAreaElement::CopyNonAttributeState(Element* source) {
  // A source of another type contributes nothing here and is passed on to the base class alone.
  if (auto* area = dynamic_cast<TextAreaElement*>(source)) CopyNonAttributeProperties(*area);
  TextControlElement::CopyNonAttributeState(source);
}

Element* TextAreaElement::CreateBareClone() {
  // Create needs a Document reference, so a node without a document is made directly and skips the
  // shadow-tree step.
  if (document() == nullptr) return MakeNode<TextAreaElement>(document());
  return Create(*document());
}

RefString TextAreaElement::ValueWithHardLineBreaks() const {
  // Note: the lines are those of a box `cols` character cells wide, as a fixed-pitch face shows
  // the value: a line wraps after the last space that fits, or inside a word longer than a line.
  std::u16string value = Units(value_);
  // ParsePositiveOr and the default keep cols_ at 1 or more, so the division below cannot be by
  // zero and each cut moves forward.
  const size_t width = static_cast<size_t>(cols_);
  std::u16string out;
  out.reserve(value.size() + value.size() / width + 1);
  size_t line_start = 0;
  // Each pass handles one line of the value between existing LFs and starts its count of cells
  // afresh, so breaks already in the text are kept and a final LF is written once.
  while (line_start < value.size()) {
    size_t line_end = value.find(u'\n', line_start);
    if (line_end == std::u16string::npos) line_end = value.size();
    size_t start = line_start;
    while (line_end - start > width) {
      // The break follows the last space within the line's width, else falls at the width.
      size_t space = value.rfind(u' ', start + width);
      size_t cut = (space != std::u16string::npos && space >= start && space < line_end)
                       ? space + 1
                       : start + width;
      if (cut <= start) cut = start + width;
      // A surrogate pair stays on one line.
      if (cut > start + 1 && cut < line_end && value[cut - 1] >= 0xD800 && value[cut - 1] <= 0xDBFF)
        --cut;
      out.append(value, start, cut - start);
      out.push_back(u'\n');
      start = cut;
    }
    out.append(value, start, line_end - start);
    if (line_end < value.size()) out.push_back(u'\n');
    line_start = line_end + 1;
  }
  return FromUnits(out);
}

// An unnamed control adds no entries at all, not even the one for dirname.
void TextAreaElement::AppendToFormData(FormData* form_data) {
  RefString name = FormControlName(*this);
  if (name.IsEmpty()) return;
  form_data->AppendString(name,
                          wrap_mode_ == kTextAreaWrapHard ? ValueWithHardLineBreaks() : Value());
  RefString dirname = GetStoredAttribute(Names().dirname_attr);
  if (!dirname.IsEmpty()) form_data->AppendString(dirname, DirectionForFormData());
}

// Focus, events and shadow parts. -----------------------------------------------------------------

void TextAreaElement::UpdateFocusAppearance(int32_t selection_behavior) {
  // Other behaviour values leave the current selection as it is.
  if (selection_behavior == 0 || selection_behavior == 1) RestoreCachedSelection();
  // FIXME: the frame's selection is revealed inside the box (its editor scrolled to the caret)
  // once the HTML layer reaches the selection owner's reveal.
}

void TextAreaElement::ShowFocusAfterFocusing(int32_t selection_behavior) {
  UpdateFocusAppearance(selection_behavior);
  TextControlElement::ShowFocusAfterFocusing(selection_behavior);
}

void TextAreaElement::DefaultEventHandler(Event* event) {
  // FIXME: mouse and wheel events reach the inner editor's own handling (its scrolling) once the
  // editor has one; until then they take the text-control path like any other.
  if (GetLayoutNode() != nullptr &&
      event->interned_type() == GetFormNames().before_text_inserted_event) {
    // The limit is applied before the base handler runs, because that handler receives the same
    // event and so sees the shortened text. An element without a box skips this step.
    if (auto* inserted = dynamic_cast<TextInsertionEvent*>(event))
      HandleTextInsertionEvent(inserted);
  }
  TextControlElement::DefaultEventHandler(event);
}

uint32_t TextAreaElement::ComputeLengthForApiValue(const RefString& text) {
  uint32_t length = text.Length();
  // The bound is written as i + 1 < Length() so that an empty text, whose length is unsigned,
  // cannot wrap around. "a\r\nb" has 4 units and counts as 3.
  for (uint32_t i = 0; i + 1 < text.Length(); ++i) {
    if (text[i] == u'\r' && text[i + 1] == u'\n') --length;
  }
  return length;
}

// Walks forward counting characters as ComputeLengthForApiValue does while `end` advances in
// units. With a limit of 3, "ab\r\ncd" stops at unit 4 and gives "ab\r\n".
RefString TextAreaElement::SanitizeUserInputValue(const RefString& text, uint32_t max_characters) {
  uint32_t characters = 0;
  uint32_t end = 0;
  while (end < text.Length() && characters < max_characters) {
    // A CR LF pair is one character.
    end += (text[end] == u'\r' && end + 1 < text.Length() && text[end + 1] == u'\n') ? 2 : 1;
    ++characters;
  }
  // The prefix never ends between the two halves of a surrogate pair.
  if (end > 0 && end < text.Length() && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
  if (end == text.Length()) return text;
  std::u16string units = Units(text);
  return FromUnits(units.substr(0, end));
}

void TextAreaElement::HandleTextInsertionEvent(TextInsertionEvent* event) {
  // 1. No limit, nothing to do.
  const int32_t max_length = maxLength();
  // A negative maxLength() means that no limit applies; 0 is a real limit that lets nothing in.
  if (max_length < 0) return;
  // 2. What fits anyway is left alone.
  const uint32_t current = ComputeLengthForApiValue(InnerEditorValue());
  const uint64_t limit = static_cast<uint64_t>(max_length);
  // The sum is made in 64 bits so that two large lengths cannot overflow. Text that lands exactly
  // on the limit continues below and is still kept whole: limit 10, current 8 and 2 inserted leave
  // room for 2.
  if (static_cast<uint64_t>(current) + ComputeLengthForApiValue(event->text()) < limit) return;
  // 3. The selection the insertion replaces is freed.
  uint32_t selection_length = 0;
  // Selected text is counted as freed only while the element has focus; otherwise the insertion is
  // measured against the whole value.
  if (FocusStateFlag()) {
    RefString editable = InnerEditorValue();
    uint32_t start = SelectionStart();
    uint32_t end = SelectionEnd();
    // The end is clamped to the editor's text, and the start < end test then keeps substr within
    // range.
    if (end > editable.Length()) end = editable.Length();
    if (start < end) {
      std::u16string units = Units(editable);
      selection_length = ComputeLengthForApiValue(FromUnits(units.substr(start, end - start)));
    }
  }
  // 4. The text is cut to what the limit leaves.
  const uint64_t kept = static_cast<uint64_t>(current) - selection_length;
  // With limit 10, current 9, 3 selected and 6 inserted, kept is 6 and 10 + 3 - 9 leaves room for
  // 4, so the result has 10. A value already past the limit, for instance one set by script, gives
  // 0 here instead of an unsigned wraparound.
  const uint64_t appendable = kept < limit ? limit + selection_length - current : 0;
  event->SetText(SanitizeUserInputValue(
      event->text(), appendable > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(appendable)));
}

// Creates, updates or removes the placeholder element to match the attribute.
void TextAreaElement::UpdatePlaceholderText() {
  Document* document = this->document();
  ShadowRoot* root = FirstShadowRoot();
  if (document == nullptr || root == nullptr) return;
  BindingErrorState errors;
  HtmlElement* placeholder = PlaceholderElement();
  RefString text = StrippedPlaceholder();
  // Tests the attribute as written, not the stripped text, so the element is removed when the
  // attribute is absent or empty.
  if (GetStoredAttribute(Names().placeholder_attr).IsEmpty()) {
    if (placeholder != nullptr) root->RemoveChild(placeholder, &errors);
    errors.Clear();
    return;
  }
  if (placeholder == nullptr) {
    placeholder = MakeNode<HtmlElement>(GetFormNames().div_tag, document);
    placeholder->SetAttribute(GetFormNames().id_attr, PlaceholderShadowId().string());
    // Placed before the inner editor in the shadow tree. Visibility is applied at creation, since
    // the value may already be non-empty; the text is set below for new and existing elements
    // alike.
    root->InsertBefore(placeholder, InnerEditorElement(), &errors);
    UpdatePlaceholderVisibility();
  }
  placeholder->SetTextContent(text);
  errors.Clear();
}

void TextAreaElement::SpellCheckerNotification() {
  Document* document = this->document();
  // A document without a frame has no spell checker to tell.
  if (document == nullptr || document->frame() == nullptr) return;
  if (editing_hooks::SpellCheckController* checker =
          editing_hooks::SpellCheckControllerOf(*document))
    checker->ElementNotification(*this);
}

// Validity. ---------------------------------------------------------------------------------------

bool TextAreaElement::ValueMissing() const {
  return WillValidate() && IsRequired() && !IsDisabledFormControl() && IsNotReadOnly() &&
         value_.IsEmpty();
}

bool TextAreaElement::TooLong() const {
  // Text that came from script, the default or a reset is exempt, however long it is; the limit is
  // judged after a user edit.
  if (!last_change_was_user_edit()) return false;
  const int32_t max = maxLength();
  // The sign is tested before the cast, as a negative "no limit" would otherwise turn into a huge
  // unsigned number.
  return max >= 0 && static_cast<uint32_t>(max) < ComputeLengthForApiValue(value_);
}

bool TextAreaElement::TooShort() const {
  if (!last_change_was_user_edit()) return false;
  const int32_t min = minLength();
  const uint32_t length = ComputeLengthForApiValue(value_);
  // An empty value is not too short; ValueMissing covers that case for required controls.
  return min > 0 && length > 0 && length < static_cast<uint32_t>(min);
}

// Reports one problem at a time, the first that applies: custom error, missing value, too long,
// too short. A null string means there is nothing to report.
RefString TextAreaElement::ValidationMessageText() const {
  if (!WillValidate()) return RefString();
  if (HasCustomError()) return custom_validation_message();
  if (ValueMissing())
    return Utf8Text(
        runtime_base::FormatLocaleMessage(runtime_base::kLocaleMessageValueMissing, {}));
  // The messages show the length as the limits count it, followed by the limit itself, so both
  // numbers are in the same units.
  const std::string length = std::to_string(ComputeLengthForApiValue(value_));
  if (TooLong()) {
    return Utf8Text(runtime_base::FormatLocaleMessage(runtime_base::kLocaleMessageTooLong,
                                                      {length, std::to_string(maxLength())}));
  }
  if (TooShort()) {
    return Utf8Text(runtime_base::FormatLocaleMessage(runtime_base::kLocaleMessageTooShort,
                                                      {length, std::to_string(minLength())}));
  }
  return RefString();
}

void InstallTextAreaElementClass() {
  static const char16_t kTag[] = u"textarea";
  // The 8 is the length of "textarea" without its terminator and must change together with the tag
  // text.
  runtime_base::RegisterHtmlElementFactory(runtime_base::InternMarkupName(kTag, 8),
                                           &MakeTextAreaElement);
}

}  // namespace engine
