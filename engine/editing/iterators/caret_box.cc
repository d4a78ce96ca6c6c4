/*
 * Finds where a caret is drawn: it turns a DOM position and an affinity into a text box, its line
 * and a data offset, then into a rectangle. A position is first resolved to a layout node; an
 * offset in text is moved onto a box that shows it, the affinity chooses between boxes that meet
 * there, and the bidi step may then move the caret to another visual edge. Empty blocks are
 * followed to an equivalent position instead. A result with a null box means that no text box was
 * found, and the rectangle code then asks the anchor's own box. Results point into the block's
 * line boxes, so they last only until those lines change.
 */
#include "engine/editing/iterators/caret_box.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/rendering/node_geometry.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/collapsed_text.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {

namespace {

using runtime_base::RootLineBox;
using runtime_base::SubpixelPoint;
using runtime_base::SubpixelRect;
using runtime_base::TextBox;

// The most equivalent positions the caret box follows from an empty block before it gives up.
constexpr int32_t kMaxEquivalentHops = 8;

const runtime_base::CollapsedText& CollapsedOf(const TextLayoutNode* text) {
  return const_cast<TextLayoutNode*>(text)->layout_text()->collapsed();
}

// An offset in a text layout node's collapsed text as an offset in its DOM node's data (past
// the code units a first letter took, which its own text shows).
int32_t DataOffsetOf(const TextLayoutNode* text, int32_t text_offset) {
  // Two shifts add up: the collapsed text maps its offset to the remaining data, then the first
  // letter's units are added. With one unit taken, a text offset that maps to 4 stands for data
  // offset 5. TextCaretRect undoes this in the reverse order.
  return CollapsedOf(text).DataOffsetFor(text_offset) +
         static_cast<int32_t>(text->first_letter_taken());
}

// A text box's ends in its node's data offsets.
int32_t DataStart(const TextBox& box) {
  return DataOffsetOf(static_cast<const TextLayoutNode*>(box.node), box.start);
}
int32_t DataEnd(const TextBox& box) {
  return DataOffsetOf(static_cast<const TextLayoutNode*>(box.node), box.start + box.length);
}

int32_t LevelOf(const TextBox* box) { return box->bidi_level; }
bool IsRightToLeft(const TextBox* box) { return (box->bidi_level & 1) != 0; }
// For a right-to-left box (odd level) over data 3 to 7 the right edge is offset 3 and the left
// edge 7; at an even level it is the other way round.
int32_t RightmostOffset(const TextBox* box) {
  return IsRightToLeft(box) ? DataStart(*box) : DataEnd(*box);
}
int32_t LeftmostOffset(const TextBox* box) {
  return IsRightToLeft(box) ? DataEnd(*box) : DataStart(*box);
}

const LayoutNode* LineBlockFor(const LayoutNode* node) {
  return static_cast<const LayoutNode*>(runtime_base::LineBlockOf(*node));
}

// The text boxes of `text` with their lines, in line order.
struct PlacedBox {
  const TextBox* box;
  const RootLineBox* line;
};
std::vector<PlacedBox> BoxesOf(const TextLayoutNode* text, const LayoutNode** block_out) {
  std::vector<PlacedBox> boxes;
  const LayoutNode* block = LineBlockFor(text);
  *block_out = block;
  // The block has been handed out already, possibly null, so an empty list does not mean that
  // there is no block.
  if (block == nullptr || block->line_boxes() == nullptr) return boxes;
  for (const RootLineBox& line : block->line_boxes()->lines()) {
    for (const TextBox& box : line.text_boxes) {
      // A node wrapped over several lines gives a box on each of them, so each box is kept with
      // its own line.
      if (box.node == text) boxes.push_back({&box, &line});
    }
  }
  return boxes;
}

// An offset in text no box shows (spaces collapsed away, as at a soft wrap) moves to the end of
// the box before it upstream and to the start of the box after it downstream (to the end of the
// last box past all of them).
int32_t IntoBoxes(const std::vector<PlacedBox>& boxes, int32_t c, bool downstream) {
  const TextBox* before = nullptr;
  const TextBox* after = nullptr;
  bool starts_here = false;
  // Example with boxes over 0 to 5 and 8 to 12: offset 5 is the end of the first and is kept; 6
  // becomes 5 upstream and 8 downstream; 8 stays downstream but becomes 5 upstream; 15 becomes 12
  // either way.
  for (const PlacedBox& placed : boxes) {
    const int32_t start = DataStart(*placed.box);
    const int32_t end = DataEnd(*placed.box);
    if (start < c && c <= end) return c;
    if (start == c) starts_here = true;
    if (end < c && (before == nullptr || end > DataEnd(*before))) before = placed.box;
    if (start > c && (after == nullptr || start < DataStart(*after))) after = placed.box;
  }
  // With no box ending before the offset there is nothing to move back to. This also covers an
  // empty list, so the later accesses through `before` are never null.
  if (before == nullptr) return c;
  // Upstream, the start of a box after collapsed text is the end of the box before it.
  if (starts_here) return downstream ? c : DataEnd(*before);
  if (downstream && after != nullptr) return DataStart(*after);
  return DataEnd(*before);
}

bool IsLineBreakBox(const TextBox* box) { return box != nullptr && InlineBoxIsLineBreak(box); }

// The bidi adjustment: moves the caret to the visual edge of the run of boxes of one level.
CaretBox AdjustForBidi(CaretBox caret, int32_t primary, const LayoutNode* layout_node) {
  const RootLineBox& line = *caret.line;
  const TextBox* box = caret.box;
  const int32_t level = LevelOf(box);
  const int32_t c = caret.offset;
  // `primary` is 1 for a left-to-right block and 0 for a right-to-left one. The offset is at one
  // end of the box here, since CaretBoxFor returns before this step for offsets strictly inside.
  const bool same_direction = (IsRightToLeft(box) ? 0 : 1) == primary;
  auto with = [&caret](const TextBox* b, int32_t offset) {
    caret.box = b;
    caret.offset = offset;
    return caret;
  };
  if (same_direction) {
    if (c == RightmostOffset(box)) {
      // At the right edge only a neighbour of a lower level matters: the box then belongs to a
      // nested run that ends here. A neighbour of the same or a higher level leaves the caret
      // where it is.
      const TextBox* next = runtime_base::InlineBoxNextLeaf(line, box);
      if (next == nullptr || LevelOf(next) >= level) return caret;
      const int32_t k = LevelOf(next);
      const TextBox* walk = runtime_base::InlineBoxPreviousLeaf(line, box);
      while (walk != nullptr && LevelOf(walk) > k) walk = runtime_base::InlineBoxPreviousLeaf(line, walk);
      // A box of level k on the other side too means that the nested run is enclosed by level k,
      // as in levels 1, 2, 1, and the caret stays.
      if (walk != nullptr && LevelOf(walk) == k) return caret;
      // Otherwise the caret goes to the right end of the whole stretch of level k or more. In a
      // left-to-right line with levels 2, 1, a caret at the right edge of the first box moves to
      // the right edge of the second.
      const TextBox* last = box;
      for (const TextBox* n = runtime_base::InlineBoxNextLeaf(line, last);
           n != nullptr && LevelOf(n) >= k; n = runtime_base::InlineBoxNextLeaf(line, n)) {
        last = n;
      }
      return with(last, RightmostOffset(last));
    }
    // The mirror for the left edge: it moves only past a neighbour of the other direction and a
    // lower level. With levels 1, 2 in a left-to-right block, the left edge of the second box
    // becomes that of the first.
    const TextBox* previous = runtime_base::InlineBoxPreviousLeaf(line, box);
    if (previous == nullptr || IsRightToLeft(previous) == IsRightToLeft(box) ||
        LevelOf(previous) > level) {
      return caret;
    }
    const int32_t k = LevelOf(previous);
    const TextBox* walk = runtime_base::InlineBoxNextLeaf(line, box);
    while (walk != nullptr && LevelOf(walk) > k) walk = runtime_base::InlineBoxNextLeaf(line, walk);
    if (walk != nullptr && LevelOf(walk) == k) return caret;
    const TextBox* first = box;
    for (const TextBox* p = runtime_base::InlineBoxPreviousLeaf(line, first);
         p != nullptr && LevelOf(p) >= k; p = runtime_base::InlineBoxPreviousLeaf(line, p)) {
      first = p;
    }
    return with(first, LeftmostOffset(first));
  }
  if (c == LeftmostOffset(box)) {
    // The box runs against the block from here on. A more deeply nested run to the left is crossed
    // first, to its far left edge; line break boxes end this walk and the ones below.
    const TextBox* previous = runtime_base::InlineBoxPreviousLeaf(line, box);
    if (previous != nullptr && !IsLineBreakBox(previous) && LevelOf(previous) > level) {
      const TextBox* moved = box;
      for (const TextBox* p = previous; p != nullptr && !IsLineBreakBox(p) && LevelOf(p) > level;
           p = runtime_base::InlineBoxPreviousLeaf(line, p)) {
        moved = p;
      }
      return with(moved, LeftmostOffset(moved));
    }
    // Between two boxes of one level the caret is in the middle of the run, not at its end, so it
    // stays.
    if (previous != nullptr && LevelOf(previous) == level) return caret;
    // At the run's left end the caret jumps to its right end. A lone right-to-left box over 0 to 4
    // in left-to-right text, asked for offset 4, gives its right edge, which is offset 0: the
    // returned offset names a visual edge and can differ from the one asked for.
    const TextBox* moved = box;
    for (const TextBox* n = runtime_base::InlineBoxNextLeaf(line, box);
         n != nullptr && !IsLineBreakBox(n) && LevelOf(n) >= level;
         n = runtime_base::InlineBoxNextLeaf(line, n)) {
      moved = n;
    }
    return with(moved, RightmostOffset(moved));
  }
  // unicode-bidi, the third style word's bits 3-5: 5 plaintext.
  const ComputedStyle* style = layout_node->style();
  // Only the right edge is left by now, so plaintext keeps the caret there instead of sending it
  // across the run.
  if (style != nullptr && style->Bits(2, 3, 3) == 5) return with(box, RightmostOffset(box));
  const TextBox* next = runtime_base::InlineBoxNextLeaf(line, box);
  if (next != nullptr && !IsLineBreakBox(next) && LevelOf(next) > level) {
    const TextBox* moved = box;
    for (const TextBox* n = next; n != nullptr && !IsLineBreakBox(n) && LevelOf(n) > level;
         n = runtime_base::InlineBoxNextLeaf(line, n)) {
      moved = n;
    }
    return with(moved, RightmostOffset(moved));
  }
  if (next != nullptr && LevelOf(next) == level) return caret;
  // The opposite jump, from the run's right end to its left end: the lone box over 0 to 4, asked
  // for offset 0, gives offset 4 at its left edge.
  const TextBox* moved = box;
  for (const TextBox* p = runtime_base::InlineBoxPreviousLeaf(line, box);
       p != nullptr && !IsLineBreakBox(p) && LevelOf(p) >= level;
       p = runtime_base::InlineBoxPreviousLeaf(line, p)) {
    moved = p;
  }
  return with(moved, LeftmostOffset(moved));
}

CaretBox CaretBoxFor(const Position& position, Affinity affinity, int32_t primary,
                     int32_t hops_left) {
  CaretBox none;
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return none;
  int32_t c = position.StoredOffset();
  // The stored offset counts only for offset anchors. The after kinds stand at the node's last
  // editing offset and the remaining kinds at 0.
  if (position.Kind() == AnchorKind::After || position.Kind() == AnchorKind::AfterChildren) {
    c = anchor->MaxEditingOffset();
  } else if (position.Kind() != AnchorKind::Offset) {
    c = 0;
  }
  // Even without a box the offset is returned, because the rectangle functions pass it on to
  // CaretRectInBox.
  none.offset = c;
  // For a shadow root the layout node is looked up through its host.
  Node* shown = anchor->IsShadowRoot() ? anchor->ParentOrShadowHostNode() : anchor;
  const LayoutNode* layout_node = shown != nullptr ? LayoutNodeForPosition(shown, c) : nullptr;
  if (layout_node == nullptr) return none;

  if (!layout_node->IsTextNode()) {
    if (!anchor->IsTextNode() && CanContainPositions(*anchor) && layout_node->IsBlockFlow() &&
        HasRenderedDescendantsWithHeight(layout_node)) {
      // An empty block with rendered content below it: the caret goes where the equivalent
      // positions across editability show it; the hops are counted so that positions that lead
      // to one another end.
      if (hops_left <= 0) return none;
      // Forward is tried first, and backward only if forward does not move. The requested affinity
      // is dropped: the new position is resolved upstream.
      Position forward = ForwardEquivalentFixpoint(position);
      if (!Position::Equals(forward, position)) {
        return CaretBoxFor(forward, Affinity::kUpstream, primary, hops_left - 1);
      }
      Position backward = BackwardEquivalentFixpoint(position);
      // If going forward from the backward position leads back here, the two would send the caret
      // to and fro, so the search ends.
      if (Position::Equals(backward, position) ||
          Position::Equals(ForwardEquivalentFixpoint(backward), position)) {
        return none;
      }
      return CaretBoxFor(backward, Affinity::kUpstream, primary, hops_left - 1);
    }
    // Boxes that are not text have no text box on a line here: the caret stands at their edge.
    return none;
  }

  const TextLayoutNode* text = static_cast<const TextLayoutNode*>(layout_node);
  const LayoutNode* block = nullptr;
  std::vector<PlacedBox> boxes = BoxesOf(text, &block);
  const bool downstream = affinity == Affinity::kDownstream;
  // This must come before the loop, which accepts only offsets that lie within a box or on its
  // ends.
  c = IntoBoxes(boxes, c, downstream);
  const PlacedBox* candidate = nullptr;
  const PlacedBox* taken = nullptr;
  for (const PlacedBox& placed : boxes) {
    const int32_t start = DataStart(*placed.box);
    const int32_t end = DataEnd(*placed.box);
    if (c < start || c > end) continue;
    // The end of a line break box would put the caret behind the break, so only its start can
    // match.
    if (c == end && InlineBoxIsLineBreak(placed.box)) continue;
    // Strictly inside a box neither affinity nor bidi levels matter, so both steps are skipped.
    if (start < c && c < end) return {placed.box, placed.line, block, c};
    const TextBox* next_leaf = runtime_base::InlineBoxNextLeaf(*placed.line, placed.box);
    const bool at_end = c == end;
    const bool at_start = c == start;
    // Downstream a box's end is second choice, and upstream its start. With boxes over 0 to 5 and
    // 5 to 9, offset 5 gives the second downstream and the first upstream. An empty box is both
    // start and end and is taken at once, as is an end just before a line break.
    if (at_end == downstream && at_start == !downstream &&
        !(at_end && next_leaf != nullptr && InlineBoxIsLineBreak(next_leaf))) {
      candidate = &placed;
      continue;
    }
    taken = &placed;
    break;
  }
  CaretBox caret;
  if (taken == nullptr && candidate != nullptr) {
    // Downstream at the end of the node's last box, the caret belongs to the start of the text
    // that follows in the block, if there is any; that box is returned without the bidi step.
    // Otherwise the second choice stands.
    if (candidate == &boxes.back() && downstream) {
      CaretBox ahead = FirstTextBoxAhead(text);
      if (ahead.box != nullptr) return ahead;
    }
    taken = candidate;
  }
  if (taken == nullptr) return none;
  caret = {taken->box, taken->line, block, c};
  return AdjustForBidi(caret, primary, layout_node);
}

// The caret rectangle of a text box at data offset `offset`, in its block's space: one pixel
// wide at the character edge, as tall as the line.
SubpixelRect TextCaretRect(const CaretBox& caret) {
  const TextBox& box = *caret.box;
  const runtime_base::CollapsedText& collapsed =
      CollapsedOf(static_cast<const TextLayoutNode*>(box.node));
  // The first letter's units are not in this node's collapsed text, so they come off before the
  // offset is mapped; subtracting the box's start then makes it an index within the box.
  const int32_t taken = static_cast<int32_t>(
      static_cast<const TextLayoutNode*>(box.node)->first_letter_taken());
  int32_t index = collapsed.TextOffsetFor(caret.offset - taken) - box.start;
  // Keeps an offset that maps outside the box at its nearer end, so the index below is never
  // negative.
  index = std::max(0, std::min<int32_t>(index, box.length));
  SubpixelLength advance;
  if (static_cast<size_t>(index) < box.character_edges.size()) {
    advance = box.character_edges[index];
  } else if (index > 0) {
    // Without a recorded edge for this index the caret falls back to the box's full width; at
    // index 0 the advance stays zero.
    advance = box.rect.width();
  }
  // Advances are measured from the edge where reading starts. For a box at x 10 and 30 wide, an
  // advance of 10 gives x 20 left to right and x 30 right to left.
  SubpixelLength x = IsRightToLeft(&box) ? box.rect.MaxX() - advance : box.rect.x() + advance;
  const SubpixelLength one = SubpixelLength::FromInt(1);
  // A caret at the right edge of a line stays inside it.
  if (x > box.rect.x() && x + one > caret.line->rect.MaxX() && x >= caret.line->rect.MaxX()) {
    x = x - one;
  }
  return {{x, caret.line->line_top()}, {one, caret.line->logical_height()}};
}

// `in_lines`: the rectangle lies in the lines of the block `layout_node`, which scroll with the
// block's contents.
gfx2d::IntRect ToDocument(const SubpixelRect& rect, const LayoutNode* layout_node,
                          bool in_lines) {
  if (rect.IsEmpty() || layout_node == nullptr) return gfx2d::IntRect();
  runtime_base::GeometryMappingState mapping =
      runtime_base::GeometryMappingState::ToDocument(*layout_node);
  if (in_lines) mapping.AddOffset(SubpixelPoint{} - layout_node->ContentsScrollOffset());
  // The mapped shape need not be an upright rectangle, so its bounds are used, rounded outwards: a
  // caret from 10.4 to 11.4 becomes 10 to 12, two pixels wide.
  gfx2d::FloatRect bounds = mapping.MapQuad(rect).BoundingBox();
  const int32_t left = static_cast<int32_t>(std::floor(bounds.x));
  const int32_t top = static_cast<int32_t>(std::floor(bounds.y));
  const int32_t right = static_cast<int32_t>(std::ceil(bounds.x + bounds.width));
  const int32_t bottom = static_cast<int32_t>(std::ceil(bounds.y + bounds.height));
  return {left, top, right - left, bottom - top};
}

}  // namespace

