// The composition controller's deletions around the selection and its answer to the input
// method's question about the focused field.

#include <algorithm>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/iterators/position_stepping.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/text_input/composition_controller.h"
#include "engine/editing/text_input/internal/text_units.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string.h"
#include "engine/html/events/input_event.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/text_control_element.h"

namespace engine {
namespace {

using text_input_internal::ToU16;

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The plain text of `root`'s whole contents with `flags`.
RefString TextOfRoot(Node* root, uint16_t flags) {
  return PlainTextOfRange(
      PositionRange::Make(Position::FirstInNode(root), Position::LastInNode(root)),
      RangeTextWalkerFlags(flags));
}

// The units that `count` code points take before `end` in `text`; -1 for a lone surrogate or
// when the text runs out right after a low surrogate.
int32_t CodeUnitsForCodePointsBefore(const RefString& text, int32_t count, int64_t end) {
  int64_t index = end - 1;
  int32_t passed = 0;
  while (passed < count && index >= 0) {
    const char16_t unit = text[static_cast<uint32_t>(index)];
    if (unit >= 0xD800 && unit <= 0xDBFF) return -1;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (index == 0) return -1;
      const char16_t lead = text[static_cast<uint32_t>(index - 1)];
      if (lead < 0xD800 || lead > 0xDBFF) return -1;
      index -= 2;
    } else {
      index -= 1;
    }
    ++passed;
  }
  return static_cast<int32_t>(end - 1 - index);
}

bool IsInputElement(const Element* element) {
  static const InternedString* const kInput = new InternedString("input");
  return element->HasHtmlTagName(*kInput);
}

// The two hint attributes the input method reads, and the keywords compared with them.
constexpr char kOnKeyword[] = "on";
constexpr char kOffKeyword[] = "off";

const QualifiedName* HintAttribute(int index) {
  static QualifiedName* const kAutocomplete = AttributeName("autocomplete");
  static QualifiedName* const kAutocorrect = AttributeName("autocorrect");
  return index == 0 ? kAutocomplete : kAutocorrect;
}

}  // namespace

bool CompositionController::SelectOffsets(int64_t start, int64_t end) {
  return SetSelectionOffsets(
      TextOffsetRange::Make(Clamp32(std::max<int64_t>(start, 0)), Clamp32(end)),
      SelectionOptions::EndTypingRun);
}

void CompositionController::WidenSelectionAndDelete(int32_t before, int32_t after) {
  if (!CanEdit()) return;
  const TextOffsetRange offsets = SelectionOffsetsInRoot();
  if (offsets.IsNotFound()) return;
  const int64_t end = static_cast<int64_t>(offsets.end) + after;
  int64_t start = static_cast<int64_t>(offsets.start) - before;
  int64_t widened = before;
  // Grow backwards until the selection holds something, so that no character is split.
  for (;;) {
    if (!SelectOffsets(start, end)) return;
    if (widened == 0) break;
    UpdateLayout();
    SelectionOwner* owner = SelectionOwner::Of(*frame_);
    if (owner == nullptr) return;
    const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
    if (!Position::Equals(shown.start(), shown.end())) break;
    ++widened;
    --start;
    if (widened > static_cast<int64_t>(offsets.start)) break;
  }
  if (Element* focused = FocusedElement()) {
    std::vector<StaticRange*> ranges = InputEventTargetRanges(focused);
    InputEvent* event = InputEvent::CreateBeforeInputWithData(
        kInputTypeDeleteContentBackward, RefString(), /*cancelable=*/0, /*is_composing=*/0,
        ranges.empty() ? nullptr : &ranges);
    event->SetTrusted();
    focused->DispatchTrustedEvent(event);
  }
  if (document() == nullptr) return;
  DeleteSelection();
}

