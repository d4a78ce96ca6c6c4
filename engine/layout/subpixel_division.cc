/*
 * Divides layout lengths in 64-bit raw units and clamps the result back, and builds one rectangle
 * near the limits of the raw range.
 */
#include "engine/layout/subpixel_division.h"

namespace engine {

SubpixelLength DivideSubpixelLength(SubpixelLength length, int32_t parts) {
  const int64_t divisor = SubpixelLength::FromInt(parts).Raw();
  if (divisor == 0) {
    if (length.Raw() == 0) return SubpixelLength();
    return length.Raw() > 0 ? SubpixelLength::Max() : SubpixelLength::Min();
  }
  // Multiplying first cancels the pixel scale in the divisor: 3 raw units over 2 parts give 1. 64
  // bits keep the product from overflowing.
  const int64_t scaled = int64_t{length.Raw()} * SubpixelLength::kPerPixel;
  return SubpixelLength::FromRaw(SubpixelLength::Clamp(scaled / divisor));
}

SubpixelRect LargeSubpixelRect() {
  // A function-local static is made once even when threads race to it.
  static const SubpixelRect kLarge = [] {
    constexpr int32_t kHalfPixel = SubpixelLength::kPerPixel / 2;
    const SubpixelLength origin = SubpixelLength::FromRaw((SubpixelLength::kMin + kHalfPixel) / 2);
    const SubpixelLength extent = SubpixelLength::FromRaw(SubpixelLength::kMax - kHalfPixel);
    return SubpixelRect{{origin, origin}, {extent, extent}};
  }();
  return kLarge;
}

}  // namespace engine