bool InlineBoxIsLineBreak(const TextBox* box) {
  return box != nullptr && box->node != nullptr && box->node->IsLineBreak();
}

// Minimum and maximum follow the order of the data, leftmost and rightmost the order on screen; in
// a right-to-left box the minimum is the rightmost offset.
int32_t TextBoxCaretMinOffset(const TextBox& box) { return DataStart(box); }
int32_t TextBoxCaretMaxOffset(const TextBox& box) { return DataEnd(box); }
int32_t TextBoxCaretLeftmostOffset(const TextBox& box) { return LeftmostOffset(&box); }
int32_t TextBoxCaretRightmostOffset(const TextBox& box) { return RightmostOffset(&box); }

CaretBox InlineBoxForCaret(const Position& position, Affinity affinity, int32_t primary) {
  return CaretBoxFor(position, affinity, primary, kMaxEquivalentHops);
}

CaretBox InlineBoxForCaretInFlatTree(const FlatPosition& position, Affinity affinity,
                                     int32_t primary) {
  return InlineBoxForCaret(DomTreePositionOf(position), affinity, primary);
}

// The primary direction is taken from the position's anchor, so a null position has to return
// first.
CaretBox InlineBoxForDisplayPosition(const PositionWithAffinity& position) {
  if (position.IsNull()) return CaretBox();
  return InlineBoxForCaret(position.position, position.affinity,
                           PrimaryDirectionOf(position.position.AnchorNode()));
}

