/*
 * Moves colour channels along the sRGB curve in either direction, and converts a colour by running
 * one of those two functions over red, green and blue.
 */
#include "gfx2d/color_space.h"

#include <cmath>

namespace gfx2d {

float ColorSpaceDescriptor::SrgbToLinear(float v) {
  if (v <= 0.04045f) return v / 12.92f;
  return static_cast<float>(std::pow((v + 0.055) / 1.055, 2.4));
}

float ColorSpaceDescriptor::LinearToSrgb(float v) {
  if (v <= 0.0031308f) return v * 12.92f;
  return static_cast<float>(1.055 * std::pow(double{v}, 1 / 2.4) - 0.055);
}

FloatColor ColorSpaceDescriptor::ConvertTo(const ColorSpaceDescriptor& target,
                                           const FloatColor& c) const {
  if (!IsValid() || !target.IsValid() || transfer_ == target.transfer_) return c;
  // Equal transfers returned above, so two valid descriptors here are one sRGB and one linear.
  auto f = transfer_ == Transfer::kSrgb ? &SrgbToLinear : &LinearToSrgb;
  return {f(c.r), f(c.g), f(c.b), c.a};
}

}  // namespace gfx2d
