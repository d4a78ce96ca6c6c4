// Neighbour caret places, kept in the editable content the move started from by the clamps of
// editable_region_clamps.h, and skipping the white space after a place.
//
//   engine::DisplayPosition next =
//       engine::NextCaretPlace(caret, engine::BoundaryCrossing::Never);
//   if (next.IsNull()) return;  // the caret stays
//
// Main thread; style and layout must be up to date.
#ifndef ENGINE_EDITING_BOUNDARIES_CARET_PLACES_H_
#define ENGINE_EDITING_BOUNDARIES_CARET_PLACES_H_

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/editable_region_clamps.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

// Whether the position's anchor has no DOM parent (a shadow root counts) and the position
// stands at its first (last) offset.
bool IsAtStartOfTree(const Position& position);
bool IsAtEndOfTree(const Position& position);

// The next (previous) caret place in document order: StopAfter keeps it as found, SkipOver
// applies the boundary avoidance, Never the clamps. Null when there is none or it is the
// caret's own place.
DisplayPosition NextCaretPlace(const DisplayPosition& caret, BoundaryCrossing rule);
DisplayPosition PreviousCaretPlace(const DisplayPosition& caret, BoundaryCrossing rule);
FlatDisplayPosition PreviousCaretPlaceInFlatTree(const FlatDisplayPosition& caret);

// The caret place on the left (right) on screen, clamped in the direction document order goes
// there (after for left in a right-to-left block).
DisplayPosition CaretPlaceToLeft(const DisplayPosition& caret);
DisplayPosition CaretPlaceToRight(const DisplayPosition& caret);

// The position after the spaces, tabs and no-break spaces that follow `position` in its block,
// stopping before a newline.
Position SkipWhitespace(const Position& position);
FlatPosition SkipWhitespaceInFlatTree(const FlatPosition& position);

}  // namespace engine

#endif  // ENGINE_EDITING_BOUNDARIES_CARET_PLACES_H_
