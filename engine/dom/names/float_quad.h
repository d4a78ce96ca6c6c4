// FloatQuad: four points in floating-point CSS pixels, in order around a (possibly transformed)
// box, as client-rectangle queries hand box geometry to scripts. A plain value; any thread.

#ifndef ENGINE_DOM_NAMES_FLOAT_QUAD_H_
#define ENGINE_DOM_NAMES_FLOAT_QUAD_H_

#include "engine/dom/names/geometry_conversions.h"

namespace engine {

struct FloatQuad {
  FloatPoint p1;
  FloatPoint p2;
  FloatPoint p3;
  FloatPoint p4;
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_FLOAT_QUAD_H_
