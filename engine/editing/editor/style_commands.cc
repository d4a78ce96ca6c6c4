#include "engine/editing/editor/style_commands.h"

#include <string>

#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/editor/command_availability.h"
#include "engine/editing/editor/editing_command_table.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/editing/style/style_equivalents.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/events/input_event.h"
#include "engine/html/html_editing_hooks.h"

namespace engine {
namespace {

// The texts of the fixed values.
constexpr char kNormalText[] = "normal";
constexpr char kBoldText[] = "bold";
constexpr char kItalicText[] = "italic";
constexpr char kBaselineText[] = "baseline";
constexpr char kSubscriptText[] = "sub";
constexpr char kSuperscriptText[] = "super";
constexpr char kNoDecorationText[] = "none";
constexpr char kUnderlineText[] = "underline";
constexpr char kLineThroughText[] = "line-through";
// The four alignments, in the order of their commands' input types.
constexpr char kJustifyText[] = "justify";
constexpr char kCenterText[] = "center";
constexpr char kRightText[] = "right";
constexpr char kLeftText[] = "left";

RefString TextOf(const char* text) {
  RefString result;
  MakeRefString(&result, text);
  return result;
}

void UpdateStyleAndLayout(InProcessFrame& frame) {
  if (Document* document = frame.document()) {
    document->RunStyleUpdateForPendingSheets();
    document->RunStyleAndLayoutUpdate();
  }
}

// The current selection after the updates; none without an owner.
DisplaySelection CurrentSelection(InProcessFrame& frame) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr || owner->document() == nullptr) return DisplaySelection();
  return owner->DisplaySelectionAfterUpdate();
}

bool SelectionStartHasStyle(InProcessFrame& frame, int32_t property, const char* text) {
  FrameEditor* editor = FrameEditor::Of(frame);
  return editor != nullptr && editor->SelectionStartCarriesStyle(property, TextOf(text));
}

// The style at the selection's start, after the updates; null without one or without a set.
EditStyle* SelectionStartStyle(InProcessFrame& frame, bool with_background) {
  const DisplaySelection selection = CurrentSelection(frame);
  EditStyle* style = EditStyle::FromSelectionStart(selection, with_background, nullptr);
  return style != nullptr && style->properties() != nullptr ? style : nullptr;
}

RefString StartPropertyText(InProcessFrame& frame, int32_t property, bool with_background) {
  EditStyle* style = SelectionStartStyle(frame, with_background);
  if (style == nullptr) return RefString();
  return style->properties()->GetPropertyText(property);
}

// A new set (standard mode) with `property` parsed from `text` (nothing for an empty text).
MutablePropertySet* SetOfProperty(int32_t property, const RefString& text) {
  MutablePropertySet* set = MutablePropertySet::Create(1);
  if (!text.IsNull() && !text.IsEmpty()) {
    (void)set->ParseAndSetProperty(property, text, false, nullptr);
  }
  return set;
}

bool ApplyParagraphAlignment(InProcessFrame& frame, uint32_t source, int32_t input_kind,
                             const char* alignment) {
  if (source != kCommandOriginUser && source != kCommandOriginScript) return false;
  MutablePropertySet* set = SetOfProperty(kPropertyTextAlign, TextOf(alignment));
  FrameEditor* editor = FrameEditor::Of(frame);
  if (editor == nullptr) return true;
  if (source == kCommandOriginScript ||
      (set->size() != 0 && SelectionStartIsRichlyEditable(CurrentSelection(frame)))) {
    editor->StyleParagraphs(set, input_kind);
  }
  return true;
}

bool ApplyDirection(InProcessFrame& frame, uint32_t source, int32_t bidi_keyword,
                    int32_t direction_keyword) {
  if (source != kCommandOriginUser && source != kCommandOriginScript) return false;
  MutablePropertySet* set = MutablePropertySet::Create(1);
  (void)set->SetIdentifierValue(kPropertyUnicodeBidi, bidi_keyword, false);
  if (direction_keyword != 0)
    (void)set->SetIdentifierValue(kPropertyDirection, direction_keyword, false);
  if (FrameEditor* editor = FrameEditor::Of(frame))
    editor->ApplyStyle(set, kInputTypeFormatSetBlockTextDirection);
  return true;
}

