/*
 * Implements the conversions, overlaps and unions of the rectangle types. The two edge-based types
 * share templates, while the origin-and-size type works out its edges in 64 bits. Results that may
 * leave the 32-bit range go through the saturating helpers.
 */
#include "gfx2d/geometry.h"

#include <cmath>
#include <limits>

namespace gfx2d {
namespace {

// Casting NaN or an out-of-range double to an integer is undefined, so both are dealt with before
// the cast. NaN goes first because it fails every comparison; 3e9 becomes 2147483647.
int32_t SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

int32_t SaturateToInt(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Edge rectangles of either type: the overlap, or the union of non-empty ones.
template <typename R>
bool IntersectEdges(R* a, const R& b) {
  // Built aside so that a failed overlap leaves *a untouched. Edges that merely touch, such as 0
  // to 10 and 10 to 20, give left = right = 10 and count as no overlap.
  R r{std::max(a->left, b.left), std::max(a->top, b.top), std::min(a->right, b.right),
      std::min(a->bottom, b.bottom)};
  if (r.IsEmpty()) return false;
  *a = r;
  return true;
}

template <typename R>
void JoinEdges(R* a, const R& b) {
  // Without the empty checks, a default rectangle at the origin would stretch the union to (0, 0).
  if (b.IsEmpty()) return;
  if (a->IsEmpty()) {
    *a = b;
    return;
  }
  a->left = std::min(a->left, b.left);
  a->top = std::min(a->top, b.top);
  a->right = std::max(a->right, b.right);
  a->bottom = std::max(a->bottom, b.bottom);
}

}  // namespace

// Floats hold integers exactly up to 2^24; past that, edges may round, as 16777217 does to
// 16777216.
Rect Rect::Make(const IRect& r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom)};
}

bool Rect::IsFinite() const {
  return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
}

bool Rect::Intersect(const Rect& o) { return IntersectEdges(this, o); }

void Rect::Join(const Rect& o) { JoinEdges(this, o); }

IRect Rect::RoundOut() const {
  return {SaturateToInt(std::floor(double{left})), SaturateToInt(std::floor(double{top})),
          SaturateToInt(std::ceil(double{right})), SaturateToInt(std::ceil(double{bottom}))};
}

IRect Rect::Round() const {
  // Halves go up: 2.5 becomes 3 and -2.5 becomes -2. Adding in double matters, since in float
  // 0.49999997 + 0.5 would round to 1.
  return {SaturateToInt(std::floor(double{left} + 0.5)),
          SaturateToInt(std::floor(double{top} + 0.5)),
          SaturateToInt(std::floor(double{right} + 0.5)),
          SaturateToInt(std::floor(double{bottom} + 0.5))};
}

bool IRect::Intersect(const IRect& o) { return IntersectEdges(this, o); }

void IRect::Join(const IRect& o) { JoinEdges(this, o); }

void IntRect::Union(const IntRect& o) {
  if (o.IsEmpty()) return;
  if (IsEmpty()) {
    *this = o;
    return;
  }
  int64_t l = std::min(x, o.x), t = std::min(y, o.y);
  int64_t r = std::max(int64_t{x} + width, int64_t{o.x} + o.width);
  int64_t b = std::max(int64_t{y} + height, int64_t{o.y} + o.height);
  x = static_cast<int32_t>(l);
  y = static_cast<int32_t>(t);
  // The origin is kept and the size saturates: edges at -2e9 and 2e9 span 4e9, stored as
  // 2147483647.
  width = SaturateToInt(r - l);
  height = SaturateToInt(b - t);
}

void IntRect::Inset(int32_t dx, int32_t dy) {
  x = SaturateToInt(int64_t{x} + dx);
  y = SaturateToInt(int64_t{y} + dy);
  // For width 10, dx = 6 gives 10 - 12 = -2, held at 0, though x still moves by 6; dx = -2 gives
  // 14.
  width = SaturateToInt(std::max<int64_t>(int64_t{width} - 2 * int64_t{dx}, 0));
  height = SaturateToInt(std::max<int64_t>(int64_t{height} - 2 * int64_t{dy}, 0));
}

}  // namespace gfx2d
