/*
 * Turns the owner's flat-tree selection into selection states on layout objects, and asks for
 * repaint where those states or the end offsets changed. A commit runs only while an update is
 * flagged: it works out the range to paint, moves its ends inwards to caret candidates and hands
 * the layout objects to the step that swaps old states for new. The painted ends are remembered as
 * nodes with offsets, and layout objects are looked up from them each time. Measuring and
 * repainting walk the tree between those remembered ends, so they see the last committed
 * selection; measuring commits first.
 */
#include "engine/editing/selection/painted_selection.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/dom/collections/range.h"
#include "engine/dom/names/float_quad.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/line_boundaries.h"
#include "engine/editing/positions/editing_node_offsets.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_cache.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/box_tree_painter.h"

namespace engine {
namespace {

// The first object after `node`'s subtree in pre-order.
LayoutNode* NextAfterSubtree(const LayoutNode* node) {
  // Climbs until some ancestor has a next sibling. Null means the subtree was the last in the
  // tree, and a walk that uses it as its stop then runs to the end of the tree.
  for (const LayoutNode* at = node; at != nullptr; at = at->Parent()) {
    if (LayoutNode* next = at->NextSibling()) return next;
  }
  return nullptr;
}

// The block the object's contents lie in: its nearest block container ancestor.
LayoutNode* ContainingBlockOf(const LayoutNode* node) {
  // Starts at the parent, so a block is never its own containing block and repeated calls climb
  // strictly upwards.
  for (LayoutNode* at = node->Parent(); at != nullptr; at = at->Parent()) {
    if (at->IsBlockContainer() || at->IsLayoutView()) return at;
  }
  return nullptr;
}

// Visits the walk from `start` up to ObjectAfterOffset(end, end_offset).
template <typename Visit>
void WalkSelection(LayoutNode* start, LayoutNode* end, int32_t end_offset, Visit visit) {
  // A missing end visits nothing, which is how an empty selection passes through all the callers.
  if (start == nullptr || end == nullptr) return;
  // The stop object is exclusive and is found before the first visit.
  const LayoutNode* stop = ObjectAfterOffset(end, end_offset);
  for (LayoutNode* at = start; at != nullptr && at != stop; at = at->NextInPreOrder()) {
    visit(at);
  }
}

using StateTable = std::unordered_map<LayoutNode*, uint32_t>;

// Objects of the walk that are selected (leaves, or the two ends, with a nonzero state) and,
// unless `skip_blocks`, their containing blocks up to the layout view.
void CollectSelected(LayoutNode* start, LayoutNode* end, int32_t end_offset, bool skip_blocks,
                     StateTable* objects, StateTable* blocks) {
  // States are copied as they are at this moment, so the caller can compare them after the objects
  // have changed.
  WalkSelection(start, end, end_offset, [&](LayoutNode* at) {
    if (!(IsSelectionLeaf(*at) || at == start || at == end)) return;
    if (at->selection_state() == kSelectionStateNone) return;
    objects->emplace(at, at->selection_state());
    if (skip_blocks) return;
    for (LayoutNode* block = ContainingBlockOf(at); block != nullptr && !block->IsLayoutView();
         block = ContainingBlockOf(block)) {
      // A block already in the table had its ancestors recorded by an earlier object, so the climb
      // can end here.
      if (!blocks->emplace(block, block->selection_state()).second) break;
    }
  });
}

// Only the look changes with the selection, so this asks for repaint without reporting moved or
// resized boxes.
void InvalidateForSelection(LayoutNode* node) {
  node->RequestPaintInvalidationWithoutGeometryChange(kPaintInvalidationForSelection);
}

// The offset a position stands for in its anchor: its own offset, or the anchor's caret maximum
// offset for a position after the anchor or after its children.
int32_t OffsetInAnchor(const FlatPosition& position) {
  if (position.Kind() == AnchorKind::AfterChildren || position.Kind() == AnchorKind::After) {
    return CaretMaxOffset(position.AnchorNode());
  }
  return position.StoredOffset();
}

// A position without an anchor counts as usable, so an empty selection still gets through to clear
// the painting. Only an anchor that is out of the tree or in another document fails.
bool IsUsable(const FlatPosition& position, const Document* document) {
  Node* node = position.AnchorNode();
  return node == nullptr || (node->IsConnected() && node->document() == document);
}

}  // namespace

// Leaves are what carry the inside state: text and atomic inline boxes. Other boxes get a state
// here only when they are an end of the selection.
bool IsSelectionLeaf(const LayoutNode& node) {
  if (node.IsTextNode()) return true;
  return node.IsInlineLevel() && node.HasFlagA(LayoutNode::kAtomicInlineLevel);
}

// The first object past the selection, for use as an exclusive stop. For an end with children A
// and B, offset 1 gives B, so A's subtree is still walked. A text object has no children, so any
// offset gives the object after it; so does a negative offset or one at or past the child count.
LayoutNode* ObjectAfterOffset(LayoutNode* end, int32_t end_offset) {
  if (end == nullptr) return nullptr;
  if (end_offset >= 0) {
    LayoutNode* child = end->FirstChild();
    for (int32_t i = 0; child != nullptr && i < end_offset; ++i) child = child->NextSibling();
    if (child != nullptr) return child;
  }
  return NextAfterSubtree(end);
}

// Affinity matters at a soft line wrap, where one position can belong to the end of one line or
// the start of the next; 0 picks the upstream line.
FlatPosition EndOfLineInEditingRootInFlatTree(const FlatPosition& caret, int32_t affinity) {
  if (caret.IsNull()) return FlatPosition();
  const FlatDisplayPosition line_end = LineEndPositionInFlatTree(FlatDisplayPosition::FromPosition(
      caret, affinity == 0 ? Affinity::kUpstream : Affinity::kDownstream));
  return line_end.position();
}

// Base and extent come back in document order, whichever way the user selected, since painting
// needs no direction. A result without ends means there is nothing to paint.
FlatSelectionEndpoints PaintedSelection::PaintRange(const FlatDisplaySelection& selection) const {
  FlatSelectionEndpoints result;
  result.affinity = 1;
  if (selection.IsNone()) return result;
  // 1. A block caret shows the character after the caret, except at its line's end.
  bool block_caret = false;
  // Only a caret can become a block caret; a range is painted as a range even while the flag is
  // set.
  if (selection.IsCaret() && owner_ != nullptr &&
      (owner_->caret().phase_flags() & CaretKeeper::kBlockCaret) != 0) {
    const FlatPosition canonical = CanonicalCaretPositionInFlatTree(selection.end());
    const FlatPosition line_end = EndOfLineInEditingRootInFlatTree(canonical, selection.affinity());
    block_caret = !canonical.IsNull() && !(line_end == canonical);
  }
  // 2. In a text control the stored ends are painted as they are.
  Node* start_container = selection.start().ContainerNode();
  // This branch skips canonicalization.
  if (start_container != nullptr && TextControlHostOf(start_container) != nullptr) {
    if (selection.start().IsNull()) return result;
    result.base = selection.start();
    result.extent = selection.end();
    if (block_caret) {
      Node* node = selection.extent().AnchorNode();
      const int32_t offset = OffsetInAnchor(selection.extent());
      Node* child = node != nullptr && offset >= 0
                        ? FlatTreeChildAt(node, static_cast<uint32_t>(offset))
                        : nullptr;
      if (child != nullptr) {
        result.extent = IsAtomicNode(child) || child->IsTextNode()
                            ? (child->IsTextNode() ? FlatPosition::Make(child, 0)
                                                   : FlatPosition::BeforeNodeInParent(child))
                            : FlatPosition::FirstInNode(child);
      } else if (node != nullptr &&
                 (FlatTreeFirstChild(node) != nullptr || offset >= CaretMaxOffset(node))) {
        // No character follows inside this node, so the extent goes behind it. In a text node with
        // caret maximum 5, offset 5 lands here.
        result.extent = FlatPosition::AfterNodeInParent(node);
      } else if (node != nullptr) {
        // Takes in exactly one character: a caret at offset 2 of a text node with caret maximum 5
        // is painted from 2 to 3.
        result.extent = FlatPosition::Make(node, offset + 1);
      }
    }
    return result;
  }
  // 3. Canonical ends: the start downstream for a range, the end upstream.
  const bool range = selection.IsRange();
  const FlatPosition start = CanonicalCaretPositionInFlatTree(selection.start());
  if (start.IsNull()) return result;
  FlatPosition end = CanonicalCaretPositionInFlatTree(selection.end());
  // The next caret candidate after the start makes the caret a range one step long, which the
  // commit then paints like any other range.
  if (block_caret) end = NextCaretCandidate(start);
  if (end.IsNull()) return result;
  result.base = start;
  result.extent = end;
  // 4.
  result.affinity = range ? 1 : selection.affinity();
  return result;
}

void PaintedSelection::Commit(LayoutNode* layout_view) {
  // 1.
  if (!needs_update()) return;
  // The flag goes down before the checks below, so a commit that returns early is not tried again
  // until an update is flagged anew.
  set_needs_update(false);
  if (owner_ == nullptr || layout_view == nullptr) return;
  Document* document = layout_view->GetDocument();
  // 2.
  // The stored ends are looked at too: the flat-tree form of a selection in removed nodes has
  // no ends at all, and would otherwise clear the painting.
  const SelectionEndpoints& stored = owner_->cache().endpoints();
  for (const Position* end : {&stored.base, &stored.extent}) {
    Node* node = end->AnchorNode();
    if (node != nullptr && (!node->IsConnected() || node->document() != document)) return;
  }
  const FlatDisplaySelection& selection = owner_->cache().RefreshFlatTree();
  // Returning here leaves the states already painted as they are, unlike the caret case below,
  // which clears them.
  if (!IsUsable(selection.start(), document) || !IsUsable(selection.end(), document) ||
      !IsUsable(selection.extent(), document)) {
    return;
  }
  // 3.
  // The ends to paint carry granularity 0: they are not widened again.
  const FlatSelectionEndpoints paint = PaintRange(selection);
  const FlatDisplaySelection shown = FlatDisplaySelection::FromEndpoints(paint);
  // A plain caret or an empty selection has no highlight, so any earlier one is removed.
  if (!shown.IsRange()) {
    Clear();
    return;
  }
  // 4. The ends move inwards to the rendered places that bound what is visibly selected.
  FlatPosition start = shown.start();
  FlatPosition end = shown.end();
  const FlatPosition forward =
      ForwardEquivalentPositionInFlatTree(start, BoundaryCrossing::StopAfter);
  // The moved position is taken only if a caret can really stand there; otherwise the end stays
  // where it was.
  if (IsCaretCandidateInFlatTree(forward)) start = forward;
  const FlatPosition backward =
      BackwardEquivalentPositionInFlatTree(end, BoundaryCrossing::StopAfter);
  if (IsCaretCandidateInFlatTree(backward)) end = backward;
  if (start.IsNull() || end.IsNull()) return;
  // Two ends that share one canonical caret place have nothing visible between them.
  if (CanonicalCaretPositionInFlatTree(start) == CanonicalCaretPositionInFlatTree(end)) return;
  // 5.
  Node* start_node = start.AnchorNode();
  Node* end_node = end.AnchorNode();
  // States live on layout objects, so an end whose node is not rendered has nothing to carry one.
  if (start_node->GetLayoutNode() == nullptr || end_node->GetLayoutNode() == nullptr) return;
  // 6.
  SetSelection(start_node->GetLayoutNode(), OffsetInAnchor(start), end_node->GetLayoutNode(),
               OffsetInAnchor(end), false);
}

// Replaces the painted selection in a fixed order: record the old states, clear them, store the
// new ends, set the new states, then compare both sets to find what to repaint. Null objects for
// both ends clear it; `skip_blocks` leaves the old containing blocks out of the comparison.
void PaintedSelection::SetSelection(LayoutNode* start, int32_t start_offset, LayoutNode* end,
                                    int32_t end_offset, bool skip_blocks) {
  // 1.
  if ((start == nullptr) != (end == nullptr)) return;
  // An end object without a state is a layout object made again since the last commit: the
  // selection is painted anew though its values did not change.
  if (start == start_object() && end == end_object() && start_offset == start_offset_ &&
      end_offset == end_offset_ &&
      (start == nullptr || (start->selection_state() != kSelectionStateNone &&
                            end->selection_state() != kSelectionStateNone))) {
    return;
  }
  // The old ends are read now because step 4 overwrites the fields they are derived from.
  LayoutNode* const old_start = start_object();
  LayoutNode* const old_end = end_object();
  const int32_t old_start_offset = start_offset_;
  const int32_t old_end_offset = end_offset_;
  // 2.
  StateTable old_objects;
  StateTable old_blocks;
  // This has to come before step 3: once the states are cleared, the collection would skip every
  // object.
  CollectSelected(old_start, old_end, old_end_offset, skip_blocks, &old_objects, &old_blocks);
  // 3.
  for (auto& [object, state] : old_objects) object->SetSelectionState(kSelectionStateNone);
  // 4.
  start_ = start != nullptr ? start->GetNode() : nullptr;
  end_ = end != nullptr ? end->GetNode() : nullptr;
  start_offset_ = start_offset;
  end_offset_ = end_offset;
  // 5.
  auto set_state = [](LayoutNode* node, uint32_t state) {
    if (node->selection_state() != state) node->SetSelectionState(state);
  };
  if (start != nullptr) {
    if (start == end) {
      set_state(start, kSelectionStateStartAndEnd);
    } else {
      set_state(start, kSelectionStateStart);
      set_state(end, kSelectionStateEnd);
    }
    WalkSelection(start, end, end_offset, [&](LayoutNode* at) {
      // The ends are left out so that their start and end states are not replaced by the inside
      // state.
      if (at != start && at != end && IsSelectionLeaf(*at)) set_state(at, kSelectionStateInside);
    });
  }
  // 6.
  StateTable new_objects;
  StateTable new_blocks;
  // Collected only now, because objects without a state are skipped and the new states have just
  // been set.
  CollectSelected(start, end, end_offset, false, &new_objects, &new_blocks);
  // 7.
  Document* document = owner_ != nullptr ? owner_->document() : nullptr;
  // The states are already in place by now; without a layout view only the repaint requests are
  // dropped.
  if (document == nullptr || document->layout_view() == nullptr) return;
  for (auto& [object, state] : old_objects) {
    // An end object can keep its state while its highlight changes: when the end offset in the
    // same text goes from 5 to 8, the state stays the same and only the offset comparison catches
    // it.
    const bool changed =
        object->selection_state() != state ||
        (object == old_start && object == start && old_start_offset != start_offset) ||
        (object == old_end && object == end && old_end_offset != end_offset);
    if (changed) InvalidateForSelection(object);
    // Objects in both sets are settled here, so what remains in the new table is newly selected.
    new_objects.erase(object);
  }
  bool scheduled = false;
  for (auto& [object, state] : new_objects) {
    LayoutNode* block = ContainingBlockOf(object);
    // An object that is due for a full repaint, itself or through its block, will show its new
    // state anyway.
    if (object->full_paint_invalidation_reason() != 0 ||
        (block != nullptr && block->full_paint_invalidation_reason() != 0)) {
      continue;
    }
    InvalidateForSelection(object);
    scheduled = true;
  }
  if (scheduled && owner_->frame() != nullptr && owner_->frame()->view() != nullptr) {
    owner_->frame()->view()->ScheduleVisualUpdate();
  }
  for (auto& [block, state] : old_blocks) {
    // Old blocks are compared with the state recorded in step 2; blocks that are only in the new
    // table are always repainted.
    if (block->selection_state() != state) InvalidateForSelection(block);
    new_blocks.erase(block);
  }
  for (auto& [block, state] : new_blocks) InvalidateForSelection(block);
  // 8. The tables go with this call.
}

// Looked up through the node on each call, so a layout object made again for the same node is
// found; null when the node has none now.
LayoutNode* PaintedSelection::start_object() const {
  return start_ != nullptr ? start_->GetLayoutNode() : nullptr;
}

LayoutNode* PaintedSelection::end_object() const {
  return end_ != nullptr ? end_->GetLayoutNode() : nullptr;
}

// The two nodes are held as traced members, so a collection keeps them alive while they are the
// painted ends.
void PaintedSelection::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(start_);
  tracer->TraceMember(end_);
}

