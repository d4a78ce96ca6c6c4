// The outline a box's clip path leaves showing: its basic shape laid out in the box's reference
// box. The painter clips the box's layer to it and the hit test lets points outside it through.
//
//   gfx2d::Path clip;
//   if (ClipPathOfBox(node, border_box, &clip)) ... clip.Contains(x, y) ...
//
// Coordinates are those `border_box` is given in. Main thread; reads the last layout's results.

#ifndef RUNTIME_BASE_LAYOUT_CLIP_PATH_GEOMETRY_H_
#define RUNTIME_BASE_LAYOUT_CLIP_PATH_GEOMETRY_H_

#include "gfx2d/geometry.h"
#include "gfx2d/path.h"
#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/style/style_clip_path.h"

namespace runtime_base {

// A circle's or an ellipse's centre and radii in a box of `width` by `height` at the origin (a
// circle's two radii are equal): percentages of x against the width, of y against the height,
// of a circle's radius against the diagonal divided by the square root of 2.
struct BasicShapeEllipse {
  float center_x = 0;
  float center_y = 0;
  float radius_x = 0;
  float radius_y = 0;
};
BasicShapeEllipse ResolveBasicShapeEllipse(const BasicShape& shape, float width,
                                           float height);

// The outline of `shape` in `box`: percentages of x against its width, of y against its height,
// of a circle's radius against the box's diagonal divided by the square root of 2. Sides of an
// inset that cross leave an empty path (nothing shows).
gfx2d::Path BasicShapePath(const BasicShape& shape, const gfx2d::Rect& box);

// Whether `node`, a box with its border box at `border_box`, is clipped by a shape; `*path` is
// then the shape in its reference box (the border box when none was given). False for no clip
// path and for a reference to a clipping element.
// FIXME: url() references clip nothing: no element draws a clipping path yet.
bool ClipPathOfBox(const LayoutNodeBase& node, const SubpixelRect& border_box, gfx2d::Path* path);

// The same for an inline box, whose pieces on the lines are clipped as one: `strip` is the
// border box its pieces make laid side by side (as its background is placed). The margin box is
// the border box here.
bool ClipPathOfInlineBox(const LayoutNodeBase& node, const gfx2d::Rect& strip, gfx2d::Path* path);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_CLIP_PATH_GEOMETRY_H_
