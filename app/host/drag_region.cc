#include "app/host/drag_region.h"

#include <algorithm>

namespace app {
namespace {

bool Covers(const WindowRect& rect, int64_t x, int64_t y) {
  return rect.width > 0 && rect.height > 0 && x >= rect.x && x < int64_t{rect.x} + rect.width &&
         y >= rect.y && y < int64_t{rect.y} + rect.height;
}

}  // namespace

void DragRegion::Combine(const WindowRect& rect, Mode mode) { steps_.push_back({rect, mode}); }

bool DragRegion::Contains(int32_t x, int32_t y) const { return InsideAt(x, y); }

bool DragRegion::InsideAt(int64_t x, int64_t y) const {
  bool inside = false;
  for (const Step& step : steps_) {
    if (Covers(step.rect, x, y)) inside = step.mode == kUnion;
  }
  return inside;
}

bool DragRegion::IsEmpty() const {
  // Optimization: without a covering added rectangle nothing can be inside.
  if (std::none_of(steps_.begin(), steps_.end(), [](const Step& step) {
        return step.mode == kUnion && step.rect.width > 0 && step.rect.height > 0;
      })) {
    return true;
  }
  // Membership is constant on every cell of the grid the edges make, so one corner per cell
  // decides the cell.
  std::vector<int64_t> xs, ys;
  for (const Step& step : steps_) {
    xs.push_back(step.rect.x);
    xs.push_back(int64_t{step.rect.x} + step.rect.width);
    ys.push_back(step.rect.y);
    ys.push_back(int64_t{step.rect.y} + step.rect.height);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (int64_t x : xs) {
    for (int64_t y : ys) {
      if (InsideAt(x, y)) return false;
    }
  }
  return true;
}

}  // namespace app
