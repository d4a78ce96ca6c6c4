// Whole-pixel bounds of layout rectangles: EnclosingIntRect turns a rectangle in 1/64-pixel
// units into the smallest integer rectangle that covers it, for the node geometry callers that
// hand layout rectangles to integer consumers.
//
//   gfx2d::IntRect r = engine::EnclosingIntRect(
//       runtime_base::SubpixelRect{{FromRaw(32), FromRaw(32)}, {FromRaw(64), FromRaw(64)}});
//   // (0, 0, 2, 2)
//
// The near edges are floored (a saturated minimum gives -0x2000000); the far edges are raised to
// the next whole pixel, saturating at 0x1FFFFFF; width and height are the differences. Pure
// functions; any thread.

#ifndef ENGINE_DOM_RENDERING_NODE_GEOMETRY_H_
#define ENGINE_DOM_RENDERING_NODE_GEOMETRY_H_

#include "gfx2d/geometry.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

gfx2d::IntRect EnclosingIntRect(const runtime_base::SubpixelRect& rect);

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_NODE_GEOMETRY_H_
