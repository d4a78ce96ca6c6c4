#include "engine/editing/edits/block_format_edit.h"

#include <algorithm>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/character_indices.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/collapsed_text.h"
#include "runtime_base/layout/text_style.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The user-modify field of the inherited style word (0 read-only).
constexpr uint32_t kUserModifyShift = 12;

DisplayPosition Downstream(const Position& position) {
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

SelectionEndpoints Endpoints(const Position& base, const Position& extent, bool directional) {
  SelectionEndpoints endpoints;
  endpoints.base = base;
  endpoints.extent = extent;
  endpoints.directional = directional ? 1 : 0;
  return endpoints;
}

// The text node of an offset position, or null.
Text* TextAt(const Position& position) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr || !anchor->IsTextNode() || position.Kind() != AnchorKind::Offset) {
    return nullptr;
  }
  return static_cast<Text*>(anchor);
}

// The computed style of a text's layout node; null for a text not shown.
const ComputedStyle* TextStyleOf(const Text* text) {
  const LayoutNode* box = text != nullptr ? text->GetLayoutNode() : nullptr;
  return box != nullptr ? box->style() : nullptr;
}

uint32_t WhiteSpaceKind(const ComputedStyle& style) {
  return static_cast<uint32_t>(runtime_base::WhiteSpaceOf(style)) & 7u;
}
// pre, pre-wrap and pre-line keep line breaks; pre and pre-wrap keep all white space.
bool KeepsLineBreaks(const ComputedStyle& style) { return (WhiteSpaceKind(style) & 3u) != 0; }
bool KeepsAllWhitespace(const ComputedStyle& style) {
  const uint32_t kind = WhiteSpaceKind(style);
  return kind == 1 || kind == 2;
}
bool IsEditableStyle(const ComputedStyle& style) {
  return ((style.inherited_extra().bits_a >> kUserModifyShift) & 3u) != 0;
}

bool IsLineFeedAt(const Text* text, int32_t offset) {
  return offset >= 0 && static_cast<uint32_t>(offset) < text->length() &&
         text->data()[static_cast<uint32_t>(offset)] == u'\n';
}

// A block for a node without a layout node: one of the two plain block tags.
bool IsUnrenderedBlockTag(const Node* node) {
  static const InternedString& div = PermanentTagName("div");
  static const InternedString& p = PermanentTagName("p");
  return node->GetLayoutNode() == nullptr && IsHtmlElementWithAnyTag(node, {&div, &p});
}

// The nearest editable inclusive ancestor of `node` that is a block, not above `root`.
Node* EnclosingBlockWithin(Node* node, const Node* root) {
  for (Node* current = node; current != nullptr; current = current->parentNode()) {
    if (current->IsEditableByStyle() &&
        (IsEnclosingBlock(current) || IsUnrenderedBlockTag(current))) {
      return current;
    }
    if (current == root || current->IsShadowRoot()) break;
  }
  return nullptr;
}

Node* EnclosingBlockOfPosition(const Position& position) {
  if (position.IsNull()) return nullptr;
  return EnclosingBlockWithin(position.AnchorNode(), OutermostEditableRoot(position));
}

}  // namespace

BlockFormatEdit::BlockFormatEdit(Document* document, QualifiedName* tag_name,
                                 const RefString& inline_style)
    : CompoundEdit(document), tag_name_(tag_name), inline_style_(inline_style) {}

