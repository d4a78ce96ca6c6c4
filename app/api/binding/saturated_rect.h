// SaturatedRect: an integer rectangle whose size is never negative and whose right and bottom
// edges never pass the largest 32-bit value, so code adding origin and size cannot overflow.
//
//   app::SaturatedRect bounds = app::MakeSaturatedRect(x, y, width, height);
//   int32_t right = bounds.x + bounds.width;   // always representable
//
// A plain value type; any thread.

#ifndef APP_API_BINDING_SATURATED_RECT_H_
#define APP_API_BINDING_SATURATED_RECT_H_

#include <stdint.h>

#include <limits>

namespace app {

struct SaturatedRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  friend bool operator==(const SaturatedRect&, const SaturatedRect&) = default;
};

// A negative size becomes 0; a positive size from a positive origin is cut so that origin plus
// size is at most the largest 32-bit value.
inline int32_t SaturateExtent(int32_t origin, int32_t extent) {
  if (extent < 0) return 0;
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  if (origin > 0 && extent > kMax - origin) return kMax - origin;
  return extent;
}

inline SaturatedRect MakeSaturatedRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  return {x, y, SaturateExtent(x, width), SaturateExtent(y, height)};
}

}  // namespace app

#endif  // APP_API_BINDING_SATURATED_RECT_H_
