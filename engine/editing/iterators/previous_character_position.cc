/*
 * Walks back one code unit at a time with PositionBefore until the caret would be seen to move,
 * and returns the given position when the walk leaves its editing root or runs out of tree.
 */
#include "engine/editing/iterators/previous_character_position.h"

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/line_boundaries.h"
#include "engine/editing/iterators/position_stepping.h"

namespace engine {

Position PreviousCharacterPosition(const Position& position, Affinity affinity) {
  if (position.IsNull()) return Position();
  Element* root = position.AnchorNode()->EditingRoot();
  // Taken once before the loop, because each later stop is compared with where the caret stood at
  // the start.
  const DisplayPosition given = MakeDisplayPosition({position, affinity});
  const bool at_line_start = !given.IsNull() && AtLineStart(given);
  const bool candidate = IsCaretCandidate(position);
  Position current = position;
  while (current.AnchorNode()->parentNode() != nullptr || current.OffsetInContainer() != 0) {
    Position previous = PositionBefore(current, PositionMoveType::kCodeUnit);
    // Nowhere further back.
    if (previous.IsNull() || Position::Equals(previous, current)) break;
    current = previous;
    if (current.AnchorNode()->EditingRoot() != root) return position;
    if (at_line_start || !candidate) {
      // Collapsed white space yields stops that are no caret place, so they are passed over.
      if (IsCaretCandidate(current)) return current;
    } else if (CaretQuadsDiffer(current, given)) {
      return current;
    }
  }
  return position;
}

}  // namespace engine
