#include "engine/editing/boundaries/line_movement.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/boundaries/visited_places.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

namespace {

using runtime_base::RootLineBox;
using runtime_base::SubpixelLength;
using runtime_base::SubpixelPoint;
using runtime_base::TextBox;

// A line and the block whose lines it is one of.
struct LineOfBlock {
  const LayoutNode* block = nullptr;
  const RootLineBox* line = nullptr;
};

bool IsHorizontalBlock(const LayoutNode& block) {
  return !block.IsBox() || static_cast<const BoxLayoutNode&>(block).IsHorizontal();
}

// The line `step` lines from the caret's line in the same block; none past either end, and none
// when that line holds only floats (it has no height or no leaves).
LineOfBlock NeighbourLine(const CaretBox& caret, int step) {
  if (caret.block == nullptr || caret.line == nullptr) return {};
  const runtime_base::LineBoxSequence* sequence = caret.block->line_boxes();
  if (sequence == nullptr) return {};
  const std::vector<RootLineBox>& lines = sequence->lines();
  const std::ptrdiff_t index = caret.line - lines.data();
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(lines.size())) return {};
  const std::ptrdiff_t target = index + step;
  if (target < 0 || target >= static_cast<std::ptrdiff_t>(lines.size())) return {};
  const RootLineBox& line = lines[target];
  if (line.logical_height() == SubpixelLength() ||
      runtime_base::InlineBoxFirstLeaf(line) == nullptr) {
    return {};
  }
  return {caret.block, &line};
}

bool ShowsEditableNode(const runtime_base::LayoutNodeBase* layout_node) {
  const Node* node =
      layout_node != nullptr ? static_cast<const LayoutNode*>(layout_node)->GetNode() : nullptr;
  return node != nullptr && node->IsEditableByStyle();
}

// The place on `target` closest to the line-direction point `x`; in editable content only
// editable leaves count.
DisplayPosition PlaceOnLine(const LineOfBlock& target, SubpixelLength x,
                            const DisplayPosition& caret) {
  const SubpixelPoint point = LineDirectionPointToLocalPoint(*target.block, *target.line, x);
  const bool horizontal = IsHorizontalBlock(*target.block);
  const SubpixelLength along = horizontal ? point.x() : point.y();
  const runtime_base::LeafNodeTest test =
      IsEditablePosition(caret.position()) ? &ShowsEditableNode : nullptr;
  const TextBox* leaf = runtime_base::NearestLeafAtLineLeft(*target.line, along, test);
  if (leaf == nullptr) return DisplayPosition();
  const auto* leaf_node = static_cast<const LayoutNode*>(leaf->node);
  // Note: the place over something atomic (an image, a control) is the place before it in its
  // parent, never one inside it.
  if (leaf_node != nullptr && !leaf_node->IsAnonymous() &&
      IsAtomicForEditing(leaf_node->GetNode())) {
    return DisplayPosition::BeforeNodeInParent(leaf_node->GetNode());
  }
  if (!target.block->IsBlockFlow()) return DisplayPosition();
  const auto& block = static_cast<const BlockFlowBox&>(*target.block);
  // Line boxes keep their geometry along the line first, in every writing mode.
  const SubpixelPoint on_line = horizontal ? point : SubpixelPoint{point.y(), point.x()};
  const AffinityPosition found = block.PositionInLeaf(*target.line, *leaf, on_line);
  if (found.IsNull()) return DisplayPosition();
  return MakeDisplayPosition(
      {Position::FromNodeAndOffset(found.node, found.offset), found.affinity});
}

// Where a move that finds no line goes: the caret's editing root for the editable type when its
// anchor is editable that way, else the document element.
Node* FallbackRoot(const DisplayPosition& caret, EditableType type) {
  Node* anchor = caret.position().AnchorNode();
  if (IsEditableForType(anchor, type)) return EditingRootForType(anchor, type);
  Document* document = anchor->document();
  return document != nullptr ? document->documentElement() : nullptr;
}

// The node the search for a line after the caret starts from: the child the position stands
// before, else the deepest last descendant of the anchor (the anchor itself without children).
Node* NextLineSearchStart(const Position& position) {
  Node* anchor = position.AnchorNode();
  const AnchorKind kind = position.Kind();
  const int32_t offset = kind == AnchorKind::After || kind == AnchorKind::AfterChildren
                             ? anchor->MaxEditingOffset()
                             : position.StoredOffset();
  if (anchor->IsContainerNode() && offset >= 0) {
    if (Node* child = anchor->ChildAt(static_cast<uint32_t>(offset))) return child;
  }
  return TreeTraversal::DeepestLastDescendant(anchor);
}

