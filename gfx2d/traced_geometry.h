// Geometry for traces and compositing: a quadrilateral value, a quad mapped through a 4x4
// transform (with a flag for points behind the eye), and the traced-value writers of rectangles,
// sizes, points, quads and transforms (each a list under its key, numbers in a fixed order).
//
//   bool clipped = false;
//   gfx2d::Quad q = gfx2d::MapQuad(transform, gfx2d::Quad::FromRect(rect), &clipped);
//   gfx2d::TraceQuad("layer_quad", q, &value);   // [x1, y1, x2, y2, x3, y3, x4, y4]
//
// Pure functions over values; any thread.

#ifndef GFX2D_TRACED_GEOMETRY_H_
#define GFX2D_TRACED_GEOMETRY_H_

#include "base/trace/traced_value.h"
#include "gfx2d/geometry.h"
#include "gfx2d/matrix.h"

namespace gfx2d {

// Four corners in order: top-left, top-right, bottom-right, bottom-left for a rectangle.
struct Quad {
  Point p1, p2, p3, p4;
  static Quad FromRect(const Rect& r) {
    return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  }
  Rect BoundingBox() const;
  friend bool operator==(const Quad&, const Quad&) = default;
};

// Maps each corner (x, y, 0, 1) through `transform` and divides by w. `clipped` (when given) is
// set when any corner has w <= 0 (behind the eye); such a corner is left undivided.
Quad MapQuad(const Matrix44& transform, const Quad& quad, bool* clipped);

// [x, y, width, height] as integers.
void TraceIntRect(const char* key, const IntRect& rect, base::TracedValue* value);
// [x, y, width, height] as doubles.
void TraceRect(const char* key, const Rect& rect, base::TracedValue* value);
// [width, height].
void TraceSize(const char* key, ISize size, base::TracedValue* value);
// [x, y].
void TracePoint(const char* key, Point point, base::TracedValue* value);
// [x1, y1, ..., x4, y4].
void TraceQuad(const char* key, const Quad& quad, base::TracedValue* value);
// The 16 entries in row order.
void TraceTransform(const char* key, const Matrix44& transform, base::TracedValue* value);

}  // namespace gfx2d

#endif  // GFX2D_TRACED_GEOMETRY_H_
