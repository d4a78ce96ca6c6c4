/*
 * Maps flat quads through a 4x4 matrix and writes geometry into traced values as flat lists of
 * numbers. The writers keep no state: each opens a list under its key, appends in a fixed order
 * and closes it, so the caller needs a dictionary open at that point.
 */
#include "gfx2d/traced_geometry.h"

#include <algorithm>

namespace gfx2d {

Rect Quad::BoundingBox() const {
  // Taking extremes over all four corners makes the result independent of corner order, so a
  // rotated or mirrored quad still gets an ordered box.
  float l = std::min({p1.x, p2.x, p3.x, p4.x}), t = std::min({p1.y, p2.y, p3.y, p4.y});
  float r = std::max({p1.x, p2.x, p3.x, p4.x}), b = std::max({p1.y, p2.y, p3.y, p4.y});
  return Rect::MakeLTRB(l, t, r, b);
}

Quad MapQuad(const Matrix44& m, const Quad& quad, bool* clipped) {
  bool any_clipped = false;
  auto map = [&](Point p) {
    // Corners have z = 0, so column 2 of the matrix drops out, and row 2 is skipped because the
    // resulting depth isn't used.
    float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    // Dividing by a zero w has no finite result, and a negative w would mirror the corner through
    // the origin: x = 4 with w = -2 would land at -2.
    if (w <= 0) {
      any_clipped = true;
      return Point{x, y};
    }
    return Point{x / w, y / w};
  };
  Quad out{map(quad.p1), map(quad.p2), map(quad.p3), map(quad.p4)};
  // Written on both outcomes, so a caller's stale true is reset to false.
  if (clipped) *clipped = any_clipped;
  return out;
}

void TraceIntRect(const char* key, const IntRect& rect, base::TracedValue* value) {
  value->BeginList(key);
  value->AppendInt(rect.x);
  value->AppendInt(rect.y);
  value->AppendInt(rect.width);
  value->AppendInt(rect.height);
  value->EndList();
}

void TraceRect(const char* key, const Rect& rect, base::TracedValue* value) {
  value->BeginList(key);
  value->AppendDouble(rect.left);
  value->AppendDouble(rect.top);
  // Widening before the subtraction keeps digits a float would lose: right 16777216 and left -1
  // give 16777217, which a float cannot hold.
  value->AppendDouble(static_cast<double>(rect.right) - rect.left);
  value->AppendDouble(static_cast<double>(rect.bottom) - rect.top);
  value->EndList();
}

void TraceSize(const char* key, ISize size, base::TracedValue* value) {
  value->BeginList(key);
  value->AppendInt(size.width);
  value->AppendInt(size.height);
  value->EndList();
}

void TracePoint(const char* key, Point point, base::TracedValue* value) {
  value->BeginList(key);
  value->AppendDouble(point.x);
  value->AppendDouble(point.y);
  value->EndList();
}

void TraceQuad(const char* key, const Quad& quad, base::TracedValue* value) {
  value->BeginList(key);
  for (Point p : {quad.p1, quad.p2, quad.p3, quad.p4}) {
    value->AppendDouble(p.x);
    value->AppendDouble(p.y);
  }
  value->EndList();
}

void TraceTransform(const char* key, const Matrix44& transform, base::TracedValue* value) {
  value->BeginList(key);
  for (int row = 0; row < 4; ++row) {
    // Entry (row, column) lands at index row * 4 + column, so the x translation that MapQuad reads
    // from Get(0, 3) is the fourth number.
    for (int column = 0; column < 4; ++column) value->AppendDouble(transform.Get(row, column));
  }
  value->EndList();
}

}  // namespace gfx2d