bool IsStyledElement(const Node* node) {
  if (!node->IsElementNode()) return false;
  const Element* element = static_cast<const Element*>(node);
  return element->IsHtmlElement() || element->namespaceURI() == GetDomNames().svg_namespace;
}

int32_t ComputedKeyword(Node* node, int32_t property) {
  ComputedStyleDeclaration* declaration = ComputedDeclarationOfNode(node);
  if (declaration == nullptr) return 0;
  const StyleValue* value = declaration->GetPropertyValue(property);
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return static_cast<const IdentifierStyleValue*>(value)->keyword();
}

// The embeddings that make a range's direction no single answer.
bool IsEmbeddingThatHidesDirection(int32_t keyword) {
  return keyword == kKeywordBidiOverride || keyword == kKeywordEmbed ||
         (keyword >= kKeywordIsolate && keyword <= kKeywordIsolate + 5);
}

}  // namespace

int32_t EditingBehaviorKindOf(InProcessFrame& frame) {
  Document* document = frame.document();
  if (document == nullptr || frame.page() == nullptr) return 0;
  // FIXME: the page settings hold no editing behaviour kind yet; the engine-wide answer the
  // text controls and pointer selection read stands for it.
  return editing_hooks::EditingBehaviorOf(*document);
}

bool ApplyStyleForSource(InProcessFrame& frame, uint32_t source, int32_t input_kind,
                         const PropertySet* set) {
  FrameEditor* editor = FrameEditor::Of(frame);
  switch (source) {
    case kCommandOriginScript:
      if (editor != nullptr) editor->ApplyStyle(set, input_kind);
      return true;
    case kCommandOriginUser:
      if (editor != nullptr && set != nullptr && set->size() != 0 &&
          SelectionStartIsRichlyEditable(CurrentSelection(frame))) {
        editor->ApplyStyle(set, input_kind);
      }
      return true;
    default:
      return false;
  }
}

bool ApplyPropertyValueForSource(InProcessFrame& frame, uint32_t source, int32_t property,
                                 const RefString& value) {
  return ApplyStyleForSource(frame, source, kInputTypeNone, SetOfProperty(property, value));
}

bool ToggleStyleForSource(InProcessFrame& frame, uint32_t source, int32_t input_kind,
                          int32_t property, const char* off, const char* on) {
  return ToggleStyleForBehaviorKind(frame, source, input_kind, property, off, on,
                                    EditingBehaviorKindOf(frame));
}

bool ToggleStyleForBehaviorKind(InProcessFrame& frame, uint32_t source, int32_t input_kind,
                                int32_t property, const char* off, const char* on,
                                int32_t behavior_kind) {
  // 1. Whether the style is on: the whole selection's under a nonzero kind, else its start's.
  bool is_on = false;
  if (frame.page() != nullptr && behavior_kind != 0) {
    EditStyle* wanted = EditStyle::FromProperty(property, TextOf(on));
    is_on = wanted->TriStateOfSelection(CurrentSelection(frame)) == kCommandStateTrue;
  } else {
    is_on = SelectionStartHasStyle(frame, property, on);
  }
  // 2. The other value (the vertical alignments set the style's flag).
  EditStyle* style = EditStyle::FromProperty(property, TextOf(is_on ? off : on));
  // 3.
  return ApplyStyleForSource(frame, source, input_kind, style->properties());
}

