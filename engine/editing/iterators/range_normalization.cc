/*
 * Builds ranges whose ends are parent-anchored, so each end is a container and an offset in it.
 * The display-position form only converts its two places, while the NormalizeRange forms first
 * move the start forward and the end backward to equivalent places, which reads layout. Both hold
 * a LayoutReadScope for their whole body, then compare the moved ends and put them in order.
 */
#include "engine/editing/iterators/range_normalization.h"

#include <optional>
#include <utility>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/position_comparison.h"

namespace engine {
namespace {

// Holds the document's lifecycle still while the equivalents are read from layout.
class LayoutReadScope {
 public:
  // A null node, or one without a document, leaves the optional empty and nothing is locked.
  explicit LayoutReadScope(Node* node) {
    Document* document = node != nullptr ? node->document() : nullptr;
    if (document != nullptr) lock_.emplace(*document);
  }

 private:
  std::optional<LifecycleTransitionLock> lock_;
};

}  // namespace

PositionRange MakeRangeFromDisplayPositions(const DisplayPosition& start,
                                            const DisplayPosition& end) {
  if (start.IsNull() || end.IsNull()) return PositionRange();
  Position from = start.position().ToParentAnchored();
  Position to = end.position().ToParentAnchored();
  // The conversion itself can yield null, so it is tested again after the inputs.
  if (from.IsNull() || to.IsNull()) return PositionRange();
  return PositionRange::Make(from, to);
}

PositionRange NormalizeRange(const PositionRange& range) {
  LayoutReadScope scope(range.start.AnchorNode());
  Position start =
      ForwardEquivalentPosition(range.start, BoundaryCrossing::StopAfter).ToParentAnchored();
  Position end =
      BackwardEquivalentPosition(range.end, BoundaryCrossing::StopAfter).ToParentAnchored();
  // Moving the ends towards each other can carry the start past the end, as when both begin at one
  // place whose forward and backward equivalents differ.
  if (ComparePositions(start, end) <= 0) return PositionRange::Make(start, end);
  return PositionRange::Make(end, start);
}

FlatPositionRange NormalizeRange(const FlatPositionRange& range) {
  LayoutReadScope scope(range.start.AnchorNode());
  FlatPositionRange result;
  result.start = ForwardEquivalentPositionInFlatTree(range.start, BoundaryCrossing::StopAfter)
                     .ToParentAnchored();
  result.end = BackwardEquivalentPositionInFlatTree(range.end, BoundaryCrossing::StopAfter)
                   .ToParentAnchored();
  if (ComparePositionsInFlatTreeForm(result.start, result.end) > 0) {
    std::swap(result.start, result.end);
  }
  return result;
}

}  // namespace engine
