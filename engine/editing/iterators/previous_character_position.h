// The rendered place one character back from a caret place, inside its editing root: what
// deleting or moving by one character backwards starts from. At a line start (or from a place
// that is no caret candidate) the first caret candidate behind it counts; elsewhere the first
// place behind it the caret would be drawn apart from.
//
//   engine::Position back = engine::PreviousCharacterPosition(p, engine::Affinity::kDownstream);
//
// Callers bring style and layout up to date first. Main thread.
#ifndef ENGINE_EDITING_ITERATORS_PREVIOUS_CHARACTER_POSITION_H_
#define ENGINE_EDITING_ITERATORS_PREVIOUS_CHARACTER_POSITION_H_

#include "engine/editing/positions/position.h"
#include "engine/layout/affinity_position.h"

namespace engine {

// The place one character before `position`; the position itself when there is none inside its
// editing root; null for the null position.
Position PreviousCharacterPosition(const Position& position, Affinity affinity);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_PREVIOUS_CHARACTER_POSITION_H_
