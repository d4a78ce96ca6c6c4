// The typing insertion edits (see typing_insert_edit.h).

#include "engine/editing/edits/typing_insert_edit.h"

#include <algorithm>
#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/editing_elements.h"
#include "engine/editing/edits/line_breaks_at_positions.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/character_walker.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/grapheme_state_machines.h"
#include "engine/editing/iterators/position_stepping.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/events/input_event.h"

namespace engine {
namespace {

bool IsLeadSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::u16string ToU16(const RefString& text) {
  std::u16string out;
  out.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(text[i]);
  return out;
}

RefString FromU16(std::u16string_view text) {
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

bool IsTabString(const RefString& text) { return text.Length() == 1 && text[0] == u'\t'; }

bool IsAllWhitespace(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    const char16_t c = text[i];
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && c != 0x00A0) return false;
  }
  return true;
}

bool HasSpaceTabOrNewline(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    const char16_t c = text[i];
    if (c == u'\t' || c == u' ' || c == u'\n') return true;
  }
  return false;
}

Position MostForward(const Position& position) {
  return ForwardEquivalentPosition(position, BoundaryCrossing::StopAfter);
}
Position MostBackward(const Position& position) {
  return BackwardEquivalentPosition(position, BoundaryCrossing::StopAfter);
}
DisplayPosition Shown(const Position& position, Affinity affinity = Affinity::kDownstream) {
  return MakeDisplayPosition({position, affinity});
}

FrameEditorLink* EditorLinkOf(Document* document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
  return owner != nullptr ? &owner->editor() : nullptr;
}

// The text a position's cluster arithmetic runs on: the data of the text node it is in.
std::u16string_view DataOf(const engine::Text* text, std::u16string* storage) {
  *storage = ToU16(text->data());
  return *storage;
}

// Code units from the start of the grapheme cluster around `offset` of `text` back to it; 0 at
// a cluster boundary.
int32_t UnitsIntoCluster(std::u16string_view text, int32_t offset) {
  const int32_t length = static_cast<int32_t>(text.size());
  if (offset <= 0 || offset >= length) return 0;
  const int32_t cluster_start = GraphemeBoundaryBefore(text, GraphemeBoundaryAfter(text, offset));
  return cluster_start < offset ? offset - cluster_start : 0;
}

// Code units from `offset` of `text` on to the end of the grapheme cluster around it; 0 at a
// cluster boundary.
int32_t UnitsToClusterEnd(std::u16string_view text, int32_t offset) {
  const int32_t length = static_cast<int32_t>(text.size());
  if (offset <= 0 || offset >= length) return 0;
  const int32_t cluster_end = GraphemeBoundaryAfter(text, GraphemeBoundaryBefore(text, offset));
  return cluster_end > offset ? cluster_end - offset : 0;
}

// The place `count` characters into the text of the range from `start` to the end of its
// container; null when the text is shorter.
Position PositionAfterCharacters(const Position& start, int32_t count) {
  Node* container = start.ContainerNode();
  if (container == nullptr) return Position();
  const PositionRange range = PositionRange::Make(start, Position::LastInNode(container));
  const PositionRange at = CharacterSubrangeOfRange(range, count, 0);
  return at.start;
}

}  // namespace

// --- Creation

TypingInsertEdit::TypingInsertEdit(Document* document, const RefString& text,
                                   bool select_inserted_text, int32_t rebalance_mode)
    : CompoundEdit(document),
      text_(text),
      select_inserted_text_(select_inserted_text),
      rebalance_mode_(rebalance_mode) {}

TypingInsertEdit* TypingInsertEdit::Create(Document* document, const RefString& text,
                                           bool select_inserted_text, int32_t rebalance_mode) {
  return MakeGarbageCollected<TypingInsertEdit>(document, text, select_inserted_text,
                                                rebalance_mode);
}

IncrementalTypingEdit* IncrementalTypingEdit::Create(Document* document, const RefString& text,
                                                     bool select_inserted_text,
                                                     int32_t rebalance_mode) {
  return MakeGarbageCollected<IncrementalTypingEdit>(document, text, select_inserted_text,
                                                     rebalance_mode);
}

TypingInsertEdit* InsertTextEdit::Create(Document* document, const RefString& text,
                                         bool select_inserted_text, int32_t rebalance_mode) {
  return TypingInsertEdit::Create(document, text, select_inserted_text, rebalance_mode);
}

