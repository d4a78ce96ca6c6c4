// Colour spaces: ColorSpaceDescriptor, a small value naming primaries and a transfer function,
// with the sRGB and linear-sRGB spaces the library draws in and the per-channel conversions
// between their encodings.
//
//   gfx2d::ColorSpaceDescriptor srgb = gfx2d::ColorSpaceDescriptor::MakeSrgb();
//   float linear = gfx2d::ColorSpaceDescriptor::SrgbToLinear(0.5f);   // about 0.214
//
// A default-constructed descriptor is invalid ("no colour space": draw without conversion).
// Plain values.

#ifndef GFX2D_COLOR_SPACE_H_
#define GFX2D_COLOR_SPACE_H_

#include <stdint.h>

#include "gfx2d/color.h"

namespace gfx2d {

class ColorSpaceDescriptor {
 public:
  enum class Primaries : uint8_t { kInvalid = 0, kBt709 = 1 };
  enum class Transfer : uint8_t { kInvalid = 0, kSrgb = 1, kLinear = 2 };

  constexpr ColorSpaceDescriptor() = default;
  constexpr ColorSpaceDescriptor(Primaries primaries, Transfer transfer)
      : primaries_(primaries), transfer_(transfer) {}
  static constexpr ColorSpaceDescriptor MakeSrgb() { return {Primaries::kBt709, Transfer::kSrgb}; }
  static constexpr ColorSpaceDescriptor MakeLinearSrgb() {
    return {Primaries::kBt709, Transfer::kLinear};
  }

  bool IsValid() const {
    return primaries_ != Primaries::kInvalid && transfer_ != Transfer::kInvalid;
  }
  bool IsSrgb() const { return *this == MakeSrgb(); }
  bool IsLinear() const { return transfer_ == Transfer::kLinear; }
  Primaries primaries() const { return primaries_; }
  Transfer transfer() const { return transfer_; }

  // The sRGB transfer curve and its inverse on one channel in [0, 1].
  static float SrgbToLinear(float v);
  static float LinearToSrgb(float v);
  // Converts an unpremultiplied colour from this space's encoding to `target`'s. Invalid spaces on
  // either side leave the colour unchanged; alpha is never touched.
  FloatColor ConvertTo(const ColorSpaceDescriptor& target, const FloatColor& c) const;

  friend constexpr bool operator==(const ColorSpaceDescriptor&,
                                   const ColorSpaceDescriptor&) = default;

 private:
  Primaries primaries_ = Primaries::kInvalid;
  Transfer transfer_ = Transfer::kInvalid;
};

}  // namespace gfx2d

#endif  // GFX2D_COLOR_SPACE_H_
