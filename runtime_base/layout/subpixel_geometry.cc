#include "runtime_base/layout/subpixel_geometry.h"

#include <algorithm>

#include "runtime_base/style/computed_style.h"

namespace runtime_base {

PhysicalSide BeforeSide(uint32_t writing_mode) {
  if (writing_mode == kVerticalRightToLeftWritingMode) return PhysicalSide::kRight;
  if (writing_mode == kVerticalLeftToRightWritingMode) return PhysicalSide::kLeft;
  return PhysicalSide::kTop;
}

PhysicalSide AfterSide(uint32_t writing_mode) {
  if (writing_mode == kVerticalRightToLeftWritingMode) return PhysicalSide::kLeft;
  if (writing_mode == kVerticalLeftToRightWritingMode) return PhysicalSide::kRight;
  return PhysicalSide::kBottom;
}

PhysicalSide StartSide(uint32_t writing_mode, bool ltr) {
  if (writing_mode == kHorizontalWritingMode)
    return ltr ? PhysicalSide::kLeft : PhysicalSide::kRight;
  return ltr ? PhysicalSide::kTop : PhysicalSide::kBottom;
}

PhysicalSide EndSide(uint32_t writing_mode, bool ltr) { return StartSide(writing_mode, !ltr); }

SubpixelLength& OutsetOnSide(BoxOutsets& outsets, PhysicalSide side) {
  switch (side) {
    case PhysicalSide::kTop:
      return outsets.top;
    case PhysicalSide::kRight:
      return outsets.right;
    case PhysicalSide::kBottom:
      return outsets.bottom;
    case PhysicalSide::kLeft:
      return outsets.left;
  }
  return outsets.top;
}

SubpixelLength OutsetOnSide(const BoxOutsets& outsets, PhysicalSide side) {
  return OutsetOnSide(const_cast<BoxOutsets&>(outsets), side);
}

SubpixelLength OutsetsLogicalBefore(const BoxOutsets& o, uint32_t writing_mode) {
  return OutsetOnSide(o, BeforeSide(writing_mode));
}
SubpixelLength OutsetsLogicalAfter(const BoxOutsets& o, uint32_t writing_mode) {
  return OutsetOnSide(o, AfterSide(writing_mode));
}
SubpixelLength OutsetsLogicalStart(const BoxOutsets& o, uint32_t writing_mode, bool ltr) {
  return OutsetOnSide(o, StartSide(writing_mode, ltr));
}
SubpixelLength OutsetsLogicalEnd(const BoxOutsets& o, uint32_t writing_mode, bool ltr) {
  return OutsetOnSide(o, EndSide(writing_mode, ltr));
}
void SetOutsetsLogicalBefore(BoxOutsets& o, uint32_t writing_mode, SubpixelLength value) {
  OutsetOnSide(o, BeforeSide(writing_mode)) = value;
}
void SetOutsetsLogicalAfter(BoxOutsets& o, uint32_t writing_mode, SubpixelLength value) {
  OutsetOnSide(o, AfterSide(writing_mode)) = value;
}
void SetOutsetsLogicalStart(BoxOutsets& o, uint32_t writing_mode, bool ltr, SubpixelLength value) {
  OutsetOnSide(o, StartSide(writing_mode, ltr)) = value;
}
void SetOutsetsLogicalEnd(BoxOutsets& o, uint32_t writing_mode, bool ltr, SubpixelLength value) {
  OutsetOnSide(o, EndSide(writing_mode, ltr)) = value;
}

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
  start = far - extent;
}

}  // namespace

void SubpixelRect::ShiftXEdgeTo(SubpixelLength new_x) {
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