void BlockFormatEdit::DoApply(EditAbortFlag* abort) {
  // 1-2. The two ends as shown.
  const DisplaySelection& selection = ending_selection();
  if (EditingRootOfPosition(selection.start()) == nullptr) return;
  const bool range = selection.IsRange();
  const Affinity own = selection.affinity() != 0 ? Affinity::kDownstream : Affinity::kUpstream;
  const DisplayPosition visible_end =
      MakeDisplayPosition({selection.end(), range ? Affinity::kUpstream : own});
  const DisplayPosition visible_start =
      MakeDisplayPosition({selection.start(), range ? Affinity::kDownstream : own});
  if (visible_end.IsNull() || visible_start.IsNull()) return;
  if (!visible_end.position().AnchorNode()->IsConnected() ||
      !visible_start.position().AnchorNode()->IsConnected()) {
    return;
  }
  const bool directional = selection.directional();

  // 3. A selection that ends at the very start of a paragraph does not take that paragraph in.
  if (!(visible_end == visible_start) && IsParagraphStart(visible_end, BoundaryCrossing::Never)) {
    DisplayPosition new_end = PreviousCaretPlace(visible_end, BoundaryCrossing::Never);
    if (!new_end.IsNull() && !(new_end == visible_end)) {
      Node* start_root = OutermostEditableRoot(visible_start.position());
      if (start_root == nullptr || OutermostEditableRoot(new_end.position()) != start_root) {
        new_end = DisplayPosition();
      }
    }
    // Without a place before the end in the start's region, a caret at the start.
    SetEndingSelectionFromEndpoints(
        Endpoints(visible_start.position(),
                  new_end.IsNull() ? visible_start.position() : new_end.position(), directional));
  }

  // 4. The ends as character indices, which survive the tree changes.
  const DisplayPosition start = ending_selection().DisplayStart();
  const DisplayPosition end = ending_selection().DisplayEnd();
  Node* start_scope = nullptr;
  Node* end_scope = nullptr;
  const int32_t start_index = IndexForDisplayPosition(start, &start_scope);
  const int32_t end_index = IndexForDisplayPosition(end, &end_scope);

  // 5-6.
  FormatSelection(start, end, abort);
  if (*abort != 0) return;
  StyleAndLayoutUpdate();

  // 7. The same characters selected again.
  if (start_scope == nullptr || start_scope != end_scope || start_index < 0 ||
      end_index < start_index) {
    return;
  }
  const DisplayPosition new_start = DisplayPositionForIndex(start_index, start_scope);
  const DisplayPosition new_end = DisplayPositionForIndex(end_index, start_scope);
  if (new_start.IsNull() || new_end.IsNull()) return;
  SetEndingSelectionFromEndpoints(Endpoints(new_start.position(), new_end.position(), directional));
}

void BlockFormatEdit::FormatSelection(const DisplayPosition& start, const DisplayPosition& end,
                                      EditAbortFlag* abort) {
  FormatEachParagraph(start, end, abort);
}

void BlockFormatEdit::FormatEachParagraph(const DisplayPosition& start, const DisplayPosition& end,
                                          EditAbortFlag* abort) {
  // 1. A caret with no block of its own gets a new block holding a line break.
  const DisplayPosition paragraph_start = ParagraphStartOf(start, BoundaryCrossing::Never);
  if (!paragraph_start.IsNull() && IsParagraphStartItsOwnBlock(paragraph_start.position())) {
    Element* block = MakeBlockElement();
    InsertAtPosition(block, paragraph_start.position(), abort);
    if (*abort != 0) return;
    Element* line_break = LineBreakElement::Create(*document());
    AppendToParent(line_break, block, abort);
    if (*abort != 0) return;
    const Position before_break = Position::BeforeNodeInParent(line_break);
    SetEndingSelectionFromEndpoints(
        Endpoints(before_break, before_break, ending_selection().directional()));
    return;
  }

  // 2.
  DisplayPosition end_of_current = ParagraphEndOf(start, BoundaryCrossing::Never);
  DisplayPosition end_of_last = ParagraphEndOf(end, BoundaryCrossing::Never);
  const DisplayPosition end_after_selection =
      ParagraphEndOf(NextCaretPlace(end_of_last, BoundaryCrossing::Never), BoundaryCrossing::Never);
  Element* block_for_next_indent = nullptr;

  // 3. Paragraph by paragraph, the last one included.
  bool last_done = false;
  while (!(end_of_current == end_after_selection) && !last_done) {
    if (end_of_current == end_of_last) last_done = true;
    Position paragraph_start_position;
    Position paragraph_end_position;
    ParagraphRangeSplittingText(end_of_current, &end_of_last, &paragraph_start_position,
                                &paragraph_end_position);
    end_of_current = Downstream(paragraph_end_position);
    // The block kept for the next paragraph is shared while the paragraphs lie in one editing
    // root and one table cell: content never moves into another cell or root.
    Node* noted_root = EditingRootOfPosition(paragraph_start_position);
    Node* noted_cell = NearestTableCell(paragraph_start_position);
    const DisplayPosition end_of_next = NextParagraphEndSplittingText(
        end_of_current, &end_of_last, &paragraph_start_position, &paragraph_end_position);
    FormatRange(paragraph_start_position, paragraph_end_position, end.position(),
                &block_for_next_indent, abort);
    if (*abort != 0) return;
    if (EditingRootOfPosition(end_of_next.position()) != noted_root ||
        NearestTableCell(end_of_next.position()) != noted_cell) {
      block_for_next_indent = nullptr;
    }
    if (!end_after_selection.IsNull() &&
        !end_after_selection.position().AnchorNode()->IsConnected()) {
      break;
    }
    Node* next_node = end_of_next.position().AnchorNode();
    if (next_node != nullptr && !next_node->IsConnected()) break;
    StyleAndLayoutUpdate();
    const DisplayPosition next = Downstream(end_of_next.position());
    // Note: a paragraph end that does not move on would repeat the same paragraph for ever.
    if (next.IsNull() || next == end_of_current) break;
    end_of_current = next;
  }
}

