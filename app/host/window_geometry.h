// Window geometry values: points, sizes and rectangles in the window interface's units, the
// range window rectangles are kept in, and the size constraints of a window or of its content
// area.
//
//   app::KeptInCoordinateRange({INT32_MIN, 0, 800, 600});   // {-kWindowCoordinateLimit, 0, 800,
//   600} app::WindowSizeConstraints limits{/*min*/ 500, 0, /*max*/ 300, 600}; limits.HasMaximum();
//   // true limits.EffectiveMaximum();    // {500, 600}: a maximum is never below its minimum
//
// Plain value types; any thread.

#ifndef APP_HOST_WINDOW_GEOMETRY_H_
#define APP_HOST_WINDOW_GEOMETRY_H_

#include <stdint.h>

#include <algorithm>

namespace app {

struct WindowPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

struct WindowRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  WindowPoint origin() const { return {x, y}; }
  WindowSize size() const { return {width, height}; }
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// Window rectangles stay within [-kWindowCoordinateLimit, kWindowCoordinateLimit] on each axis:
// far beyond any desktop, and small enough that the sums, midpoints and frame insets of window
// coordinates, and their scaling to pixels (up to 8 times), stay inside 32 bits.
inline constexpr int32_t kWindowCoordinateLimit = 1 << 27;

// `rect` with each size clamped to [0, kWindowCoordinateLimit], then each origin moved into
// [-kWindowCoordinateLimit, kWindowCoordinateLimit - size]: a far position keeps the size.
inline WindowRect KeptInCoordinateRange(const WindowRect& rect) {
  constexpr int32_t kLimit = kWindowCoordinateLimit;
  const int32_t width = std::clamp(rect.width, 0, kLimit);
  const int32_t height = std::clamp(rect.height, 0, kLimit);
  return {std::clamp(rect.x, -kLimit, kLimit - width), std::clamp(rect.y, -kLimit, kLimit - height),
          width, height};
}

// Minimum and maximum size. A maximum dimension of 0 means unbounded.
struct WindowSizeConstraints {
  int32_t minimum_width = 0;
  int32_t minimum_height = 0;
  int32_t maximum_width = 0;
  int32_t maximum_height = 0;

  WindowSize Minimum() const { return {minimum_width, minimum_height}; }
  // Per dimension: 0 when its maximum is 0, else the larger of its maximum and its minimum.
  WindowSize EffectiveMaximum() const {
    return {maximum_width == 0 ? 0 : std::max(maximum_width, minimum_width),
            maximum_height == 0 ? 0 : std::max(maximum_height, minimum_height)};
  }
  // An effective maximum dimension is above 0.
  bool HasMaximum() const {
    const WindowSize maximum = EffectiveMaximum();
    return maximum.width > 0 || maximum.height > 0;
  }
  // Either minimum dimension is not 0.
  bool HasMinimum() const { return minimum_width != 0 || minimum_height != 0; }

  friend bool operator==(const WindowSizeConstraints&, const WindowSizeConstraints&) = default;
};

}  // namespace app

#endif  // APP_HOST_WINDOW_GEOMETRY_H_