EditInputType TypingInsertEdit::InputKind() const { return kInputTypeInsertText; }

// --- Selections

void TypingInsertEdit::SetEndingSelectionBetween(const Position& base, const Position& extent) {
  SelectionEndpoints endpoints;
  endpoints.base = base;
  endpoints.extent = extent;
  endpoints.directional = ending_selection().directional() ? 1 : 0;
  SetEndingSelectionFromEndpoints(endpoints);
}

void TypingInsertEdit::CollapseToEnd() {
  const DisplaySelection selection = ending_selection();
  if (selection.IsNone()) return;
  SelectionEndpoints endpoints;
  endpoints.base = endpoints.extent = selection.end();
  endpoints.affinity = selection.affinity();
  endpoints.directional = selection.directional() ? 1 : 0;
  SetEndingSelectionFromEndpoints(endpoints);
}

void TypingInsertEdit::SelectInsertedText(const Position& start, const Position& end) {
  SetEndingSelectionBetween(start, end);
}

// --- Perform

void TypingInsertEdit::Perform(EditAbortFlag* abort) {
  const DisplaySelection selection = ending_selection();
  if (selection.IsNone()) return;
  for (Node* node : {selection.start().AnchorNode(), selection.end().AnchorNode()}) {
    if (node != nullptr && !node->IsConnected()) return;
  }
  FrameEditorLink* editor = EditorLinkOf(document());

  if (selection.IsRange()) {
    if (ReplaceInPlace()) return;
    StyleAndLayoutUpdate();
    const DisplayPosition end = Shown(selection.end(), Affinity::kUpstream);
    const bool end_at_block_start = !end.IsNull() && IsBlockStart(end);
    DeleteSelection(abort, false, true, false, false);
    if (*abort != 0 || ending_selection().IsNone()) return;
    // Text typed over a range that ended at a block's start does not take that block's look.
    EditStyle* typing_style = editor != nullptr ? editor->TypingStyle() : nullptr;
    if (end_at_block_start && typing_style != nullptr) typing_style->RemoveBlockProperties();
  } else if (editor != nullptr && editor->IsOverwriteMode() && OverwriteText()) {
    return;
  }

  StyleAndLayoutUpdate();
  Position start = ending_selection().start();

  // The line break that holds an otherwise empty paragraph open goes once text arrives.
  Position placeholder;
  const Position forward = MostForward(start);
  const DisplayPosition shown_start = Shown(start);
  if (HasLineBreakAtPosition(forward) && !shown_start.IsNull() && IsBlockEnd(shown_start) &&
      IsParagraphStart(shown_start, BoundaryCrossing::Never)) {
    placeholder = forward;
  }

  // Collapsed white space before the caret would swallow or hide what is typed next to it.
  const Position upstream = MostBackward(start);
  Node* upstream_container = upstream.ContainerNode();
  const Position before_container =
      upstream_container != nullptr ? Position::BeforeNodeInParent(upstream_container) : Position();
  DeleteUnrenderedTextBetween(upstream, MostForward(upstream));
  StyleAndLayoutUpdate();
  Node* upstream_node = upstream.AnchorNode();
  start = upstream_node == nullptr || !upstream_node->IsConnected() ? before_container : upstream;
  if (!IsCaretCandidate(start)) start = MostForward(start);
  start = PositionOutsideLinkEdge(start, abort);
  if (*abort != 0) return;

  Position end;
  if (IsTabString(text_) && IsRichlyEditablePosition(start)) {
    end = InsertTabCharacter(start, abort);
    if (*abort != 0 || end.IsNull()) return;
    start = PositionBefore(end, PositionMoveType::kGraphemeCluster);
    if (!placeholder.IsNull()) RemovePlaceholderAt(placeholder);
  } else {
    start = TextPositionForInsert(start, abort);
    if (*abort != 0 || start.IsNull()) return;
    if (!placeholder.IsNull()) RemovePlaceholderAt(placeholder);
    Node* container = start.ContainerNode();
    if (container == nullptr || !container->IsTextNode() || !container->IsConnected()) return;
    engine::Text* text_node = static_cast<engine::Text*>(container);
    const int32_t offset = start.OffsetInContainer();
    InsertText(text_node, offset, text_);
    start = Position::Make(text_node, offset);
    end = Position::Make(text_node, offset + static_cast<int32_t>(text_.Length()));
    if (rebalance_mode_ == 0) {
      EvenOutSpacesAt(end);
      if (!IsAllWhitespace(text_)) EvenOutSpacesAt(start);
    } else if (CanEvenOutAt(start) && CanEvenOutAt(end)) {
      EvenOutTextRun(text_node, offset, offset + static_cast<int32_t>(text_.Length()));
    }
  }

  SelectInsertedText(start, end);

  // The typing style, less what the text shows already, goes onto the inserted text.
  if (EditStyle* typing_style = editor != nullptr ? editor->TypingStyle() : nullptr) {
    StyleAndLayoutUpdate();
    EditStyle* style = typing_style->Copy();
    style->PrepareForPosition(Shown(end), 0);
    if (!style->IsEmpty() && !ending_selection().IsNone()) {
      ApplyStyle(style, abort);
      if (*abort != 0) return;
    }
  }

  if (!select_inserted_text_) CollapseToEnd();
}

