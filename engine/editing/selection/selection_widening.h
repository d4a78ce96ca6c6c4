// The steps of working out a shown selection that widen its ends to the granularity it was made
// with and hold it inside the editing region it started in, and the kind of a pair of ends.
//
//   engine::Position start = engine::ExpandStartToGranularity(base, engine::kWordGranularity);
//   int32_t kind = engine::SelectionKindOf(start, end);   // 0 none, 1 caret, 2 range
//
// Stand-in: the selection widening of the selection-operations work replaces this. Until then
// every granularity leaves the ends where they are (as character granularity does) and the
// editing-region step changes nothing; SelectionKindOf is the real rule. Main thread.

#ifndef ENGINE_EDITING_SELECTION_SELECTION_WIDENING_H_
#define ENGINE_EDITING_SELECTION_SELECTION_WIDENING_H_

#include <stdint.h>

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class DisplaySelection;
class FlatDisplaySelection;

// The start of a selection at `place` widened to `granularity`.
Position ExpandStartToGranularity(const DisplayPosition& place, int32_t granularity);
// The end at `place` widened to `granularity`, given the already widened start.
Position ExpandEndToGranularity(const Position& start, const DisplayPosition& place,
                                int32_t granularity);
// Moves the ends of `selection` back inside the editing region its base lies in.
void KeepSelectionInsideEditingRegion(DisplaySelection* selection);
// 0 when `start` is null; 1 when the two are equal or slide back to the same caret place; else 2.
int32_t SelectionKindOf(const Position& start, const Position& end);

// The flat-tree twins.
FlatPosition ExpandStartToGranularityInFlatTree(const FlatDisplayPosition& place,
                                                int32_t granularity);
FlatPosition ExpandEndToGranularityInFlatTree(const FlatPosition& start,
                                              const FlatDisplayPosition& place,
                                              int32_t granularity);
void KeepSelectionInsideEditingRegionInFlatTree(FlatDisplaySelection* selection);
int32_t SelectionKindOfInFlatTree(const FlatPosition& start, const FlatPosition& end);

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_SELECTION_WIDENING_H_