void BlockFormatEdit::ParagraphRangeSplittingText(const DisplayPosition& end_of_current,
                                                  DisplayPosition* end_of_last, Position* start,
                                                  Position* end) {
  // 1.
  *start = ParagraphStartOf(end_of_current, BoundaryCrossing::Never).position();
  *end = end_of_current.position();
  // Note: after a line feed that a text of its own holds, the canonical place is the end of the
  // text before it, which lies in the previous paragraph; the paragraph starts after the line
  // feed, at the start of the text that follows.
  const Position raw = ParagraphStart(end_of_current.position(), BoundaryCrossing::Never);
  if (Text* text = TextAt(raw)) {
    const int32_t length = static_cast<int32_t>(text->length());
    Node* next = text->nextSibling();
    if (raw.StoredOffset() == length && IsLineFeedAt(text, length - 1) && next != nullptr &&
        next->IsTextNode()) {
      *start = Position::Make(next, 0);
    }
  }
  Text* start_text = TextAt(*start);
  const ComputedStyle* start_style = TextStyleOf(start_text);
  const bool end_in_start_text =
      start_style != nullptr && end->AnchorNode() == static_cast<Node*>(start_text);
  const bool last_in_start_text = start_style != nullptr && end_of_last->position().AnchorNode() ==
                                                                static_cast<Node*>(start_text);

  // 2. At a preserved line feed the paragraph is the one before it.
  if (start_style != nullptr && KeepsLineBreaks(*start_style) && IsNewlineAt(*start) &&
      start->StoredOffset() > 0 && !IsLineFeedAt(start_text, start->StoredOffset() - 1)) {
    if (Text* end_text = TextAt(*end); end_text != nullptr && end->StoredOffset() > 0) {
      *start = ParagraphStartOf(Downstream(Position::Make(end_text, end->StoredOffset() - 1)),
                                BoundaryCrossing::Never)
                   .position();
    }
  }

  // 3. The paragraph's text starts a text node of its own.
  // Note: a start at the very end of its text (after a line feed ending it) is not split: that
  // would only leave an empty text behind.
  if (start_style != nullptr && KeepsAllWhitespace(*start_style) && start->StoredOffset() > 0 &&
      TextAt(*start) == start_text &&
      start->StoredOffset() < static_cast<int32_t>(start_text->length())) {
    const int32_t split = start->StoredOffset();
    SplitText(start_text, split);
    // Note: the paragraph walks read layout, so the split text is laid out at once.
    StyleAndLayoutUpdate();
    *start = Position::Make(start_text, 0);
    if (end_in_start_text) {
      *end = Position::Make(start_text, std::max(0, end->StoredOffset() - split));
    }
    if (last_in_start_text) {
      *end_of_last = Downstream(
          Position::Make(start_text, std::max(0, end_of_last->position().StoredOffset() - split)));
    }
  }

  // 4. The paragraph's end inside a text.
  Text* end_text = TextAt(*end);
  const ComputedStyle* end_style = TextStyleOf(end_text);
  if (end_style == nullptr) return;
  const int32_t length = static_cast<int32_t>(end_text->length());
  // 4.1 An empty paragraph takes in its terminating line feed.
  if (KeepsLineBreaks(*end_style) && Position::Equals(*start, *end) &&
      end->StoredOffset() < length) {
    const int32_t offset = end->StoredOffset();
    if (!IsLineFeedAt(end_text, offset - 1) && IsLineFeedAt(end_text, offset)) {
      *end = Position::Make(end_text, offset + 1);
    }
    if (end_of_last->position().AnchorNode() == static_cast<Node*>(end_text) &&
        end_of_last->position().StoredOffset() <= end->StoredOffset()) {
      *end_of_last = Downstream(*end);
    }
  }
  // 4.2 The paragraph's text ends a text node of its own.
  const int32_t end_offset = end->StoredOffset();
  if (IsEditableStyle(*end_style) && KeepsAllWhitespace(*end_style) && end_offset > 0 &&
      end_offset < length) {
    const bool start_in_text = start->AnchorNode() == static_cast<Node*>(end_text);
    const bool last_in_text = end_of_last->position().AnchorNode() == static_cast<Node*>(end_text);
    const bool last_at_end = last_in_text && Position::Equals(end_of_last->position(), *end);
    SplitText(end_text, end_offset);
    StyleAndLayoutUpdate();
    Node* prefix = end_text->previousSibling();
    if (prefix == nullptr || !prefix->IsTextNode()) return;
    const int32_t prefix_length = static_cast<int32_t>(static_cast<Text*>(prefix)->length());
    if (start_in_text) *start = Position::Make(prefix, 0);
    if (last_at_end) {
      *end_of_last = Downstream(Position::Make(prefix, prefix_length));
    } else if (last_in_text) {
      *end_of_last = Downstream(Position::Make(
          end_text, std::max(0, end_of_last->position().StoredOffset() - end_offset)));
    }
    *end = Position::Make(prefix, prefix_length);
  }
}

