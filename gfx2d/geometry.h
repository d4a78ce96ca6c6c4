// Geometry values of the 2D library: Point, Rect (float edges), IRect (integer edges) and
// IntRect (integer origin and size, the form display lists store), with the conversions between
// them, union, inset and the smallest integer rectangle that encloses a float one.
//
//   gfx2d::Rect r = gfx2d::Rect::MakeXYWH(0.5f, 0, 10, 4);
//   gfx2d::IRect e = r.RoundOut();                     // (0, 0, 11, 4) as edges
//   gfx2d::IntRect box = gfx2d::IntRect::FromEdges(e);  // x 0, y 0, width 11, height 4
//   box.Union({20, 0, 2, 2});                          // grows to (0, 0, 22, 4)
//
// Plain values: copy freely, no threads or ownership involved. A rectangle is empty when it has
// no area (left >= right or top >= bottom; width or height <= 0); Intersects is strict.

#ifndef GFX2D_GEOMETRY_H_
#define GFX2D_GEOMETRY_H_

#include <stdint.h>

#include <algorithm>

namespace gfx2d {

struct Point {
  float x = 0;
  float y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct IPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const IPoint&, const IPoint&) = default;
};

struct ISize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ISize&, const ISize&) = default;
};

struct IRect;

// A float rectangle as edges.
struct Rect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  static constexpr Rect MakeLTRB(float l, float t, float r, float b) { return {l, t, r, b}; }
  static constexpr Rect MakeXYWH(float x, float y, float w, float h) {
    return {x, y, x + w, y + h};
  }
  static constexpr Rect MakeWH(float w, float h) { return {0, 0, w, h}; }
  static Rect Make(const IRect& r);

  float width() const { return right - left; }
  float height() const { return bottom - top; }
  float x() const { return left; }
  float y() const { return top; }
  float CenterX() const { return (left + right) * 0.5f; }
  float CenterY() const { return (top + bottom) * 0.5f; }
  // False also when an edge is NaN.
  bool IsEmpty() const { return !(left < right && top < bottom); }
  bool IsFinite() const;

  // Strict overlap on both axes.
  bool Intersects(const Rect& o) const {
    return std::max(left, o.left) < std::min(right, o.right) &&
           std::max(top, o.top) < std::min(bottom, o.bottom);
  }
  bool Contains(const Rect& o) const {
    return !o.IsEmpty() && left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom;
  }
  bool Contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
  // Shrinks this to the overlap with `o`; false (and this unchanged) when they do not overlap.
  bool Intersect(const Rect& o);
  // Grows this to hold `o`; an empty `o` adds nothing, an empty this becomes `o`.
  void Join(const Rect& o);
  void Offset(float dx, float dy) {
    left += dx, right += dx;
    top += dy, bottom += dy;
  }
  Rect MakeOffset(float dx, float dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
  }
  // Moves every edge inwards by (dx, dy); negative values grow the rectangle.
  void Inset(float dx, float dy) {
    left += dx, right -= dx;
    top += dy, bottom -= dy;
  }
  void Outset(float dx, float dy) { Inset(-dx, -dy); }
  // left <= right and top <= bottom, swapping edges where needed.
  Rect MakeSorted() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
  }
  // The enclosing integer rectangle: left and top floored, right and bottom ceiled (saturated
  // to the 32-bit range).
  IRect RoundOut() const;
  // Edges rounded to nearest.
  IRect Round() const;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// An integer rectangle as edges.
struct IRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  static constexpr IRect MakeLTRB(int32_t l, int32_t t, int32_t r, int32_t b) {
    return {l, t, r, b};
  }
  // Right and bottom saturate at the 32-bit limit.
  static constexpr IRect MakeXYWH(int32_t x, int32_t y, int32_t w, int32_t h) {
    return {x, y, Saturate(int64_t{x} + w), Saturate(int64_t{y} + h)};
  }
  static constexpr IRect MakeWH(int32_t w, int32_t h) { return {0, 0, w, h}; }

  int64_t width64() const { return int64_t{right} - left; }
  int64_t height64() const { return int64_t{bottom} - top; }
  // Sizes saturate at the 32-bit limit (edges may span more than it).
  int32_t width() const { return Saturate(width64()); }
  int32_t height() const { return Saturate(height64()); }
  bool IsEmpty() const { return left >= right || top >= bottom; }
  bool Intersects(const IRect& o) const {
    return std::max(left, o.left) < std::min(right, o.right) &&
           std::max(top, o.top) < std::min(bottom, o.bottom);
  }
  bool Contains(const IRect& o) const {
    return !o.IsEmpty() && left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom;
  }
  bool Intersect(const IRect& o);
  void Join(const IRect& o);
  // Moves every edge; edges saturate at the 32-bit limits.
  void Offset(int32_t dx, int32_t dy) {
    left = Saturate(int64_t{left} + dx);
    right = Saturate(int64_t{right} + dx);
    top = Saturate(int64_t{top} + dy);
    bottom = Saturate(int64_t{bottom} + dy);
  }
  friend bool operator==(const IRect&, const IRect&) = default;

 private:
  static constexpr int32_t Saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
  }
};

// An integer rectangle as origin and size (signed 32-bit each), the layout display lists and the
// rectangle index use. Empty when width or height is not positive.
struct IntRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  static IntRect FromEdges(const IRect& r) { return {r.left, r.top, r.width(), r.height()}; }
  // The smallest integer rectangle that encloses a float rectangle given as edges.
  static IntRect Enclosing(const Rect& r) { return FromEdges(r.RoundOut()); }

  int64_t right() const { return int64_t{x} + width; }
  int64_t bottom() const { return int64_t{y} + height; }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // Edges past the 32-bit range saturate.
  IRect ToEdges() const { return IRect::MakeXYWH(x, y, width, height); }
  Rect ToRect() const {
    return Rect::MakeLTRB(static_cast<float>(x), static_cast<float>(y), static_cast<float>(right()),
                          static_cast<float>(bottom()));
  }
  bool Intersects(const IntRect& o) const {
    return !IsEmpty() && !o.IsEmpty() && ToEdges().Intersects(o.ToEdges());
  }
  // Grows this to hold `o`; an empty `o` adds nothing, an empty this becomes `o`.
  void Union(const IntRect& o);
  // Moves every edge inwards by (dx, dy); the size stops at 0.
  void Inset(int32_t dx, int32_t dy);
  // Moves every edge outwards by `d`.
  void Outset(int32_t d) { Inset(-d, -d); }

  friend bool operator==(const IntRect&, const IntRect&) = default;
};

// A float rectangle as origin and size, the form filter layers and float clips record.
struct FloatRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  Rect ToRect() const { return Rect::MakeXYWH(x, y, width, height); }
  static FloatRect FromRect(const Rect& r) { return {r.left, r.top, r.width(), r.height()}; }
  friend bool operator==(const FloatRect&, const FloatRect&) = default;
};

}  // namespace gfx2d

#endif  // GFX2D_GEOMETRY_H_
