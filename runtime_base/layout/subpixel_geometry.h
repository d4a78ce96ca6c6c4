// Layout geometry in SubpixelLength units: SubpixelPair (a point, offset or size), SubpixelRect
// (a location pair then a size pair), BoxOutsets (four edge amounts: top, right, bottom, left),
// and their pixel snapping to whole-pixel gfx2d rectangles and sizes.
//
//   SubpixelRect frame{SubpixelPair::FromInt(10, 10), SubpixelPair::FromInt(100, 50)};
//   SubpixelRect with_margins = frame.ExpandedBy(margins);
//   gfx2d::IntRect device = PixelSnappedRect(frame);
//
// All arithmetic saturates like SubpixelLength's. A rectangle's width and height may be negative
// after arithmetic; the operations that clamp them at 0 say so. Plain value types.

#ifndef RUNTIME_BASE_LAYOUT_SUBPIXEL_GEOMETRY_H_
#define RUNTIME_BASE_LAYOUT_SUBPIXEL_GEOMETRY_H_

#include <stdint.h>

#include "gfx2d/geometry.h"
#include "runtime_base/layout/subpixel_length.h"

namespace runtime_base {

// Two lengths stored together: (x, y) for points and offsets, (width, height) for sizes.
struct SubpixelPair {
  SubpixelLength first;
  SubpixelLength second;

  static constexpr SubpixelPair FromInt(int32_t a, int32_t b) {
    return {SubpixelLength::FromInt(a), SubpixelLength::FromInt(b)};
  }
  // Each component converted from whole pixels.
  static constexpr SubpixelPair FromIntSize(int32_t width, int32_t height) {
    return FromInt(width, height);
  }

  constexpr SubpixelLength x() const { return first; }
  constexpr SubpixelLength y() const { return second; }
  constexpr SubpixelLength width() const { return first; }
  constexpr SubpixelLength height() const { return second; }

  constexpr SubpixelPair operator+(SubpixelPair o) const {
    return {first + o.first, second + o.second};
  }
  // The difference of two points, or a point moved back by an offset.
  constexpr SubpixelPair operator-(SubpixelPair o) const {
    return {first - o.first, second - o.second};
  }
  constexpr void SaturatingAdd(SubpixelPair o) { *this = *this + o; }
  // x += dx and y += dy, each saturated.
  constexpr void SaturatingAdd(SubpixelLength dx, SubpixelLength dy) {
    SubpixelLength::SaturatingAddInPlace(first, dx);
    SubpixelLength::SaturatingAddInPlace(second, dy);
  }
  // Moves by whole pixels (converted first, saturating).
  constexpr void MoveBy(int32_t dx, int32_t dy) { SaturatingAdd(FromInt(dx, dy)); }
  // Subtracts whole pixels (each converted first, saturating).
  constexpr SubpixelPair MinusPixels(int32_t dx, int32_t dy) const {
    return *this - FromInt(dx, dy);
  }

  friend constexpr bool operator==(SubpixelPair, SubpixelPair) = default;
};

using SubpixelPoint = SubpixelPair;
using SubpixelSize = SubpixelPair;

// Four edge amounts (margins, borders, paddings) in the order top, right, bottom, left.
struct BoxOutsets {
  SubpixelLength top;
  SubpixelLength right;
  SubpixelLength bottom;
  SubpixelLength left;

