// HitTestPoint: where a hit test looks: the point in layout units (1/64 pixel), the whole-pixel
// box around it, the point in pixels and that box as a quad. A plain point covers one pixel; a
// location with paddings (a touch contact area) covers the padded box and is rectangle-based.
//
//   engine::HitTestPoint here = engine::HitTestPoint::FromLayoutPoint(
//       {SubpixelLength::FromInt(10), SubpixelLength::FromInt(20)});
//   here.Intersects(box_rect);   // the box's rectangle in the same space
//
// Values; any thread.

#ifndef ENGINE_LAYOUT_HIT_TEST_POINT_H_
#define ENGINE_LAYOUT_HIT_TEST_POINT_H_

#include <stdint.h>

#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelPair;
using runtime_base::SubpixelRect;

// A whole-pixel box.
struct PixelBox {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const PixelBox&) const = default;
};

// The pixel of a layout coordinate: the floor of its division by 64 (-1 gives -1).
constexpr int32_t PixelOfLayout(SubpixelLength value) { return value.Raw() >> 6; }
// A pixel coordinate in layout units, saturating beyond +-2^25 pixels.
SubpixelLength LayoutOfPixel(int32_t pixels);
// A point in pixels as a layout point: each coordinate times 64, to the nearest integer, clamped
// to the 32-bit range (NaN gives 0).
SubpixelPair LayoutPointFromFloatPoint(float x, float y);

// The box a padded location covers around the pixel of (x, y): `left` and `top` pixels before
// it, `right` and `bottom` after it. The paddings come from outside (an embedder's contact
// area), so every sum saturates at the 32-bit range instead of wrapping.
PixelBox ComputePaddedHitBox(const SubpixelPair& point, int32_t top, int32_t right, int32_t bottom,
                             int32_t left);

struct HitTestPoint {
  SubpixelPair point;
  PixelBox box;
  float float_x = 0;
  float float_y = 0;
  // The box's corners: (x, y), (x + w, y), (x + w, y + h), (x, y + h).
  float quad[8] = {};
  bool rect_based = false;
  bool rectilinear = true;

  // The pixel of the point with width and height 1.
  static HitTestPoint FromLayoutPoint(const SubpixelPair& point);
  // The point scaled by 64, rounded and clamped; the pixel box around it.
  static HitTestPoint FromFloatPoint(float x, float y);
  // The padded box of ComputePaddedHitBox; rectangle-based when any padding is not zero.
  static HitTestPoint FromLayoutPointWithPadding(const SubpixelPair& point, int32_t top,
                                                 int32_t right, int32_t bottom, int32_t left);

  // Whether the location meets `rect` (layout units): the box (in layout units) must intersect
  // it; a rectilinear location then does.
  bool Intersects(const SubpixelRect& rect) const;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_HIT_TEST_POINT_H_
