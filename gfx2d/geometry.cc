#include "gfx2d/geometry.h"

#include <cmath>
#include <limits>

namespace gfx2d {
namespace {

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

}  // namespace

Rect Rect::Make(const IRect& r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom)};
}

bool Rect::IsFinite() const {
  return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
}

bool Rect::Intersect(const Rect& o) {
  Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
         std::min(bottom, o.bottom)};
  if (r.IsEmpty()) return false;
  *this = r;
  return true;
}

void Rect::Join(const Rect& o) {
  if (o.IsEmpty()) return;
  if (IsEmpty()) {
    *this = o;
    return;
  }
  left = std::min(left, o.left);
  top = std::min(top, o.top);
  right = std::max(right, o.right);
  bottom = std::max(bottom, o.bottom);
}

IRect Rect::RoundOut() const {
  return {SaturateToInt(std::floor(double{left})), SaturateToInt(std::floor(double{top})),
          SaturateToInt(std::ceil(double{right})), SaturateToInt(std::ceil(double{bottom}))};
}

IRect Rect::Round() const {
  return {SaturateToInt(std::floor(double{left} + 0.5)),
          SaturateToInt(std::floor(double{top} + 0.5)),
          SaturateToInt(std::floor(double{right} + 0.5)),
          SaturateToInt(std::floor(double{bottom} + 0.5))};
}

bool IRect::Intersect(const IRect& o) {
  IRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
          std::min(bottom, o.bottom)};
  if (r.IsEmpty()) return false;
  *this = r;
  return true;
}

void IRect::Join(const IRect& o) {
  if (o.IsEmpty()) return;
  if (IsEmpty()) {
    *this = o;
    return;
  }
  left = std::min(left, o.left);
  top = std::min(top, o.top);
  right = std::max(right, o.right);
  bottom = std::max(bottom, o.bottom);
}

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
  width = SaturateToInt(r - l);
  height = SaturateToInt(b - t);
}

void IntRect::Inset(int32_t dx, int32_t dy) {
  x = SaturateToInt(int64_t{x} + dx);
  y = SaturateToInt(int64_t{y} + dy);
  width = SaturateToInt(std::max<int64_t>(int64_t{width} - 2 * int64_t{dx}, 0));
  height = SaturateToInt(std::max<int64_t>(int64_t{height} - 2 * int64_t{dy}, 0));
}

}  // namespace gfx2d
