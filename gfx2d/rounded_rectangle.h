// RoundedRectangle: a rectangle with four elliptical corners, classified by kind, as the 2D library
// lays it out: four float edges, four (x, y) corner radii (upper-left, upper-right, lower-right,
// lower-left) and the 32-bit kind; 52 bytes.
//
//   auto r = gfx2d::RoundedRectangle::MakeRectXY(gfx2d::Rect::MakeWH(20, 10), 4, 4);
//   r.kind();        // RoundedRectangle::Kind::kSimple
//   r.Contains(0.2f, 0.2f);  // false: outside the corner's ellipse
//
// Radii are scaled down together when adjacent corners would overlap, negative radii become 0,
// and a corner with one zero radius is square. Plain values.

#ifndef GFX2D_ROUNDED_RECTANGLE_H_
#define GFX2D_ROUNDED_RECTANGLE_H_

#include <stdint.h>

#include "gfx2d/geometry.h"

namespace gfx2d {

class RoundedRectangle {
 public:
  enum class Kind : int32_t {
    kEmpty = 0,
    kRect = 1,
    kOval = 2,
    kSimple = 3,     // every corner has the same radii
    kNinePatch = 4,  // axis-aligned radii: left corners share x, top corners share y, ...
    kComplex = 5,
  };
  enum Corner { kUpperLeft = 0, kUpperRight = 1, kLowerRight = 2, kLowerLeft = 3 };

  RoundedRectangle() = default;
  static RoundedRectangle MakeRect(const Rect& r);
  static RoundedRectangle MakeOval(const Rect& r);
  static RoundedRectangle MakeRectXY(const Rect& r, float rx, float ry);
  // Radii per corner in Corner order.
  static RoundedRectangle MakeRectRadii(const Rect& r, const Point radii[4]);

  Kind kind() const { return kind_; }
  const Rect& rect() const { return rect_; }
  Point radii(Corner c) const { return radii_[c]; }
  bool IsEmpty() const { return kind_ == Kind::kEmpty; }
  bool IsRect() const { return kind_ == Kind::kRect; }
  // Inside the shape (edges of the bounding rectangle count as inside on the left and top).
  bool Contains(float x, float y) const;
  // Moves every edge inwards by d (and shrinks the radii by d); negative d grows.
  RoundedRectangle MakeInset(float d) const;
  RoundedRectangle MakeOffset(float dx, float dy) const;

  friend bool operator==(const RoundedRectangle& a, const RoundedRectangle& b);

 private:
  void Classify();

  Rect rect_;
  Point radii_[4];
  Kind kind_ = Kind::kEmpty;
};

static_assert(sizeof(RoundedRectangle) == 52, "rounded rectangles are stored in 52 bytes");

}  // namespace gfx2d

#endif  // GFX2D_ROUNDED_RECTANGLE_H_
