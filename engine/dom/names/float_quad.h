// FloatQuad: four points in floating-point CSS pixels, in order around a (possibly transformed)
// box, as client-rectangle queries hand box geometry to scripts. A plain value; any thread.

#ifndef ENGINE_DOM_NAMES_FLOAT_QUAD_H_
#define ENGINE_DOM_NAMES_FLOAT_QUAD_H_

#include "engine/dom/names/geometry_conversions.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

struct FloatQuad {
  FloatPoint p1;
  FloatPoint p2;
  FloatPoint p3;
  FloatPoint p4;

  // Moves every point by `size` (layout units, 1/64 pixel), converted to pixels in single
  // precision.
  void MoveByLayoutSize(runtime_base::SubpixelSize size) {
    const float dx = static_cast<float>(size.width().Raw()) / 64.0f;
    const float dy = static_cast<float>(size.height().Raw()) / 64.0f;
    for (FloatPoint* point : {&p1, &p2, &p3, &p4}) {
      point->x += dx;
      point->y += dy;
    }
  }
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_FLOAT_QUAD_H_
