#include "runtime_base/ui/views/ui_geometry.h"

#include <algorithm>
#include <limits>

namespace runtime_base {

bool UiRect::Contains(UiPoint point) const {
  if (IsEmpty()) return false;
  // 64-bit sums: a rectangle at the edge of the 32-bit range does not overflow.
  return point.x >= x && point.y >= y && int64_t{point.x} < int64_t{x} + width &&
         int64_t{point.y} < int64_t{y} + height;
}

UiRect MakeSaturatedRect(int64_t x, int64_t y, int64_t width, int64_t height) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  x = std::clamp(x, kMin, kMax);
  y = std::clamp(y, kMin, kMax);
  width = std::clamp<int64_t>(width, 0, kMax - x);
  height = std::clamp<int64_t>(height, 0, kMax - y);
  return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(width),
          static_cast<int32_t>(height)};
}

}  // namespace runtime_base
