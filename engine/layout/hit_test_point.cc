/*
 * Builds hit-test locations from layout or float points and tests them against rectangles. Each
 * factory settles the point first, derives the pixel box from it, and calls FillQuad once the box
 * is set, because the quad's corners are read from the box. Conversions and padding sums that
 * leave the integer range saturate instead of wrapping.
 */
#include "engine/layout/hit_test_point.h"

#include <math.h>

#include <limits>

namespace engine {
namespace {

int32_t SaturatedAdd(int32_t a, int32_t b) {
  // Widened before adding, so the sum itself cannot overflow and can be compared with the limits.
  int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

int32_t SaturatedSubtract(int32_t a, int32_t b) {
  int64_t difference = static_cast<int64_t>(a) - b;
  if (difference > std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  if (difference < std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(difference);
}

int32_t ClampToInt(float value) {
  // Only NaN differs from itself; it would fail both range tests below and reach the cast.
  if (!(value == value)) return 0;
  // The float constant rounds to 2147483648, so the largest float let through is 2147483520;
  // casting a float outside the int32_t range is undefined.
  if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

void FillQuad(HitTestPoint* location) {
  float x = static_cast<float>(location->box.x);
  float y = static_cast<float>(location->box.y);
  float right = x + static_cast<float>(location->box.width);
  float bottom = y + static_cast<float>(location->box.height);
  const float corners[8] = {x, y, right, y, right, bottom, x, bottom};
  for (int i = 0; i < 8; ++i) location->quad[i] = corners[i];
}

}  // namespace

SubpixelLength LayoutOfPixel(int32_t pixels) {
  // Tested before the multiplication, which could overflow for large inputs. kMaxPixels itself
  // already gives Max(), while -kMaxPixels is still multiplied.
  if (pixels > SubpixelLength::kMaxPixels - 1) return SubpixelLength::Max();
  if (pixels < -SubpixelLength::kMaxPixels) return SubpixelLength::FromRaw(SubpixelLength::kMin);
  return SubpixelLength::FromRaw(pixels * SubpixelLength::kPerPixel);
}

PixelBox ComputePaddedHitBox(const SubpixelPair& point, int32_t top, int32_t right, int32_t bottom,
                             int32_t left) {
  int32_t px = PixelOfLayout(point.x());
  int32_t py = PixelOfLayout(point.y());
  // The extra 1 is the point's own pixel: pixel 10 with left 2 and right 3 gives x 8 and width 6,
  // so pixels 8 to 13.
  return {SaturatedSubtract(px, left), SaturatedSubtract(py, top),
          SaturatedAdd(SaturatedAdd(left, right), 1), SaturatedAdd(SaturatedAdd(top, bottom), 1)};
}

HitTestPoint HitTestPoint::FromLayoutPoint(const SubpixelPair& point) {
  HitTestPoint location;
  location.point = point;
  location.box = {PixelOfLayout(point.x()), PixelOfLayout(point.y()), 1, 1};
  location.float_x = static_cast<float>(point.x().Raw()) / SubpixelLength::kPerPixel;
  location.float_y = static_cast<float>(point.y().Raw()) / SubpixelLength::kPerPixel;
  FillQuad(&location);
  return location;
}

SubpixelPair LayoutPointFromFloatPoint(float x, float y) {
  // roundf picks the nearest raw unit, halves away from zero; ClampToInt then deals with NaN and
  // values too large for the raw integer.
  return {SubpixelLength::FromRaw(ClampToInt(roundf(x * SubpixelLength::kPerPixel))),
          SubpixelLength::FromRaw(ClampToInt(roundf(y * SubpixelLength::kPerPixel)))};
}

HitTestPoint HitTestPoint::FromFloatPoint(float x, float y) {
  HitTestPoint location;
  location.point = LayoutPointFromFloatPoint(x, y);
  location.box = {PixelOfLayout(location.point.x()), PixelOfLayout(location.point.y()), 1, 1};
  // The input is kept unrounded, so it can differ slightly from the point, which holds whole raw
  // units.
  location.float_x = x;
  location.float_y = y;
  FillQuad(&location);
  return location;
}

HitTestPoint HitTestPoint::FromLayoutPointWithPadding(const SubpixelPair& point, int32_t top,
                                                      int32_t right, int32_t bottom, int32_t left) {
  HitTestPoint location;
  location.point = point;
  location.box = ComputePaddedHitBox(point, top, right, bottom, left);
  location.float_x = static_cast<float>(point.x().Raw()) / SubpixelLength::kPerPixel;
  location.float_y = static_cast<float>(point.y().Raw()) / SubpixelLength::kPerPixel;
  FillQuad(&location);
  location.rect_based = top != 0 || right != 0 || bottom != 0 || left != 0;
  return location;
}

bool HitTestPoint::Intersects(const SubpixelRect& rect) const {
  // The box in layout units: x, y and the far edges, saturating.
  int64_t box_x = LayoutOfPixel(box.x).Raw();
  int64_t box_y = LayoutOfPixel(box.y).Raw();
  int64_t box_max_x = box_x + static_cast<int64_t>(LayoutOfPixel(box.width).Raw());
  int64_t box_max_y = box_y + static_cast<int64_t>(LayoutOfPixel(box.height).Raw());
  int64_t rect_x = rect.x().Raw();
  int64_t rect_y = rect.y().Raw();
  int64_t rect_max_x = rect_x + rect.width().Raw();
  int64_t rect_max_y = rect_y + rect.height().Raw();
  // Negative padding can leave a box with no width or height; such a box meets nothing.
  if (rect.IsEmpty() || box_max_x <= box_x || box_max_y <= box_y) return false;
  // Strict comparisons make a shared edge a miss: a box on pixel 10 meets a rect starting at 10,
  // but not one that starts at 11 or ends at 10.
  bool meets = box_x < rect_max_x && rect_x < box_max_x && box_y < rect_max_y && rect_y < box_max_y;
  // Every location made here is rectilinear: meeting the box is meeting the location.
  return meets;
}

}  // namespace engine
