// Two steps of working out the selection a page shows from its base and extent: keeping the
// moving end in the tree scope of the other end (node tree), and keeping it out of, or inside,
// a form control whose shadow tree the selection may not leave or enter (flat tree).
//
//   engine::DisplaySelectionEnds ends{start, end, end, /*base_is_first=*/true};
//   engine::KeepExtentInBaseScope(&ends);   // ends.end is now in start's tree scope
//
// DisplaySelectionEnds holds just the fields those steps read and write; the selection that the
// page shows will own them once it is built. Main thread.

#ifndef ENGINE_EDITING_SELECTION_SELECTION_SCOPE_ADJUSTMENT_H_
#define ENGINE_EDITING_SELECTION_SELECTION_SCOPE_ADJUSTMENT_H_

#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

struct DisplaySelectionEnds {
  Position start;
  Position end;
  Position extent;
  bool base_is_first = true;
};

struct FlatDisplaySelectionEnds {
  FlatPosition start;
  FlatPosition end;
  FlatPosition extent;
  bool base_is_first = true;
};

// When start and end lie in different tree scopes, the extent end (end when the base comes
// first, else start) moves to the shadow host in the base end's scope that holds it.
void KeepExtentInBaseScope(DisplaySelectionEnds* selection);
// When one end lies inside a textarea, input or select and the other does not, the extent end
// is cut at the edge of that control's contents (or moved beside the control).
void KeepExtentOutOfOpaqueHosts(FlatDisplaySelectionEnds* selection);

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_SELECTION_SCOPE_ADJUSTMENT_H_
