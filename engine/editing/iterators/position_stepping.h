// One step from a position to its neighbour: back by a code unit, by what one backspace deletes
// or by a grapheme cluster, forward by a grapheme cluster, stepping into and out of nodes at
// their edges; and how far a position lies from the edges of the grapheme cluster holding it.
//
//   engine::Position back = engine::PositionBefore(caret, engine::PositionMoveType::kBackspace);
//   engine::Position next = engine::PositionAfter(caret);
//
// Pure functions of the tree (text is read through the grapheme machines of
// grapheme_state_machines.h); they neither read nor update layout. Main thread.

#ifndef ENGINE_EDITING_ITERATORS_POSITION_STEPPING_H_
#define ENGINE_EDITING_ITERATORS_POSITION_STEPPING_H_

#include <stdint.h>

#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

enum class PositionMoveType : int32_t {
  kCodeUnit = 0,
  kBackspace = 1,
  kGraphemeCluster = 2,
};

// The offset a step starts from: the anchor's last editing offset for places after the anchor or
// after its children, the stored offset otherwise.
int32_t EditingOffsetOf(const Position& position);

// The position one unit before; a position with nowhere to go (the start of a tree) comes back
// unchanged, as does the null position.
Position PositionBefore(const Position& position, PositionMoveType move_type);
// The position one grapheme cluster, or one node edge, after.
Position PositionAfter(const Position& position);
// PositionBefore by grapheme clusters over the flat tree.
FlatPosition FlatPositionBefore(const FlatPosition& position);

// Code units from the start of the grapheme cluster holding the position to the position, and
// from the position to that cluster's end.
int32_t DistanceToLeftGraphemeBoundary(const Position& position);
int32_t DistanceToRightGraphemeBoundary(const Position& position);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_POSITION_STEPPING_H_