// Offset -1 is also what a reset stores, so clearing an already empty painting matches the early
// return and does no work.
void PaintedSelection::Clear() { SetSelection(nullptr, -1, nullptr, -1, true); }

// Forgets the ends without touching layout objects: states are not cleared and no repaint is asked
// for, unlike a clear.
void PaintedSelection::Reset() {
  set_needs_update(false);
  start_ = end_ = nullptr;
  start_offset_ = end_offset_ = -1;
}

gfx2d::IntRect PaintedSelection::AbsoluteBounds() {
  Document* document = owner_ != nullptr ? owner_->document() : nullptr;
  if (document == nullptr) return {};
  // 1.
  Commit(document->layout_view());
  LayoutNode* const start = start_object();
  LayoutNode* const end = end_object();
  // 2. Each selected object's part of the selection, in document coordinates.
  float left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  auto unite = [&](const FloatQuad& quad) {
    // The first corner seeds all four edges; starting from zero would wrongly stretch the box to
    // the document's origin.
    for (const FloatPoint& point : {quad.p1, quad.p2, quad.p3, quad.p4}) {
      if (!any) {
        left = right = point.x;
        top = bottom = point.y;
        any = true;
      }
      left = std::min(left, point.x);
      right = std::max(right, point.x);
      top = std::min(top, point.y);
      bottom = std::max(bottom, point.y);
    }
  };
  WalkSelection(start, end, end_offset_, [&](LayoutNode* at) {
    if (!(IsSelectionLeaf(*at) || at == start || at == end)) return;
    if (at->selection_state() == kSelectionStateNone) return;
    // Geometry still to be laid out is not measured.
    if (at->NeedsLayout()) return;
    if (LayoutNode* block = ContainingBlockOf(at); block != nullptr && block->NeedsLayout()) {
      return;
    }
    Node* node = at->GetNode();
    if (node == nullptr) return;
    Range* range = nullptr;
    if (at->IsTextNode()) {
      int32_t from = 0;
      int32_t to = 0;
      // The ends let the text object work out its own selected characters, which may be a part of
      // the text for an end object; an object with none selected adds nothing.
      const runtime_base::PaintedSelectionEnds ends{start, start_offset_, end, end_offset_, 0};
      if (!runtime_base::SelectedTextRange(*at, CaretMaxOffset(node), ends, &from, &to)) return;
      range = Range::CreateWithBoundaries(document, node, static_cast<uint32_t>(from), node,
                                          static_cast<uint32_t>(to));
    } else if (Node* parent = node->parentNode()) {
      // An atomic inline is measured whole, as the range around it in its parent: the third child
      // gives offsets 2 to 3.
      const uint32_t index = node->NodeIndex();
      range = Range::CreateWithBoundaries(document, parent, index, parent, index + 1);
    }
    if (range == nullptr) return;
    std::vector<FloatQuad> quads;
    range->CollectQuads(&quads);
    range->Detach();
    for (const FloatQuad& quad : quads) {
      const float width = std::max({quad.p1.x, quad.p2.x, quad.p3.x, quad.p4.x}) -
                          std::min({quad.p1.x, quad.p2.x, quad.p3.x, quad.p4.x});
      const float height = std::max({quad.p1.y, quad.p2.y, quad.p3.y, quad.p4.y}) -
                           std::min({quad.p1.y, quad.p2.y, quad.p3.y, quad.p4.y});
      // Quads without area, such as those of collapsed text, would otherwise pull the box towards
      // places where nothing is shown.
      if (width > 0 && height > 0) unite(quad);
    }
  });
  if (!any) return {};
  // 3. Pixel-snapped: the edges rounded to whole pixels.
  const int32_t x = static_cast<int32_t>(std::lround(left));
  const int32_t y = static_cast<int32_t>(std::lround(top));
  return {x, y, static_cast<int32_t>(std::lround(right)) - x,
          static_cast<int32_t>(std::lround(bottom)) - y};
}

// Asks for a repaint of the selected objects as they stand, with no commit and no state changed.
// Containing blocks are not included.
void PaintedSelection::InvalidateSelectedObjects() {
  LayoutNode* const start = start_object();
  LayoutNode* const end = end_object();
  WalkSelection(start, end, end_offset_, [&](LayoutNode* at) {
    if (at->selection_state() == kSelectionStateNone) return;
    if (IsSelectionLeaf(*at) || at == start || at == end) InvalidateForSelection(at);
  });
}

}  // namespace engine
