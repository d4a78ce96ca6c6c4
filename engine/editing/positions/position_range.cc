/*
 * Converts between live ranges and pairs of editing positions, for the DOM tree and the flat tree.
 * The flat form is derived from the DOM pair, so both start from the same boundary points, while
 * the way back to a live range first rewrites each end as a parent and an offset. Start and end
 * are kept in the order given; putting them in tree order is left to the caller.
 */
#include "engine/editing/positions/position_range.h"

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"

namespace engine {

PositionRange PositionRange::FromRange(Range* range) {
  if (range == nullptr) return PositionRange();
  int32_t start_offset = range->start().Offset();
  int32_t end_offset = range->end().Offset();
  return {Position::Make(range->start().container(), start_offset),
          Position::Make(range->end().container(), end_offset)};
}

Document* PositionRange::GetDocument() const {
  Node* anchor = start.AnchorNode();
  return anchor != nullptr && anchor->scope() != nullptr ? anchor->scope()->document() : nullptr;
}

Node* PositionRange::CommonAncestorContainer() const {
  Node* a = start.ContainerNode();
  Node* b = end.ContainerNode();
  if (a == nullptr || b == nullptr) return nullptr;
  // The climb uses DOM parents, and a shadow root has none, so the search does not cross from a
  // shadow tree to its host.
  return CommonAncestorByParentFunction(a, b, &DomParentOf);
}

std::pair<Node*, Node*> PositionRange::NodeBounds() const {
  return {start.RangeFirstNode(), end.RangePastLastNode()};
}

Range* PositionRange::ToRange() const {
  Document* document = GetDocument();
  if (document == nullptr) return nullptr;
  Position from = start.ToParentAnchored();
  Position to = end.ToParentAnchored();
  Range* range = Range::Create(document);
  // A null end is skipped, which leaves that boundary where Range::Create put it.
  if (from.AnchorNode() != nullptr) range->SetStart(from.AnchorNode(), from.StoredOffset());
  if (to.AnchorNode() != nullptr) range->SetEnd(to.AnchorNode(), to.StoredOffset());
  return range;
}

FlatPositionRange FlatPositionRange::FromRange(Range* range) {
  PositionRange dom = PositionRange::FromRange(range);
  return {ToFlatPosition(dom.start), ToFlatPosition(dom.end)};
}

PositionRange PositionRange::OfNodeContents(Node* node) {
  // Text "abc" gives offsets 0 and 3.
  if (node->IsTextNode()) {
    return {Position::Make(node, 0),
            Position::Make(node, static_cast<int32_t>(node->OffsetLength()))};
  }
  return {Position(node, AnchorKind::BeforeChildren), Position(node, AnchorKind::AfterChildren)};
}

PositionRange PositionRange::FromStartAndEnd(const Position& start, const Position& end) {
  // Only the start decides: a null end beside a valid start is kept as it is.
  if (start.IsNull()) return {};
  return {start, end};
}

FlatPositionRange FlatPositionRange::OfNodeContents(Node* node) {
  if (node->IsTextNode()) {
    return {FlatPosition::Make(node, 0), FlatPosition::Make(node, FlatOffsetLength(node))};
  }
  return {FlatPosition::WithKind(node, 0, AnchorKind::BeforeChildren),
          FlatPosition::WithKind(node, 0, AnchorKind::AfterChildren)};
}

}  // namespace engine
