/*
 * Computes the rectangle operations that are too long to sit inline: growing, shrinking, moving an
 * edge, uniting and snapping to whole pixels. The two axes are worked separately with saturating
 * arithmetic, so an overflow pins a value to an end of the range. Moving an edge clamps the size
 * at 0, while shrinking can leave it negative.
 */
#include "runtime_base/layout/subpixel_geometry.h"

#include <algorithm>

#include "runtime_base/style/computed_style.h"

namespace runtime_base {

// BeforeSide, StartSide and the like compare against the header's own copies of these values. If
// the two sets drifted apart, they would pick wrong physical sides, so a mismatch stops the build.
static_assert(kSideHorizontalWritingMode == kHorizontalWritingMode &&
              kSideVerticalRightToLeftWritingMode == kVerticalRightToLeftWritingMode &&
              kSideVerticalLeftToRightWritingMode == kVerticalLeftToRightWritingMode);

SubpixelRect SubpixelRect::ExpandedBy(const BoxOutsets& o) const {
  return {{x() + -o.left, y() + -o.top}, {width() + o.left + o.right, height() + o.top + o.bottom}};
}

SubpixelRect SubpixelRect::ContractedBy(int32_t dw, int32_t dh) const {
  return {location, size.MinusPixels(dw, dh)};
}

namespace {

SubpixelLength NonNegative(SubpixelLength v) { return std::max(v, SubpixelLength()); }

// Covers [a, a + a_size) and [b, b + b_size) on one axis: the far edge is taken first, then the
// start is placed back from it, so a saturated far edge keeps the size representable.
void UniteAxis(SubpixelLength& start, SubpixelLength& extent, SubpixelLength other_start,
               SubpixelLength other_extent) {
  const SubpixelLength far = std::max(start + extent, other_start + other_extent);
  const SubpixelLength near = std::min(start, other_start);
  extent = far - near;
  // Equals near unless the subtraction saturated: from kMin to kMax the extent is kMax and start
  // becomes 0.
  start = far - extent;
}

}  // namespace

void SubpixelRect::ShiftXEdgeTo(SubpixelLength new_x) {
  // The size is taken first because x() reads the location overwritten below. From x 10 and width
  // 20, a new x of 100 gives 20 - 90, clamped to 0.
  size.first = NonNegative(width() - (new_x - x()));
  location.first = new_x;
}

void SubpixelRect::ShiftMaxXEdgeTo(SubpixelLength new_max_x) {
  size.first = NonNegative(width() + (new_max_x - MaxX()));
}

void SubpixelRect::ShiftYEdgeTo(SubpixelLength new_y) {
  size.second = NonNegative(height() - (new_y - y()));
  location.second = new_y;
}

void SubpixelRect::ShiftMaxYEdgeTo(SubpixelLength new_max_y) {
  size.second = NonNegative(height() + (new_max_y - MaxY()));
}

void SubpixelRect::Unite(const SubpixelRect& other) {
  UniteAxis(location.first, size.first, other.x(), other.width());
  UniteAxis(location.second, size.second, other.y(), other.height());
}

gfx2d::ISize IntSizeFromSubpixelSize(SubpixelSize size) {
  return {size.width().Round(), size.height().Round()};
}

gfx2d::IntRect PixelSnappedRect(const SubpixelRect& rect) {
  return {rect.x().Round(), rect.y().Round(), SnapSizeToPixel(rect.width(), rect.x()),
          SnapSizeToPixel(rect.height(), rect.y())};
}

gfx2d::ISize PixelSnappedSize(const SubpixelRect& frame) {
  return {SnapSizeToPixel(frame.width(), frame.x()), SnapSizeToPixel(frame.height(), frame.y())};
}

}  // namespace runtime_base