bool ToggleTextDecorationForSource(InProcessFrame& frame, uint32_t source, int32_t input_kind,
                                   int32_t keyword) {
  // 1.
  UpdateStyleAndLayout(frame);
  EditStyle* start = SelectionStartStyle(frame, false);
  if (start == nullptr) return false;
  const StyleValue* current =
      start->properties()->GetPropertyValue(kPropertyWebkitTextDecorationsInEffect);
  const char* toggled = keyword == kKeywordUnderline ? kUnderlineText : kLineThroughText;
  // 2. Note: a single decoration other than the toggled one is kept beside it, not turned off.
  RefString new_text = TextOf(kNoDecorationText);
  if (current == nullptr || !current->IsA(StyleValueClass::kList)) {
    const int32_t shown = current != nullptr && current->IsA(StyleValueClass::kIdentifier)
                              ? static_cast<const IdentifierStyleValue*>(current)->keyword()
                              : kKeywordNone;
    if (shown == kKeywordNone) {
      new_text = TextOf(toggled);
    } else if (shown != keyword) {
      new_text = TextOf((RefStringToUtf8(current->ToText()) + " " + toggled).c_str());
    }
  } else {
    StyleValueList* list = static_cast<const StyleValueList*>(current)->Copy();
    const StyleValue* value = StyleValuePool::Instance().GetIdentifierStyleValue(keyword);
    if (!list->RemoveAll(*value)) list->Append(value);
    if (list->size() != 0) new_text = list->ToText();
  }
  // 3.
  return ApplyStyleForSource(frame, source, input_kind,
                             SetOfProperty(kPropertyWebkitTextDecorationsInEffect, new_text));
}

int32_t StyleStateForSelection(InProcessFrame& frame, int32_t property, const char* text) {
  return StyleStateForBehaviorKind(frame, property, text, EditingBehaviorKindOf(frame));
}

int32_t StyleStateForBehaviorKind(InProcessFrame& frame, int32_t property, const char* text,
                                  int32_t behavior_kind) {
  // 1.
  UpdateStyleAndLayout(frame);
  // 2. The whole selection: false, true or mixed.
  if (behavior_kind != 0) {
    EditStyle* wanted = EditStyle::FromProperty(property, TextOf(text));
    return wanted->TriStateOfSelection(CurrentSelection(frame));
  }
  // 3. The start only: never mixed.
  return SelectionStartHasStyle(frame, property, text) ? kCommandStateTrue : kCommandStateFalse;
}

int32_t SelectionTextDirection(const DisplaySelection& selection, const EditStyle* typing_style,
                               bool* not_decisive) {
  // 1.
  *not_decisive = true;
  if (selection.IsNone()) return kSelectionDirectionNatural;
  // 2.
  Node* node =
      ForwardEquivalentPosition(selection.start(), BoundaryCrossing::StopAfter).AnchorNode();
  if (node == nullptr) return kSelectionDirectionNatural;
  // 3. A range holding an embedding or override has no one direction.
  Node* end_node = nullptr;
  if (selection.IsRange()) {
    end_node =
        BackwardEquivalentPosition(selection.end(), BoundaryCrossing::StopAfter).AnchorNode();
    const PositionRange range = selection.FirstRange();
    Node* past_last = range.end.RangePastLastNode();
    for (Node* at = range.start.RangeFirstNode(); at != nullptr && at != past_last;
         at = TreeTraversal::Next(at)) {
      if (!IsStyledElement(at)) continue;
      if (IsEmbeddingThatHidesDirection(ComputedKeyword(at, kPropertyUnicodeBidi))) {
        return kSelectionDirectionNatural;
      }
    }
  }
  // 4. A caret's typing style may say.
  if (selection.IsCaret()) {
    int32_t direction = 0;
    if (typing_style != nullptr && typing_style->TextDirection(&direction)) {
      *not_decisive = false;
      return direction;
    }
    node = selection.DisplayStart().position().AnchorNode();
    if (node == nullptr) return kSelectionDirectionNatural;
  }
  // 5. The embeddings from the node up to its block.
  Element* block = EnclosingBlock(node, BoundaryCrossing::Never);
  int32_t result = kSelectionDirectionNatural;
  for (Node* at = node; at != nullptr && at != block && !at->IsShadowRoot(); at = DomParentOf(at)) {
    if (!IsStyledElement(at)) continue;
    const int32_t bidi = ComputedKeyword(at, kPropertyUnicodeBidi);
    if (bidi == 0 || bidi == kKeywordNormal) continue;
    if (bidi == kKeywordBidiOverride) return kSelectionDirectionNatural;
    const int32_t direction = ComputedKeyword(at, kPropertyDirection);
    if (direction != kKeywordLtr && direction != kKeywordRtl) continue;
    if (result != kSelectionDirectionNatural) return kSelectionDirectionNatural;
    if (selection.IsRange() && end_node != nullptr &&
        !at->IsShadowIncludingInclusiveAncestorOf(end_node)) {
      return kSelectionDirectionNatural;
    }
    result =
        direction == kKeywordLtr ? kSelectionDirectionLeftToRight : kSelectionDirectionRightToLeft;
  }
  // 6.
  *not_decisive = false;
  return result;
}

