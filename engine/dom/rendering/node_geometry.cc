// The whole-pixel rectangle that covers a subpixel one (see node_geometry.h).

#include "engine/dom/rendering/node_geometry.h"

#include <stdint.h>

#include <algorithm>

#include "runtime_base/layout/subpixel_length.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelRect;

constexpr int32_t kLargestWholePixel = 0x1FFFFFF;

// The near edge of a length in whole pixels: floored (an arithmetic shift floors negatives too).
int32_t FloorToPixel(SubpixelLength value) { return value.Raw() >> 6; }

// The far edge in whole pixels: raised to the next pixel, never past the largest whole pixel a
// length can hold.
int32_t CeilToPixel(SubpixelLength value) {
  int64_t ceiled = (int64_t{value.Raw()} + SubpixelLength::kPerPixel - 1) >> 6;
  return static_cast<int32_t>(std::min<int64_t>(ceiled, kLargestWholePixel));
}

}  // namespace

gfx2d::IntRect EnclosingIntRect(const SubpixelRect& rect) {
  int32_t left = FloorToPixel(rect.x());
  int32_t top = FloorToPixel(rect.y());
  int32_t right = CeilToPixel(rect.MaxX());
  int32_t bottom = CeilToPixel(rect.MaxY());
  return gfx2d::IntRect{left, top, right - left, bottom - top};
}

}  // namespace engine