DisplayPosition LineCaretPosition(const DisplayPosition& caret, SubpixelLength x, EditableType type,
                                  bool forward) {
  if (caret.IsNull()) return DisplayPosition();
  Node* anchor = caret.position().AnchorNode();
  if (anchor->GetLayoutNode() == nullptr) return DisplayPosition();

  // The neighbouring line of the caret's own block, when it has one with content.
  const CaretBox box = InlineBoxForDisplayPosition(caret.ToPositionWithAffinity());
  LineOfBlock target;
  if (box.box != nullptr) target = NeighbourLine(box, forward ? 1 : -1);

  // Else the line of the nearest place of the same editability on another line.
  if (target.line == nullptr) {
    Node* search_from = forward ? NextLineSearchStart(caret.position()) : anchor;
    VisitedPlaces tried;
    for (;;) {
      const Position candidate = forward ? NextLineRootCandidate(search_from, caret, type)
                                         : PreviousLineRootCandidate(search_from, caret, type);
      if (candidate.IsNull()) break;
      const DisplayPosition shown = MakeDisplayPosition({candidate, Affinity::kDownstream});
      const CaretBox rendered = InlineBoxForDisplayPosition(shown.ToPositionWithAffinity());
      if (rendered.line == nullptr || rendered.block == nullptr) return shown;
      // Note: the place before a line break that ends the caret's own line can come back as a
      // candidate (it shows at the end of that line); the search goes on past it.
      if (rendered.line != box.line) {
        target = {rendered.block, rendered.line};
        break;
      }
      if (!tried.Insert(candidate)) break;
      search_from = candidate.AnchorNode();
    }
  }
  if (target.line != nullptr) return PlaceOnLine(target, x, caret);

  // No line at all: the caret is on the first (last) line.
  Node* root = FallbackRoot(caret, type);
  if (root == nullptr) return DisplayPosition();
  return forward ? DisplayPosition::LastInNode(root) : DisplayPosition::FirstInNode(root);
}

DisplayPosition ParagraphCaretPosition(const DisplayPosition& caret, SubpixelLength x,
                                       bool forward) {
  DisplayPosition reached = caret;
  VisitedPlaces seen;
  if (!caret.IsNull()) (void)seen.Insert(caret.position());
  do {
    const DisplayPosition next = forward
                                     ? NextLineCaretPosition(reached, x, EditableType::kStyle)
                                     : PreviousLineCaretPosition(reached, x, EditableType::kStyle);
    if (next.IsNull() || Position::Equals(next.position(), reached.position())) break;
    // A line move that comes back to a place it left would go round the same lines again.
    if (!seen.Insert(next.position())) break;
    reached = next;
  } while (ShareParagraph(caret, reached, BoundaryCrossing::Never));
  return reached;
}

}  // namespace

SubpixelPoint LineDirectionPointToLocalPoint(const LayoutNode& block, const RootLineBox& line,
                                             SubpixelLength x) {
  // Where the block's origin lies in the document, moved back by what it scrolled its contents.
  SubpixelPoint origin = runtime_base::LocalToDocumentPoint(block, SubpixelPoint());
  const bool horizontal = IsHorizontalBlock(block);
  if (block.IsBox() && static_cast<const BoxLayoutNode&>(block).ClipsOverflow()) {
    const IntPoint scrolled = static_cast<const BoxLayoutNode&>(block).ScrolledContentOffset();
    origin = origin.MinusPixels(scrolled.x, scrolled.y);
  }
  // Across the line: as far in as both its leading and its selection reach.
  const bool flipped =
      block.style() != nullptr &&
      block.style()->GetWritingMode() == runtime_base::kVerticalRightToLeftWritingMode;
  const SubpixelLength across = flipped ? std::min(line.line_bottom(), line.selection_bottom())
                                        : std::max(line.line_top(), line.selection_top());
  if (horizontal) return {x - origin.x(), across};
  return {across, x - origin.y()};
}

DisplayPosition PreviousLineCaretPosition(const DisplayPosition& caret, SubpixelLength x,
                                          EditableType type) {
  return LineCaretPosition(caret, x, type, /*forward=*/false);
}

DisplayPosition NextLineCaretPosition(const DisplayPosition& caret, SubpixelLength x,
                                      EditableType type) {
  return LineCaretPosition(caret, x, type, /*forward=*/true);
}

DisplayPosition PreviousParagraphCaretPosition(const DisplayPosition& caret, SubpixelLength x) {
  return ParagraphCaretPosition(caret, x, /*forward=*/false);
}

DisplayPosition NextParagraphCaretPosition(const DisplayPosition& caret, SubpixelLength x) {
  return ParagraphCaretPosition(caret, x, /*forward=*/true);
}

}  // namespace engine