CaretBox FirstTextBoxAhead(const TextLayoutNode* text) {
  if (text == nullptr) return CaretBox();
  const LayoutNode* block = LineBlockFor(text);
  if (block == nullptr) return CaretBox();
  for (const LayoutNode* node = text->NextInPreOrder(block); node != nullptr;
       node = node->NextInPreOrder(block)) {
    // Text beyond a nested block or a line break is not on the same run of inline content, so the
    // search gives up there.
    if (node->IsBlockFlow() || node->IsLineBreak()) return CaretBox();
    if (node->IsTextNode()) {
      const LayoutNode* node_block = nullptr;
      std::vector<PlacedBox> boxes =
          BoxesOf(static_cast<const TextLayoutNode*>(node), &node_block);
      const PlacedBox* first = nullptr;
      for (const PlacedBox& placed : boxes) {
        // Takes the box that starts earliest in the text, which need not be the first one listed
        // on the line.
        if (first == nullptr || placed.box->start < first->box->start) first = &placed;
      }
      if (first != nullptr) return {first->box, first->line, node_block, DataStart(*first->box)};
      continue;
    }
    // A leaf that is not text stands between the caret and any later text, so the search stops.
    // Inline nodes with children are walked into, and text without boxes is passed over.
    if (node->FirstChild() == nullptr) return CaretBox();
  }
  return CaretBox();
}