bool TypingInsertEdit::ReplaceInPlace() {
  const DisplaySelection selection = ending_selection();
  if (!selection.IsRange() || HasSpaceTabOrNewline(text_)) return false;
  const Position end = ReplaceSelectedText(text_);
  if (end.IsNull()) return false;
  SetEndingSelectionBetween(selection.start(), end);
  if (!select_inserted_text_) CollapseToEnd();
  return true;
}

bool TypingInsertEdit::OverwriteText() {
  const Position start = ending_selection().start();
  Node* anchor = start.AnchorNode();
  if (anchor == nullptr || start.Kind() != AnchorKind::Offset || !anchor->IsTextNode()) {
    return false;
  }
  engine::Text* text = static_cast<engine::Text*>(anchor);
  const int32_t offset = start.OffsetInContainer();
  const int32_t count =
      std::min(static_cast<int32_t>(text->length()) - offset, static_cast<int32_t>(text_.Length()));
  if (count <= 0) return false;
  ReplaceText(text, offset, count, text_);
  SetEndingSelectionBetween(Position::Make(text, offset),
                            Position::Make(text, offset + static_cast<int32_t>(text_.Length())));
  if (select_inserted_text_ || ending_selection().IsNone()) return true;
  CollapseToEnd();
  return true;
}

Position TypingInsertEdit::InsertTabCharacter(const Position& position, EditAbortFlag* abort) {
  StyleAndLayoutUpdate();
  const Position canonical = Shown(position).position();
  if (canonical.IsNull()) return position;
  Node* node = canonical.ContainerNode();
  const int32_t offset = canonical.OffsetInContainer();
  if (node == nullptr) return position;
  if (node->IsTextNode() && IsTabSpanTextNode(node)) {
    InsertText(static_cast<engine::Text*>(node), offset, text_);
    return Position::Make(node, offset + 1);
  }
  Element* span = MakeTabSpan(*document(), nullptr);
  if (node->IsTextNode()) {
    engine::Text* text = static_cast<engine::Text*>(node);
    if (offset < static_cast<int32_t>(text->length())) {
      // The second half stays in `text`: the span goes in front of it.
      if (offset > 0) SplitText(text, offset);
      InsertBefore(span, text, abort);
    } else {
      InsertAfter(span, text, abort);
    }
  } else {
    InsertAtPosition(span, canonical, abort);
  }
  if (*abort != 0) return Position();
  return Position::LastInNode(span);
}

Position TypingInsertEdit::TextPositionForInsert(const Position& position, EditAbortFlag* abort) {
  Node* anchor = position.AnchorNode();
  if (anchor != nullptr && anchor->IsTextNode() && !anchor->IsShadowRoot() &&
      IsTabSpanTextNode(anchor)) {
    engine::Text* text = engine::Text::CreateEditingText(document(), RefString());
    InsertAtPosition(text, PositionOutsideTabRun(position), abort);
    if (*abort != 0) return Position();
    return Position::Make(text, 0);
  }
  Node* container = position.ContainerNode();
  if (container != nullptr && container->IsTextNode()) return position;
  engine::Text* text = engine::Text::CreateEditingText(document(), RefString());
  InsertAtPosition(text, position, abort);
  if (*abort != 0) return Position();
  return Position::Make(text, 0);
}

