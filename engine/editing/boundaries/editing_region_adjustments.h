// Small position adjustments that the boundary searches and caret moves share: the highest node
// sharing a position's editability, keeping a found place inside (or just outside) the editable
// content of an anchor, the place a backward walk starts from, and the range from a position to
// the end of its block.
//
//   engine::DisplayPosition kept =
//       engine::AvoidCrossingEditingBoundariesForward(found, caret.position());
//
// Main thread; style and layout must be up to date.
#ifndef ENGINE_EDITING_BOUNDARIES_EDITING_REGION_ADJUSTMENTS_H_
#define ENGINE_EDITING_BOUNDARIES_EDITING_REGION_ADJUSTMENTS_H_

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"

namespace engine {

class Node;

// The highest inclusive ancestor of the position's container whose parent is as editable as the
// anchor, never climbing past the document element or out of a shadow root; null without an
// anchor or a document element.
Node* SameEditabilityRoot(const Position& position);
Node* SameEditabilityRootInFlatTree(const FlatPosition& position);
// A found place in other editable content than the anchor's: inside the anchor's outermost
// editable root it becomes the nearest editable place after (before) it there. Seen from
// content that is not editable, forward lands right after the other editable root, backward on
// the last caret place before it. Never null for a non-null candidate unless no such place is.
DisplayPosition AvoidCrossingEditingBoundariesForward(const DisplayPosition& candidate,
                                                      const Position& anchor);
DisplayPosition AvoidCrossingEditingBoundariesBackward(const DisplayPosition& candidate,
                                                       const Position& anchor);
// The forward form over the flat tree; editable roots are those of the node-tree forms.
FlatDisplayPosition AvoidCrossingEditingBoundariesForwardInFlatTree(
    const FlatDisplayPosition& candidate, const FlatPosition& anchor);
// A position after its anchor turned into the offset a backward walk starts from: the anchor's
// last caret offset (a user-select-contain control keeps its place as an offset in itself).
Position PositionForBackwardIteration(const Position& position);
FlatPosition PositionForBackwardIterationInFlatTree(const FlatPosition& position);
// From the range's start to the end of the nearest block flow around it; the empty range when
// the start has no container or the document no document element.
PositionRange RangeToEndOfEnclosingBlock(const PositionRange& range);
FlatPositionRange RangeToEndOfEnclosingBlockInFlatTree(const FlatPositionRange& range);

}  // namespace engine

#endif  // ENGINE_EDITING_BOUNDARIES_EDITING_REGION_ADJUSTMENTS_H_