// `layout_node` receives the node in whose space the rectangle lies: the line block for a text
// box, else the anchor's own node. It stays null if the position is null or its anchor has no
// layout.
SubpixelRect CaretRectInLayoutNode(const PositionWithAffinity& position,
                                   const LayoutNode** layout_node) {
  *layout_node = nullptr;
  if (position.IsNull()) return SubpixelRect();
  Node* anchor = position.position.AnchorNode();
  const LayoutNode* own = anchor->GetLayoutNode();
  if (own == nullptr) return SubpixelRect();
  CaretBox caret = InlineBoxForDisplayPosition(position);
  if (caret.box != nullptr) {
    *layout_node = caret.block;
    return TextCaretRect(caret);
  }
  *layout_node = own;
  // The rectangle is empty here although `layout_node` is set, so a caller has to check the
  // rectangle too.
  if (!own->IsBox()) return SubpixelRect();
  return static_cast<const BoxLayoutNode*>(own)->CaretRectInBox(nullptr, caret.offset, nullptr);
}

SubpixelRect LineHighCaretRectInLayoutNode(const PositionWithAffinity& position,
                                           const LayoutNode** layout_node) {
  *layout_node = nullptr;
  if (position.IsNull()) return SubpixelRect();
  if (position.position.AnchorNode()->GetLayoutNode() == nullptr) return SubpixelRect();
  CaretBox caret = InlineBoxForDisplayPosition(position);
  if (caret.box == nullptr) return SubpixelRect();
  *layout_node = caret.block;
  SubpixelRect rect = TextCaretRect(caret);
  // An empty caret rectangle is returned as it is; otherwise only top and height are replaced by
  // the line's selection extent, and a negative height becomes zero.
  if (rect.width() > SubpixelLength() && rect.height() > SubpixelLength()) {
    SubpixelLength height = caret.line->selection_bottom() - caret.line->selection_top();
    if (height < SubpixelLength()) height = SubpixelLength();
    rect = {{rect.x(), caret.line->selection_top()}, {rect.width(), height}};
  }
  return rect;
}