int32_t WritingDirectionState(InProcessFrame& frame, int32_t direction) {
  UpdateStyleAndLayout(frame);
  FrameEditor* editor = FrameEditor::Of(frame);
  bool not_decisive = true;
  const int32_t found = SelectionTextDirection(
      CurrentSelection(frame), editor != nullptr ? editor->typing_style() : nullptr, &not_decisive);
  return found == direction && !not_decisive ? kCommandStateTrue : kCommandStateFalse;
}

// --- Executors

bool ExecuteBackColor(InProcessFrame& frame, Event*, uint32_t source, const RefString& value) {
  return ApplyPropertyValueForSource(frame, source, kPropertyBackgroundColor, value);
}

bool ExecuteFontName(InProcessFrame& frame, Event*, uint32_t source, const RefString& value) {
  return ApplyPropertyValueForSource(frame, source, kPropertyFontFamily, value);
}

bool ExecuteFontSizeDelta(InProcessFrame& frame, Event*, uint32_t source, const RefString& value) {
  return ApplyPropertyValueForSource(frame, source, kPropertyWebkitFontSizeDelta, value);
}

bool ExecuteForeColor(InProcessFrame& frame, Event*, uint32_t source, const RefString& value) {
  return ApplyPropertyValueForSource(frame, source, kPropertyColor, value);
}

bool ExecuteFontSize(InProcessFrame& frame, Event*, uint32_t source, const RefString& value) {
  const int32_t keyword = LegacyFontSizeKeyword(value);
  if (keyword == 0) return false;
  MutablePropertySet* set = MutablePropertySet::Create(1);
  (void)set->SetIdentifierValue(kPropertyFontSize, keyword, false);
  return ApplyStyleForSource(frame, source, kInputTypeNone, set);
}

bool ExecuteUnscript(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ApplyPropertyValueForSource(frame, source, kPropertyVerticalAlign, TextOf(kBaselineText));
}

bool ExecuteToggleBold(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ToggleStyleForSource(frame, source, kInputTypeFormatBold, kPropertyFontWeight, kNormalText,
                              kBoldText);
}

bool ExecuteToggleItalic(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ToggleStyleForSource(frame, source, kInputTypeFormatItalic, kPropertyFontStyle,
                              kNormalText, kItalicText);
}

bool ExecuteToggleSubscript(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ToggleStyleForSource(frame, source, kInputTypeFormatSubscript, kPropertyVerticalAlign,
                              kBaselineText, kSubscriptText);
}

bool ExecuteToggleSuperscript(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ToggleStyleForSource(frame, source, kInputTypeFormatSuperscript, kPropertyVerticalAlign,
                              kBaselineText, kSuperscriptText);
}

bool ExecuteToggleUnderline(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ToggleTextDecorationForSource(frame, source, kInputTypeFormatUnderline, kKeywordUnderline);
}

bool ExecuteToggleStrikethrough(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ToggleTextDecorationForSource(frame, source, kInputTypeFormatStrikeThrough,
                                       kKeywordLineThrough);
}

bool ExecuteJustifyFull(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ApplyParagraphAlignment(frame, source, kInputTypeFormatJustifyFull, kJustifyText);
}

bool ExecuteJustifyCenter(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ApplyParagraphAlignment(frame, source, kInputTypeFormatJustifyCenter, kCenterText);
}

