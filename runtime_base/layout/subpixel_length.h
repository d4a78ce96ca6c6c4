// SubpixelLength: the unit of all layout geometry, a signed 32-bit count of 1/64 pixel whose
// arithmetic saturates at INT32_MIN and INT32_MAX instead of wrapping.
//
//   SubpixelLength width = SubpixelLength::FromInt(10);       // 640 sixty-fourths
//   SubpixelLength half = width.Half();                        // 320
//   int32_t pixels = (width + SubpixelLength::FromRaw(31)).Round();   // 10
//   int32_t snapped = SnapSizeToPixel(width, SubpixelLength::FromRaw(32));  // 10
//
// The value -64 (minus one pixel) is the "not computed / indefinite" marker of every cached or
// optional length (`kIndefiniteSubpixelLength`); it is compared for exact equality, so a real
// length of -64 reads as indefinite too.
//
// A plain value type, free to copy and use on any thread. Everything here is inline and never
// allocates.

#ifndef RUNTIME_BASE_LAYOUT_SUBPIXEL_LENGTH_H_
#define RUNTIME_BASE_LAYOUT_SUBPIXEL_LENGTH_H_

#include <stdint.h>

#include <cmath>
#include <compare>
#include <limits>

namespace runtime_base {

// Float to int32 by saturating truncation: NaN gives 0, values beyond the 32-bit range give its
// ends, everything else truncates toward zero.
inline int32_t ClampFloatToInt(float value) {
  if (std::isnan(value)) return 0;
  // 2147483520 is the largest float not above INT32_MAX; every float past it is at least 2^31.
  if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

class SubpixelLength {
 public:
  static constexpr int32_t kPerPixel = 64;
  static constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  static constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // Whole pixels at or beyond these saturate on conversion.
  static constexpr int32_t kMaxPixels = 1 << 25;  // 33554432

  constexpr SubpixelLength() = default;

  static constexpr SubpixelLength FromRaw(int32_t raw) { return SubpixelLength(raw); }
  // Whole pixels: at least 2^25 gives kMax, below -2^25 gives kMin (-2^25 itself is exactly kMin).
  static constexpr SubpixelLength FromInt(int32_t pixels) {
    if (pixels >= kMaxPixels) return SubpixelLength(kMax);
    if (pixels < -kMaxPixels) return SubpixelLength(kMin);
    return SubpixelLength(pixels * kPerPixel);
  }
  static SubpixelLength FromFloat(float pixels) {
    return SubpixelLength(ClampFloatToInt(pixels * kPerPixel));
  }
  static SubpixelLength FromDouble(double pixels) { return FromFloat(static_cast<float>(pixels)); }
  static constexpr SubpixelLength Max() { return SubpixelLength(kMax); }
  static constexpr SubpixelLength Min() { return SubpixelLength(kMin); }
  static constexpr SubpixelLength Indefinite() { return SubpixelLength(-kPerPixel); }

  constexpr int32_t Raw() const { return raw_; }
  constexpr bool IsIndefinite() const { return raw_ == -kPerPixel; }
  float ToFloat() const { return static_cast<float>(raw_) / kPerPixel; }
  // Truncates toward zero.
  constexpr int32_t ToInt() const { return raw_ / kPerPixel; }
  // Nearest whole pixel, halves up: (v + 32) >> 6 with the addition saturating, so every value
  // from kMax - 31 on rounds to 33554431, and -32 rounds to 0.
  constexpr int32_t Round() const { return Add(raw_, kPerPixel / 2) >> 6; }
  // Truncates toward zero.
  constexpr SubpixelLength Half() const { return SubpixelLength(raw_ / 2); }

  constexpr SubpixelLength operator+(SubpixelLength o) const { return FromRaw(Add(raw_, o.raw_)); }
  constexpr SubpixelLength operator-(SubpixelLength o) const { return FromRaw(Sub(raw_, o.raw_)); }
  constexpr SubpixelLength operator-() const { return FromRaw(raw_ == kMin ? kMax : -raw_); }
  // The 64-bit product divided by 64, saturated.
  constexpr SubpixelLength operator*(SubpixelLength o) const {
    return FromRaw(Clamp(int64_t{raw_} * o.raw_ / kPerPixel));
  }
  constexpr SubpixelLength& operator+=(SubpixelLength o) { return *this = *this + o; }
  // a becomes a + b, saturated.
  static constexpr void SaturatingAddInPlace(SubpixelLength& a, SubpixelLength b) { a = a + b; }
  constexpr SubpixelLength& operator-=(SubpixelLength o) { return *this = *this - o; }

  friend constexpr auto operator<=>(SubpixelLength, SubpixelLength) = default;
  // Comparison with whole pixels converts the pixels first (saturating).
  friend constexpr bool operator<(SubpixelLength a, int32_t pixels) { return a < FromInt(pixels); }
  friend constexpr bool operator>(SubpixelLength a, int32_t pixels) { return a > FromInt(pixels); }

  // Saturating int32 arithmetic: an overflow gives kMax when the first operand is not negative
  // and kMin when it is.
  static constexpr int32_t Add(int32_t a, int32_t b) {
    int32_t result;
    if (__builtin_add_overflow(a, b, &result)) return a >= 0 ? kMax : kMin;
    return result;
  }
  static constexpr int32_t Sub(int32_t a, int32_t b) {
    int32_t result;
    if (__builtin_sub_overflow(a, b, &result)) return a >= 0 ? kMax : kMin;
    return result;
  }
  static constexpr int32_t Clamp(int64_t v) {
    return v > kMax ? kMax : (v < kMin ? kMin : static_cast<int32_t>(v));
  }

 private:
  explicit constexpr SubpixelLength(int32_t raw) : raw_(raw) {}

  int32_t raw_ = 0;
};

inline constexpr SubpixelLength kIndefiniteSubpixelLength = SubpixelLength::Indefinite();

// Whole pixels to subpixels, saturating (the same as SubpixelLength::FromInt).
constexpr SubpixelLength SubpixelFromInt(int32_t pixels) { return SubpixelLength::FromInt(pixels); }

// The nearest whole pixel, halves toward positive infinity (SubpixelLength::Round).
constexpr int32_t SubpixelToNearestInt(SubpixelLength value) { return value.Round(); }

// The whole-pixel size of a box of `size` that starts at `location`. The snapped size depends on
// the start's fraction of a pixel, so that the snapped far edge of one box is the snapped near
// edge of the next: round(size + fraction) - round(fraction), where the fraction keeps the
// location's sign (truncating remainder).
constexpr int32_t SnapSizeToPixel(SubpixelLength size, SubpixelLength location) {
  const SubpixelLength fraction =
      SubpixelLength::FromRaw(location.Raw() % SubpixelLength::kPerPixel);
  return (size + fraction).Round() - fraction.Round();
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_SUBPIXEL_LENGTH_H_
