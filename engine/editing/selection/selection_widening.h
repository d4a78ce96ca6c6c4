// The steps of working out a shown selection that widen its ends to the granularity it was made
// with and hold it inside the editing region it started in, and the kind of a pair of ends.
//
//   engine::Position start = engine::ExpandStartToGranularity(base, engine::kWordGranularity);
//   int32_t kind = engine::SelectionKindOf(start, end);   // 0 none, 1 caret, 2 range
//
// Widening follows the unit: a word (the one before the caret at the end of a soft-wrapped line
// or of the content, and through the paragraph break when the word ends its paragraph), a
// sentence, a line, a paragraph (through its break) or the whole document; character granularity
// leaves the ends where they are. A form answers null where its unit has no boundary (a document
// without a root element); the shown selection then keeps the unwidened end. Callers bring style
// and layout up to date first. Main thread.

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
// Keeps `selection` inside the editing region its base lies in: a selection based in editable
// content has its ends pulled back into the base's outermost editable root; one based outside
// has its ends cut back to the content around the base that is not editable (none when there is
// no such place). An extent left in another region moves to the adjusted end on its side.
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