// --- Incremental typing

void IncrementalTypingEdit::Perform(EditAbortFlag* abort) {
  const DisplaySelection selection = ending_selection();
  if (selection.IsNone()) return;
  StyleAndLayoutUpdate();
  const std::u16string old_text =
      ToU16(PlainTextOfRange(selection.FirstRange(), RangeTextWalkerFlags()));
  const std::u16string new_text = ToU16(Text());
  const int32_t prefix = CommonGraphemePrefix(selection.start(), old_text, new_text);
  const std::u16string_view old_rest = std::u16string_view(old_text).substr(prefix);
  const std::u16string_view new_rest = std::u16string_view(new_text).substr(prefix);

  // The shared end, kept off the inside of a grapheme cluster of the old text.
  int32_t suffix = 0;
  const size_t shorter = std::min(old_rest.size(), new_rest.size());
  while (static_cast<size_t>(suffix) < shorter &&
         old_rest[old_rest.size() - 1 - suffix] == new_rest[new_rest.size() - 1 - suffix]) {
    ++suffix;
  }
  if (suffix > 0) {
    // Note: the place is counted from the selection's start, where the old text begins.
    const Position at =
        PositionAfterCharacters(selection.start(), static_cast<int32_t>(old_text.size()) - suffix);
    Node* container = at.ContainerNode();
    if (at.IsNull()) {
      suffix = 0;
    } else if (container != nullptr && container->IsTextNode()) {
      std::u16string storage;
      const int32_t distance = UnitsToClusterEnd(
          DataOf(static_cast<engine::Text*>(container), &storage), at.OffsetInContainer());
      suffix = distance > suffix ? 0 : suffix - distance;
    }
  }

  set_text(FromU16(new_rest.substr(0, new_rest.size() - suffix)));
  SetEndingSelection(SelectionForCharacterSpan(
      selection, prefix, static_cast<int32_t>(old_text.size()) - suffix - prefix,
      selection.directional()));
  TypingInsertEdit::Perform(abort);
}

int32_t CommonCodePointPrefix(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  // 0 at a code-point boundary, 1 after a lead surrogate, 2 after an unpaired surrogate.
  int state = 0;
  int32_t prefix = 0;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return prefix;
    const char16_t unit = a[i];
    if (state == 0) {
      if (IsTrailSurrogate(unit)) {
        state = 2;
      } else if (IsLeadSurrogate(unit)) {
        state = 1;
      } else {
        prefix = static_cast<int32_t>(i) + 1;
      }
    } else if (state == 1) {
      if (IsTrailSurrogate(unit)) {
        prefix = static_cast<int32_t>(i) + 1;
        state = 0;
      } else {
        state = 2;
      }
    }
  }
  // A shorter string ending on a lead surrogate whose pair the longer one completes shares only
  // what comes before that lead.
  if (state == 1 && a.size() != b.size()) return prefix;
  return static_cast<int32_t>(n);
}

int32_t CommonGraphemePrefix(const Position& position, std::u16string_view old_text,
                             std::u16string_view new_text) {
  const int32_t prefix = CommonCodePointPrefix(old_text, new_text);
  if (prefix == 0) return 0;
  const Position at = PositionAfterCharacters(position, prefix);
  if (at.IsNull()) return 0;
  Node* container = at.ContainerNode();
  if (container == nullptr || !container->IsTextNode()) return prefix;
  std::u16string storage;
  const int32_t back = UnitsIntoCluster(DataOf(static_cast<engine::Text*>(container), &storage),
                                        at.OffsetInContainer());
  return std::max(0, prefix - back);
}

DisplaySelection SelectionForCharacterSpan(const DisplaySelection& selection, int32_t start_offset,
                                           int32_t length, bool directional) {
  const PositionRange range =
      CharacterSubrangeOfRange(selection.FirstRange(), start_offset, std::max(0, length));
  if (range.start.IsNull()) return DisplaySelection();
  SelectionEndpoints endpoints;
  endpoints.base = range.start;
  endpoints.extent = range.end;
  endpoints.directional = directional ? 1 : 0;
  return DisplaySelection::FromEndpoints(endpoints);
}

}  // namespace engine
