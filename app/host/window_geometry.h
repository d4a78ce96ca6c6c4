// Window geometry values: points, sizes and rectangles in the window interface's units, and the
// size constraints of a window or of its content area.
//
//   app::WindowSizeConstraints limits{/*min*/ 500, 0, /*max*/ 300, 600};
//   limits.HasMaximum();          // true
//   limits.EffectiveMaximum();    // {500, 600}: a maximum is never below its minimum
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
