// Integer geometry of the widget layer: points, sizes and rectangles, in DIP unless a name says
// pixels.
//
//   runtime_base::UiRect bounds{10, 20, 300, 200};
//   bounds.Contains({10, 20});                                      // true
//   runtime_base::MakeSaturatedRect(INT32_MAX - 5, 0, 100, -3);     // width 5, height 0
//
// Plain values; any thread.

#ifndef RUNTIME_BASE_UI_VIEWS_UI_GEOMETRY_H_
#define RUNTIME_BASE_UI_VIEWS_UI_GEOMETRY_H_

#include <stdint.h>

namespace runtime_base {

struct UiPoint {
  int32_t x = 0, y = 0;
  bool operator==(const UiPoint&) const = default;
};

struct UiSize {
  int32_t width = 0, height = 0;
  bool operator==(const UiSize&) const = default;
};

// Right and bottom edges (x + width, y + height) are exclusive.
struct UiRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const UiRect&) const = default;

  UiPoint origin() const { return {x, y}; }
  UiSize size() const { return {width, height}; }
  // Width or height <= 0.
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // Whether the point lies inside (never for an empty rectangle).
  bool Contains(UiPoint point) const;
};

// Saturating: x and y are clamped to 32 bits, x + width and y + height never pass INT32_MAX,
// negative sizes become 0.
UiRect MakeSaturatedRect(int64_t x, int64_t y, int64_t width, int64_t height);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_VIEWS_UI_GEOMETRY_H_
