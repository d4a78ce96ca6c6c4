// Caret steps left and right on screen. In a line that mixes left-to-right and right-to-left
// text, one step to the left is not the logically previous place: these walk the leaves of the
// caret's line in visual order, by their bidi levels, by grapheme clusters inside text, and fall
// back to the logical neighbour (in the direction the block's own direction maps to) where the
// line offers nothing further.
//
//   engine::Position left = engine::LeftDistinctCaretCandidate(caret.position(), caret.affinity());
//
// Both give the null position where there is no place to go. Every walk is bounded and stops
// when it comes back to a place it has tried, so no arrangement of boxes can make them spin.
// Callers bring style and layout up to date first. Main thread.
#ifndef ENGINE_EDITING_ITERATORS_BIDI_CARET_STEPS_H_
#define ENGINE_EDITING_ITERATORS_BIDI_CARET_STEPS_H_

#include "engine/editing/positions/position.h"
#include "engine/layout/affinity_position.h"

namespace engine {

// The caret place one visual step left of (`position`, `affinity`).
Position LeftDistinctCaretCandidate(const Position& position, Affinity affinity);
// The caret place one visual step right of it.
Position RightDistinctCaretCandidate(const Position& position, Affinity affinity);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_BIDI_CARET_STEPS_H_
