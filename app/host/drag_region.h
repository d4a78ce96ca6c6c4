// DragRegion: the part of a frameless window's content that drags the window, built from the
// page's rectangles in order: a draggable rectangle is added to the region, a rectangle that is
// not draggable is cut out of what the earlier ones added.
//
//   app::DragRegion region;
//   region.Combine({0, 0, 800, 30}, app::DragRegion::kUnion);        // title strip
//   region.Combine({760, 0, 40, 30}, app::DragRegion::kDifference);  // its close button
//   region.Contains(10, 10);    // true
//   region.Contains(770, 10);   // false
//
// A rectangle covers x <= px < x + width and y <= py < y + height; one with a width or height of
// 0 or less covers nothing. Contains costs one step per rectangle, IsEmpty a walk over the grid
// the rectangles' edges make. A plain value; any thread.

#ifndef APP_HOST_DRAG_REGION_H_
#define APP_HOST_DRAG_REGION_H_

#include <stdint.h>

#include <vector>

#include "app/host/window_geometry.h"

namespace app {

class DragRegion {
 public:
  // The combine modes, numbered as the window core's region operation numbers them.
  enum Mode : int32_t { kDifference = 0, kUnion = 2 };

  void Combine(const WindowRect& rect, Mode mode);
  bool Contains(int32_t x, int32_t y) const;
  // True when no point is inside.
  bool IsEmpty() const;

 private:
  struct Step {
    WindowRect rect;
    Mode mode;
  };
  bool InsideAt(int64_t x, int64_t y) const;

  std::vector<Step> steps_;
};

}  // namespace app

#endif  // APP_HOST_DRAG_REGION_H_