gfx2d::IntRect CaretBoundsInDocument(const DisplayPosition& position) {
  const LayoutNode* layout_node = nullptr;
  const PositionWithAffinity at = position.ToPositionWithAffinity();
  if (!at.IsNull() && at.position.AnchorNode()->GetLayoutNode() != nullptr) {
    // The box is resolved here and not left to CaretRectInLayoutNode, which does not tell its
    // caller whether the rectangle lies in scrolled lines or in the anchor's own box.
    CaretBox caret = InlineBoxForDisplayPosition(at);
    if (caret.box != nullptr) return ToDocument(TextCaretRect(caret), caret.block, true);
  }
  // No text box: the caret comes from the anchor's own box.
  SubpixelRect rect = CaretRectInLayoutNode(at, &layout_node);
  return ToDocument(rect, layout_node, /*in_lines=*/false);
}

gfx2d::IntRect AbsoluteLineHighCaretBounds(const DisplayPosition& position) {
  const LayoutNode* layout_node = nullptr;
  SubpixelRect rect =
      LineHighCaretRectInLayoutNode(position.ToPositionWithAffinity(), &layout_node);
  // The rectangle comes from a text box only: it lies in the block's lines.
  return ToDocument(rect, layout_node, /*in_lines=*/true);
}

// Compares where two carets are drawn, not the positions themselves, so different positions at one
// visual place count as equal. A null position on either side gives false.
bool CaretQuadsDiffer(const Position& a, const DisplayPosition& b) {
  if (a.IsNull() || b.IsNull()) return false;
  auto place = [](const Position& p, const LayoutNode** node) -> SubpixelRect {
    *node = p.AnchorNode()->GetLayoutNode();
    if (*node == nullptr) return SubpixelRect();
    // Both sides are resolved downstream; the affinity held by `b` plays no part.
    CaretBox caret =
        InlineBoxForCaret(p, Affinity::kDownstream, PrimaryDirectionOf(p.AnchorNode()));
    if (caret.box != nullptr) {
      *node = caret.block;
      return TextCaretRect(caret);
    }
    if (!(*node)->IsBox()) return SubpixelRect();
    return static_cast<const BoxLayoutNode*>(*node)->CaretRectInBox(nullptr, caret.offset,
                                                                     nullptr);
  };
  const LayoutNode* node_a = nullptr;
  const LayoutNode* node_b = nullptr;
  SubpixelRect rect_a = place(a, &node_a);
  SubpixelRect rect_b = place(b.position(), &node_b);
  // If just one side has a layout node the carets differ; if neither has, there is nothing to
  // compare and they count as equal.
  if ((node_a == nullptr) != (node_b == nullptr)) return true;
  if (node_a == nullptr) return false;
  // The quads are compared in document space because the two rectangles may belong to different
  // blocks, and without rounding, so a shift of less than a pixel counts as a difference.
  runtime_base::LayoutQuad quad_a =
      runtime_base::GeometryMappingState::ToDocument(*node_a).MapQuad(rect_a);
  runtime_base::LayoutQuad quad_b =
      runtime_base::GeometryMappingState::ToDocument(*node_b).MapQuad(rect_b);
  return !(quad_a == quad_b);
}

}  // namespace engine