void CompositionController::DeleteSurroundingText(int32_t before, int32_t after) {
  if (!CanEdit()) return;
  const TextOffsetRange offsets = SelectionOffsetsInRoot();
  if (offsets.IsNotFound()) return;
  UpdateLayout();
  Element* root = EditableRoot();
  if (root == nullptr) return;
  int64_t selection_start = static_cast<int64_t>(offsets.start);
  int64_t selection_end = static_cast<int64_t>(offsets.end);

  if (before > 0 && selection_start > 0) {
    int64_t start = std::max<int64_t>(selection_start - before, 0);
    PositionRange up_to =
        TextOffsetRange::CreateRange(TextOffsetRange::Make(0, Clamp32(start)), root);
    if (up_to.start.IsNull()) return;
    // Never split a character: back to the grapheme boundary at or before the start.
    start -= DistanceToLeftGraphemeBoundary(up_to.end);
    start = std::max<int64_t>(start, 0);
    if (!SelectOffsets(start, selection_start)) return;
    DeleteSelection();
    selection_end -= selection_start - start;
    selection_start = start;
    UpdateLayout();
  }

  if (after > 0) {
    PositionRange up_to = TextOffsetRange::CreateRange(
        TextOffsetRange::Make(0, Clamp32(selection_end + after)), root);
    if (up_to.start.IsNull()) return;
    const TextOffsetRange clamped = TextOffsetRange::Create(root, up_to);
    if (clamped.IsNotFound()) return;
    const int64_t end =
        static_cast<int64_t>(clamped.end) + DistanceToRightGraphemeBoundary(up_to.end);
    if (!SelectOffsets(selection_end, end)) return;
    DeleteSelection();
  }

  (void)SelectOffsets(selection_start, selection_end);
}

void CompositionController::DeleteSurroundingTextInCodePoints(int32_t before, int32_t after) {
  if (!CanEdit()) return;
  const TextOffsetRange offsets = SelectionOffsetsInRoot();
  if (offsets.IsNotFound()) return;
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  Element* root = owner != nullptr ? owner->EditableRootOrDocumentElement() : nullptr;
  if (root == nullptr) return;
  const RefString text = TextOfRoot(root, RangeTextWalkerFlags::kObjectReplacement);
  if (text.Is8Bit()) {
    DeleteSurroundingText(before, after);
    return;
  }
  if (offsets.start > text.Length() || offsets.end > text.Length()) return;
  const int32_t before_units =
      before <= 0 ? 0
                  : CodeUnitsForCodePointsBefore(text, before, static_cast<int64_t>(offsets.start));
  if (before_units < 0) return;
  const int32_t after_units =
      CodeUnitsForCodePointsAfter(ToU16(text), after, static_cast<int32_t>(offsets.end));
  if (after_units < 0) return;
  DeleteSurroundingText(before_units, after_units);
}

Element* RootEditableElementOfSelection(SelectionOwner* owner) {
  if (owner == nullptr) return nullptr;
  const Position& base = owner->endpoints().base;
  if (base.AnchorNode() == nullptr) return nullptr;
  if (Element* root = EditingRootOfPosition(base)) return root;
  return EditingRootOfPosition(owner->DisplaySelectionAfterUpdate().start());
}

int32_t CompositionController::InputFieldKind() {
  SelectionOwner* owner = frame_ != nullptr ? SelectionOwner::Of(*frame_) : nullptr;
  if (owner == nullptr || owner->document() == nullptr) return 0;
  if (RootEditableElementOfSelection(owner) == nullptr) return 0;
  Document* doc = document();
  Element* focused = FocusedElement();
  if (doc == nullptr || focused == nullptr) return 0;

  if (IsInputElement(focused)) {
    auto* input = static_cast<InputElement*>(focused);
    if (input->IsDisabledOrReadOnly()) return 0;
    const InternedString type = input->FormControlType();
    static const struct {
      const char* keyword;
      int32_t kind;
    } kKinds[] = {{"password", 2}, {"search", 3}, {"email", 4}, {"number", 5},
                  {"tel", 6},      {"url", 7},    {"text", 1}};
    for (const auto& entry : kKinds) {
      if (type.string().EqualsCString(entry.keyword)) return entry.kind;
    }
    return 0;
  }
  if (IsFormControlTagAElement(focused)) {
    // Note: until the multi-line text control is built its element is no form control, and the
    // selection never lies inside it (its editor does not exist).
    if (IsFormControlElement(focused) &&
        static_cast<FormControlElement*>(focused)->IsDisabledOrReadOnly()) {
      return 0;
    }
    return 14;
  }
  // FIXME: an element answering the date-time-field query gives 16 once such fields exist.
  doc->RunStyleUpdate();
  return focused->IsEditableByStyle() ? 15 : 0;
}