  friend constexpr bool operator==(const BoxOutsets&, const BoxOutsets&) = default;
};

// The physical edge of a logical side in a writing mode (kHorizontalWritingMode and the two
// vertical modes of computed_style.h) and an inline direction. Layout asks these for every side
// of every box it sizes, so they are inline.
enum class PhysicalSide : uint8_t { kTop, kRight, kBottom, kLeft };

// The writing modes' values in computed_style.h (which this header does not include; its source
// file checks that they agree).
inline constexpr uint32_t kSideHorizontalWritingMode = 0;
inline constexpr uint32_t kSideVerticalRightToLeftWritingMode = 1;
inline constexpr uint32_t kSideVerticalLeftToRightWritingMode = 2;

inline PhysicalSide BeforeSide(uint32_t writing_mode) {
  if (writing_mode == kSideVerticalRightToLeftWritingMode) return PhysicalSide::kRight;
  if (writing_mode == kSideVerticalLeftToRightWritingMode) return PhysicalSide::kLeft;
  return PhysicalSide::kTop;
}
inline PhysicalSide AfterSide(uint32_t writing_mode) {
  if (writing_mode == kSideVerticalRightToLeftWritingMode) return PhysicalSide::kLeft;
  if (writing_mode == kSideVerticalLeftToRightWritingMode) return PhysicalSide::kRight;
  return PhysicalSide::kBottom;
}
inline PhysicalSide StartSide(uint32_t writing_mode, bool ltr) {
  if (writing_mode == kSideHorizontalWritingMode) {
    return ltr ? PhysicalSide::kLeft : PhysicalSide::kRight;
  }
  return ltr ? PhysicalSide::kTop : PhysicalSide::kBottom;
}
inline PhysicalSide EndSide(uint32_t writing_mode, bool ltr) {
  return StartSide(writing_mode, !ltr);
}

inline SubpixelLength& OutsetOnSide(BoxOutsets& outsets, PhysicalSide side) {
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
inline SubpixelLength OutsetOnSide(const BoxOutsets& outsets, PhysicalSide side) {
  return OutsetOnSide(const_cast<BoxOutsets&>(outsets), side);
}

// The logical edges of outsets in a writing mode (getters and setters).
inline SubpixelLength OutsetsLogicalBefore(const BoxOutsets& o, uint32_t writing_mode) {
  return OutsetOnSide(o, BeforeSide(writing_mode));
}
inline SubpixelLength OutsetsLogicalAfter(const BoxOutsets& o, uint32_t writing_mode) {
  return OutsetOnSide(o, AfterSide(writing_mode));
}
inline SubpixelLength OutsetsLogicalStart(const BoxOutsets& o, uint32_t writing_mode, bool ltr) {
  return OutsetOnSide(o, StartSide(writing_mode, ltr));
}
inline SubpixelLength OutsetsLogicalEnd(const BoxOutsets& o, uint32_t writing_mode, bool ltr) {
  return OutsetOnSide(o, EndSide(writing_mode, ltr));
}
inline void SetOutsetsLogicalBefore(BoxOutsets& o, uint32_t writing_mode, SubpixelLength value) {
  OutsetOnSide(o, BeforeSide(writing_mode)) = value;
}
inline void SetOutsetsLogicalAfter(BoxOutsets& o, uint32_t writing_mode, SubpixelLength value) {
  OutsetOnSide(o, AfterSide(writing_mode)) = value;
}
inline void SetOutsetsLogicalStart(BoxOutsets& o, uint32_t writing_mode, bool ltr,
                                   SubpixelLength value) {
  OutsetOnSide(o, StartSide(writing_mode, ltr)) = value;
}
inline void SetOutsetsLogicalEnd(BoxOutsets& o, uint32_t writing_mode, bool ltr,
                                 SubpixelLength value) {
  OutsetOnSide(o, EndSide(writing_mode, ltr)) = value;
}

struct SubpixelRect {
  SubpixelPair location;
  SubpixelPair size;

  static constexpr SubpixelRect FromInt(int32_t x, int32_t y, int32_t width, int32_t height) {
    return {SubpixelPair::FromInt(x, y), SubpixelPair::FromInt(width, height)};
  }
  // An integer rectangle in subpixel units, each member saturating on its own.
  static constexpr SubpixelRect FromIntRect(const gfx2d::IntRect& rect) {
    return FromInt(rect.x, rect.y, rect.width, rect.height);
  }

  constexpr SubpixelLength x() const { return location.first; }
  constexpr SubpixelLength y() const { return location.second; }
  constexpr SubpixelLength width() const { return size.first; }
  constexpr SubpixelLength height() const { return size.second; }
  constexpr SubpixelLength MaxX() const { return x() + width(); }
  constexpr SubpixelLength MaxY() const { return y() + height(); }
  constexpr bool IsEmpty() const {
    return width() <= SubpixelLength() || height() <= SubpixelLength();
  }

  // Grown by the outsets on every side.
  SubpixelRect ExpandedBy(const BoxOutsets& o) const;
  // Width and height reduced by whole pixels.
  SubpixelRect ContractedBy(int32_t dw, int32_t dh) const;
  // Moves one edge while the opposite edge stays; the size never goes below 0.
  void ShiftXEdgeTo(SubpixelLength new_x);
  void ShiftMaxXEdgeTo(SubpixelLength new_max_x);
  void ShiftYEdgeTo(SubpixelLength new_y);
  void ShiftMaxYEdgeTo(SubpixelLength new_max_y);
  // Grows to cover `other` too; empty rectangles count.
  void Unite(const SubpixelRect& other);

  friend constexpr bool operator==(const SubpixelRect&, const SubpixelRect&) = default;
};

// Nearest whole pixels of each component.
gfx2d::ISize IntSizeFromSubpixelSize(SubpixelSize size);
// The whole-pixel rectangle a subpixel rectangle paints: the location rounded, the size snapped
// against the location (SnapSizeToPixel), so that abutting rectangles stay seamless.
gfx2d::IntRect PixelSnappedRect(const SubpixelRect& rect);
// The snapped size of a box's frame rectangle, located at (0, 0).
gfx2d::ISize PixelSnappedSize(const SubpixelRect& frame);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_SUBPIXEL_GEOMETRY_H_
