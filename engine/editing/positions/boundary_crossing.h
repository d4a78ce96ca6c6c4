// BoundaryCrossing: how a search or a caret step treats the edge of an editable region. Never
// keeps it inside the region of the place it starts from (only editable nodes count); the
// others ignore editability for ancestor searches, and for caret units stop after the edge or
// skip over the content beyond it.

#ifndef ENGINE_EDITING_POSITIONS_BOUNDARY_CROSSING_H_
#define ENGINE_EDITING_POSITIONS_BOUNDARY_CROSSING_H_

#include <stdint.h>

namespace engine {

enum class BoundaryCrossing : int32_t {
  StopAfter = 0,
  Never = 1,
  SkipOver = 2,
};

}  // namespace engine

#endif  // ENGINE_EDITING_POSITIONS_BOUNDARY_CROSSING_H_