bool ExecuteJustifyLeft(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ApplyParagraphAlignment(frame, source, kInputTypeFormatJustifyLeft, kLeftText);
}

bool ExecuteJustifyRight(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ApplyParagraphAlignment(frame, source, kInputTypeFormatJustifyRight, kRightText);
}

bool ExecuteDirectionLeftToRight(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ApplyDirection(frame, source, kKeywordIsolate, kKeywordLtr);
}

bool ExecuteDirectionNatural(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ApplyDirection(frame, source, kKeywordNormal, 0);
}

bool ExecuteDirectionRightToLeft(InProcessFrame& frame, Event*, uint32_t source, const RefString&) {
  return ApplyDirection(frame, source, kKeywordIsolate, kKeywordRtl);
}

// --- States

int32_t StateBold(InProcessFrame& frame, Event*) {
  return StyleStateForSelection(frame, kPropertyFontWeight, kBoldText);
}

int32_t StateItalic(InProcessFrame& frame, Event*) {
  return StyleStateForSelection(frame, kPropertyFontStyle, kItalicText);
}

int32_t StateUnderline(InProcessFrame& frame, Event*) {
  return StyleStateForSelection(frame, kPropertyWebkitTextDecorationsInEffect, kUnderlineText);
}

int32_t StateStrikethrough(InProcessFrame& frame, Event*) {
  return StyleStateForSelection(frame, kPropertyWebkitTextDecorationsInEffect, kLineThroughText);
}

int32_t StateSubscript(InProcessFrame& frame, Event*) {
  return StyleStateForSelection(frame, kPropertyVerticalAlign, kSubscriptText);
}

int32_t StateSuperscript(InProcessFrame& frame, Event*) {
  return StyleStateForSelection(frame, kPropertyVerticalAlign, kSuperscriptText);
}

int32_t StateJustifyFull(InProcessFrame& frame, Event*) {
  return StyleStateForSelection(frame, kPropertyTextAlign, kJustifyText);
}

int32_t StateJustifyCenter(InProcessFrame& frame, Event*) {
  return StyleStateForSelection(frame, kPropertyTextAlign, kCenterText);
}

int32_t StateJustifyLeft(InProcessFrame& frame, Event*) {
  return StyleStateForSelection(frame, kPropertyTextAlign, kLeftText);
}

int32_t StateJustifyRight(InProcessFrame& frame, Event*) {
  return StyleStateForSelection(frame, kPropertyTextAlign, kRightText);
}

int32_t StateDirectionLeftToRight(InProcessFrame& frame, Event*) {
  return WritingDirectionState(frame, kSelectionDirectionLeftToRight);
}

int32_t StateDirectionNatural(InProcessFrame& frame, Event*) {
  return WritingDirectionState(frame, kSelectionDirectionNatural);
}

int32_t StateDirectionRightToLeft(InProcessFrame& frame, Event*) {
  return WritingDirectionState(frame, kSelectionDirectionRightToLeft);
}

// --- Values

RefString ValueBackColor(const EditingCommandRecord&, InProcessFrame& frame, Event*) {
  return StartPropertyText(frame, kPropertyBackgroundColor, true);
}

RefString ValueFontName(const EditingCommandRecord&, InProcessFrame& frame, Event*) {
  return StartPropertyText(frame, kPropertyFontFamily, false);
}

RefString ValueFontSizeDelta(const EditingCommandRecord&, InProcessFrame& frame, Event*) {
  return StartPropertyText(frame, kPropertyWebkitFontSizeDelta, false);
}

RefString ValueForeColor(const EditingCommandRecord&, InProcessFrame& frame, Event*) {
  return StartPropertyText(frame, kPropertyColor, false);
}

RefString ValueFontSize(const EditingCommandRecord&, InProcessFrame& frame, Event*) {
  EditStyle* style = SelectionStartStyle(frame, false);
  if (style == nullptr) return RefString();
  return TextOf(std::to_string(style->LegacyFontSize(frame.document())).c_str());
}

}  // namespace engine
