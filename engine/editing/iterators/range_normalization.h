// Ranges made from caret places: a range between two display positions, and a range whose ends
// are moved to the equivalent places that editing acts on (the start forward, the end backward),
// in order.
//
//   engine::PositionRange range = engine::NormalizeRange(selection_range);
//
// Main thread; layout must be up to date (no update starts meanwhile).
#ifndef ENGINE_EDITING_ITERATORS_RANGE_NORMALIZATION_H_
#define ENGINE_EDITING_ITERATORS_RANGE_NORMALIZATION_H_

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/position_range.h"

namespace engine {

// The range between the parent-anchored forms of the two places; empty when either is null.
PositionRange MakeRangeFromDisplayPositions(const DisplayPosition& start,
                                            const DisplayPosition& end);

// The start moved to its forward equivalent and the end to its backward one, both
// parent-anchored; the two may cross, and are then swapped so the start comes first.
PositionRange NormalizeRange(const PositionRange& range);
FlatPositionRange NormalizeRange(const FlatPositionRange& range);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_RANGE_NORMALIZATION_H_
