// Geometry conversions: floating-point points and rectangles turned into integers wherever the
// engine hands geometry to integer consumers (hit-test points, scroll offsets, client and scroll
// values, view rectangles). Every input, infinities and NaN included, gives a defined integer.
//
//   engine::IntPoint p = engine::FloorPointToIntegers({-0.5f, 2.9f});        // (-1, 2)
//   engine::IntRect r = engine::RectToEnclosingIntegers({0.5f, 0.5f, 1, 1});  // (0, 0, 2, 2)
//   int32_t i = engine::ClampFloatToInt(-3.7f);                                // -3
//
// Floors and ceilings saturate at INT_MIN and INT_MAX, NaN giving INT_MIN; ClampFloatToInt
// truncates toward zero, saturating above 2147483520 (the largest float not above INT_MAX) and
// below -2147483648, NaN giving 0. The widths and heights of RectToEnclosingIntegers are the
// differences of the saturated edges. Pure functions; any thread.

#ifndef ENGINE_DOM_NAMES_GEOMETRY_CONVERSIONS_H_
#define ENGINE_DOM_NAMES_GEOMETRY_CONVERSIONS_H_

#include <math.h>
#include <stdint.h>

namespace engine {

struct FloatPoint {
  float x = 0;
  float y = 0;
};
struct IntPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};
struct FloatRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};
struct IntRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

namespace internal {

// Note: NaN fails both comparisons; it is written out here as INT_MIN rather than left to the
// conversion, whose result for NaN the language leaves open.
inline int32_t SaturateIntegral(float integral) {
  if (isnan(integral)) return INT32_MIN;
  double value = integral;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace internal

inline int32_t SaturatedFloor(float value) { return internal::SaturateIntegral(floorf(value)); }
inline int32_t SaturatedCeiling(float value) { return internal::SaturateIntegral(ceilf(value)); }

inline IntPoint FloorPointToIntegers(FloatPoint point) {
  return IntPoint{SaturatedFloor(point.x), SaturatedFloor(point.y)};
}

inline IntRect RectToEnclosingIntegers(FloatRect rect) {
  int32_t left = SaturatedFloor(rect.x);
  int32_t top = SaturatedFloor(rect.y);
  int32_t right = SaturatedCeiling(rect.x + rect.width);
  int32_t bottom = SaturatedCeiling(rect.y + rect.height);
  // Unsigned differences: a rectangle wider than the integer range wraps instead of overflowing.
  return IntRect{left, top,
                 static_cast<int32_t>(static_cast<uint32_t>(right) - static_cast<uint32_t>(left)),
                 static_cast<int32_t>(static_cast<uint32_t>(bottom) - static_cast<uint32_t>(top))};
}

inline int32_t ClampFloatToInt(float value) {
  // Note: NaN gives 0, written out rather than left to the conversion.
  if (isnan(value)) return 0;
  if (value > 2147483520.0f) return INT32_MAX;
  if (value < -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_GEOMETRY_CONVERSIONS_H_