int32_t CompositionController::InputFieldFlags() {
  Element* focused = FocusedElement();
  if (focused == nullptr) return 0;
  int32_t flags = 0;
  const RefString first = focused->GetStoredAttribute(HintAttribute(0));
  if (first.EqualsCString(kOnKeyword)) flags |= InputFieldFlagBits::kAutocompleteOn;
  if (first.EqualsCString(kOffKeyword)) flags |= InputFieldFlagBits::kAutocompleteOff;
  const RefString second = focused->GetStoredAttribute(HintAttribute(1));
  if (second.EqualsCString(kOnKeyword)) flags |= InputFieldFlagBits::kAutocorrectOn;
  if (second.EqualsCString(kOffKeyword)) flags |= InputFieldFlagBits::kAutocorrectOff;
  const int32_t spellcheck = focused->SpellingAttributeMode();
  if (spellcheck == 0) flags |= InputFieldFlagBits::kSpellcheckOn;
  if (spellcheck == 1) flags |= InputFieldFlagBits::kSpellcheckOff;
  if (focused->IsTextControl()) {
    static const InternedString* const kNone = new InternedString("none");
    static const InternedString* const kCharacters = new InternedString("characters");
    static const InternedString* const kWords = new InternedString("words");
    static const InternedString* const kSentences = new InternedString("sentences");
    const InternedString& value = static_cast<TextControlElement*>(focused)->Autocapitalize();
    if (value == *kNone) flags |= InputFieldFlagBits::kAutocapitalizeNone;
    if (value == *kCharacters) flags |= InputFieldFlagBits::kAutocapitalizeCharacters;
    if (value == *kWords) flags |= InputFieldFlagBits::kAutocapitalizeWords;
    if (value == *kSentences) flags |= InputFieldFlagBits::kAutocapitalizeSentences;
  }
  return flags;
}

RefString InputModeAttributeOf(Element* element) {
  if (element == nullptr) return RefString();
  bool takes_it = false;
  if (IsInputElement(element)) {
    // FIXME: the input type's own answer once input types say which take an input mode; the
    // text-entry ones do meanwhile.
    takes_it = element->IsTextControl();
  } else if (IsFormControlTagAElement(element)) {
    takes_it = true;
  } else if (Document* doc = element->document()) {
    doc->RunStyleUpdate();
    takes_it = element->IsEditableByStyle();
  }
  if (!takes_it) return RefString();
  static QualifiedName* const kInputMode = AttributeName("inputmode");
  const RefString value = element->GetStoredAttribute(kInputMode);
  if (value.IsNull()) return value;
  std::u16string lowered = ToU16(value);
  for (char16_t& unit : lowered) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
  return MakeRefString16(lowered.data(), static_cast<uint32_t>(lowered.size()));
}

int32_t CompositionController::InputModeOfFocusedElement() {
  const RefString mode = InputModeAttributeOf(FocusedElement());
  if (mode.IsEmpty()) return 0;
  static const char* const kModes[] = {"verbatim",         "latin", "latin-name", "latin-prose",
                                       "full-width-latin", "kana",  "kana-name",  "katakana",
                                       "numeric",          "tel",   "email",      "url"};
  for (size_t i = 0; i < std::size(kModes); ++i) {
    if (mode.EqualsCString(kModes[i])) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

InputFieldState CompositionController::GetInputFieldState() {
  InputFieldState state;
  SelectionOwner* owner = frame_ != nullptr ? SelectionOwner::Of(*frame_) : nullptr;
  if (document() == nullptr || owner == nullptr || owner->document() == nullptr) return state;
  Element* root = RootEditableElementOfSelection(owner);
  if (root == nullptr) return state;
  state.input_mode = InputModeOfFocusedElement();
  state.type = InputFieldKind();
  state.flags = InputFieldFlags();
  if (state.type == 0 || !CanEdit()) return state;

  UpdateLayout();
  Document* doc = document();
  if (doc == nullptr) return state;
  LifecycleTransitionLock lock(*doc);
  state.value = ToU16(TextOfRoot(
      root, RangeTextWalkerFlags::kObjectReplacement | RangeTextWalkerFlags::kNoBreakSpaceAsSpace));
  if (state.value.empty()) return state;
  auto to_offset = [](uint64_t offset) {
    return static_cast<int32_t>(std::min<uint64_t>(offset, INT32_MAX));
  };
  const TextOffsetRange selection =
      TextOffsetRange::Create(root, owner->DisplaySelectionWithoutUpdate().FirstRange());
  if (!selection.IsNotFound()) {
    state.selection_start = to_offset(selection.start);
    state.selection_end = to_offset(selection.end);
  }
  const TextOffsetRange composition = TextOffsetRange::Create(root, CompositionRange());
  if (!composition.IsNotFound()) {
    state.composition_start = to_offset(composition.start);
    state.composition_end = to_offset(composition.end);
  }
  return state;
}

}  // namespace engine
