/*
 * Editability adjustments compare the outermost editable roots of two positions and return the
 * candidate untouched when they match, otherwise moving it to a place that suits the anchor's
 * side. The other helpers climb to a node of equal editability, turn an after-node position into
 * an offset, or stretch a range to its block's end. Flat-tree forms repeat the node-tree logic,
 * converting positions where a lookup works on the node tree.
 */
#include "engine/editing/boundaries/editing_region_adjustments.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/editable_place_searches.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"

namespace engine {

namespace {

Element* DocumentElementOf(const Node* node) {
  Document* document = node->document();
  return document != nullptr ? document->documentElement() : nullptr;
}

// Climbs from the container while the parent (by `parent_of`) is as editable as the anchor.
template <typename Pos, typename ParentOf>
Node* SameEditabilityRootWith(const Pos& position, ParentOf parent_of) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return nullptr;
  Element* document_element = DocumentElementOf(anchor);
  if (document_element == nullptr) return nullptr;
  Node* node = position.ContainerNode();
  if (node == nullptr) return nullptr;
  // Editability is read from the anchor although the climb starts at the container. For a position
  // before a non-editable image in an editable paragraph, the parents are therefore compared with
  // the image, not with the paragraph.
  const bool editable = anchor->IsEditableByStyle();
  while (node != document_element && !node->IsShadowRoot()) {
    Node* parent = parent_of(node);
    // Looks at the parent before stepping, so the node kept is the last one below the change. With
    // editable text in a paragraph in an editable div in a plain body, the climb goes text,
    // paragraph, div and stops there because body differs. A shadow root as parent also ends it,
    // leaving the node just below that root.
    if (parent == nullptr || parent->IsShadowRoot() || parent->IsEditableByStyle() != editable) {
      break;
    }
    node = parent;
  }
  return node;
}

}  // namespace

Node* SameEditabilityRoot(const Position& position) {
  return SameEditabilityRootWith(position, [](const Node* node) { return node->parentNode(); });
}

Node* SameEditabilityRootInFlatTree(const FlatPosition& position) {
  return SameEditabilityRootWith(position, [](const Node* node) { return FlatTreeParent(node); });
}

DisplayPosition AvoidCrossingEditingBoundariesForward(const DisplayPosition& candidate,
                                                      const Position& anchor) {
  if (candidate.IsNull()) return candidate;
  Node* anchor_root = OutermostEditableRoot(anchor);
  Node* candidate_root = OutermostEditableRoot(candidate.position());
  // Also true when both roots are null, that is, when neither side is editable; past this line at
  // most one root can be null.
  if (anchor_root == candidate_root) return candidate;
  // The roots differ, so with no anchor root the candidate's root is known to be non-null and can
  // be stepped over as a whole.
  if (anchor_root == nullptr) {
    return DisplayPosition::FromPosition(Position::AfterNodeInParent(candidate_root),
                                         Affinity::kDownstream);
  }
  // The anchor is editable and the candidate lies outside its root or in another one, so the
  // search continues forward from the candidate but accepts only places within the anchor's root.
  return MakeDisplayPosition(
      {FirstEditablePlaceAfterInRoot(candidate.position(), anchor_root), Affinity::kDownstream});
}

FlatDisplayPosition AvoidCrossingEditingBoundariesForwardInFlatTree(
    const FlatDisplayPosition& candidate, const FlatPosition& anchor) {
  if (candidate.IsNull()) return candidate;
  // Outermost roots are looked up on node-tree positions, so both flat positions are converted
  // first; the search and the result stay in the flat tree.
  Node* anchor_root = OutermostEditableRoot(DomTreePositionOf(anchor));
  Node* candidate_root = OutermostEditableRoot(DomTreePositionOf(candidate.position()));
  if (anchor_root == candidate_root) return candidate;
  if (anchor_root == nullptr) {
    return FlatDisplayPosition::FromPosition(FlatPosition::AfterNodeInParent(candidate_root),
                                             Affinity::kDownstream);
  }
  return MakeDisplayPositionInFlatTree(
      {FirstEditablePlaceAfterInRoot(candidate.position(), anchor_root), Affinity::kDownstream});
}

DisplayPosition AvoidCrossingEditingBoundariesBackward(const DisplayPosition& candidate,
                                                       const Position& anchor) {
  if (candidate.IsNull()) return candidate;
  Node* anchor_root = OutermostEditableRoot(anchor);
  Node* candidate_root = OutermostEditableRoot(candidate.position());
  if (anchor_root == candidate_root) return candidate;
  if (anchor_root != nullptr) {
    return MakeDisplayPosition(
        {LastEditablePlaceBeforeInRoot(candidate.position(), anchor_root), Affinity::kDownstream});
  }
  // Starting just before the other root keeps the backward search from landing inside it. The step
  // can find nothing, in which case the null position carries through to the result.
  return MakeDisplayPosition(
      {PreviousDistinctCaretCandidate(Position::BeforeNodeInParent(candidate_root)),
       Affinity::kDownstream});
}

Position PositionForBackwardIteration(const Position& position) {
  if (position.Kind() != AnchorKind::After) return position;
  Node* anchor = position.AnchorNode();
  // This case must come first: such a control is treated as one unit, so its position becomes an
  // offset on the control and its caret offsets are not consulted.
  if (ContainsSelectionAsControl(anchor)) return position.ToOffsetInAnchor();
  return Position::FromNodeAndOffset(anchor, CaretMaxOffsetOf(anchor));
}

FlatPosition PositionForBackwardIterationInFlatTree(const FlatPosition& position) {
  if (position.Kind() != AnchorKind::After) return position;
  Node* anchor = position.AnchorNode();
  if (ContainsSelectionAsControl(anchor)) return position.ToOffsetInAnchor();
  // The offset position is built in the node tree and then converted, unlike the control case
  // above, which stays in the flat tree throughout.
  return ToFlatPosition(Position::FromNodeAndOffset(anchor, CaretMaxOffsetOf(anchor)));
}

// Only the start of the given range matters; its end is replaced, so a collapsed range is enough
// to ask for the rest of a block.
PositionRange RangeToEndOfEnclosingBlock(const PositionRange& range) {
  Node* container = range.start.ContainerNode();
  if (container == nullptr || DocumentElementOf(container) == nullptr) return PositionRange();
  Element* block = NearestBlockFlowElement(container);
  if (block == nullptr) return PositionRange();
  // The end is anchored on the block after its children, so it covers whatever follows the start
  // inside the block, nested elements included.
  return PositionRange::Make(range.start, Position(block, AnchorKind::AfterChildren));
}

FlatPositionRange RangeToEndOfEnclosingBlockInFlatTree(const FlatPositionRange& range) {
  Node* container = range.start.ContainerNode();
  if (container == nullptr || DocumentElementOf(container) == nullptr) return FlatPositionRange();
  Element* block = NearestBlockFlowElement(container);
  if (block == nullptr) return FlatPositionRange();
  return {range.start, FlatPosition(block, AnchorKind::AfterChildren)};
}

}  // namespace engine
