// Line breaks and paragraph breaks as editing commands meet them: whether a line break already
// stands at a place (a line break element, or a line feed the text's style keeps), and where
// style computation for a selection starts (past a paragraph break the selection starts right
// before).
//
//   if (!HasLineBreakAtPosition(caret)) InsertLineBreak(...);
//   Position from = SelectionStartForStyleQuery(selection_start);
//
// Callers bring style and layout up to date first. Main thread.

#ifndef ENGINE_EDITING_EDITS_LINE_BREAKS_AT_POSITIONS_H_
#define ENGINE_EDITING_EDITS_LINE_BREAKS_AT_POSITIONS_H_

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

// True at the first editing place of a line break element, and at a line feed of a laid-out
// text whose style keeps line breaks; false for the null position.
bool HasLineBreakAtPosition(const Position& position);
// The same for the forward equivalent of the display position's position.
bool HasLineBreakAtDisplayPosition(const DisplayPosition& position);

// The forward equivalent of the position's caret place, moved on to the next caret place when it
// is the end of its paragraph; null for a null (or unrenderable) position.
Position SelectionStartForStyleQuery(const Position& position);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_LINE_BREAKS_AT_POSITIONS_H_