DisplayPosition BlockFormatEdit::NextParagraphEndSplittingText(
    const DisplayPosition& end_of_current, DisplayPosition* end_of_last, Position* paragraph_start,
    Position* paragraph_end) {
  // 1.
  const DisplayPosition next_end = ParagraphEndOf(
      NextCaretPlace(end_of_current, BoundaryCrossing::Never), BoundaryCrossing::Never);
  // 2. A preserved line feed starting the next text is split off, so that the next paragraph's
  // text begins a node of its own.
  Text* text = TextAt(next_end.position());
  const ComputedStyle* style = TextStyleOf(text);
  const int32_t offset = next_end.position().StoredOffset();
  if (style == nullptr || !KeepsLineBreaks(*style) || offset <= 0 || !IsLineFeedAt(text, 0)) {
    return next_end;
  }
  SplitText(text, 1);
  StyleAndLayoutUpdate();
  Node* prefix = text->previousSibling();
  if (prefix != nullptr && prefix->IsTextNode()) {
    const int32_t prefix_length = static_cast<int32_t>(static_cast<Text*>(prefix)->length());
    // The positions that pointed into the text now point into the split-off line feed.
    for (Position* moved : {paragraph_start, paragraph_end}) {
      if (moved->AnchorNode() == static_cast<Node*>(text) && moved->Kind() == AnchorKind::Offset) {
        *moved = Position::Make(prefix, std::min(moved->StoredOffset(), prefix_length));
      }
    }
    const Position last = end_of_last->position();
    if (last.AnchorNode() == static_cast<Node*>(text) && last.Kind() == AnchorKind::Offset) {
      if (last.StoredOffset() >= offset) {
        *end_of_last = Downstream(Position::Make(text, last.StoredOffset() - 1));
      } else if (prefix_length >= last.StoredOffset()) {
        *end_of_last = Downstream(Position::Make(prefix, last.StoredOffset()));
      }
    }
  }
  return Downstream(Position::Make(text, offset - 1));
}

Element* BlockFormatEdit::MakeBlockElement() {
  Element* block = document()->CreateElement(tag_name_.get());
  if (!inline_style_.IsEmpty()) block->SetAttribute(GetDomNames().style_attr, inline_style_);
  return block;
}

bool IsParagraphStartItsOwnBlock(const Position& position) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return false;
  if (anchor == EditingRootOfPosition(position)) return true;
  return EnclosingBlockOfPosition(position) == anchor;
}

bool IsNewlineAt(const Position& position) {
  const Text* text = TextAt(position);
  return text != nullptr && IsLineFeedAt(text, position.StoredOffset());
}

}  // namespace engine
