// Blend modes in the 2D library's numbering (0 clear to 28 luminosity), with the per-pixel
// formula of each on premultiplied float colours: BlendPremul(src, dst, mode) is what one fully
// covered pixel becomes. Colour filters use it directly; the rasteriser's results are checked
// against it.
//
//   gfx2d::FloatColor out = gfx2d::BlendPremul({0.5f, 0, 0, 0.5f}, {0, 0, 1, 1},
//                                              gfx2d::BlendMode::kSrcOver);   // {0.5, 0, 0.5, 1}
//
// Pure functions.

#ifndef GFX2D_BLEND_MODE_H_
#define GFX2D_BLEND_MODE_H_

#include <stdint.h>

#include "gfx2d/color.h"

namespace gfx2d {

enum class BlendMode : int32_t {
  kClear = 0,
  kSrc = 1,
  kDst = 2,
  kSrcOver = 3,
  kDstOver = 4,
  kSrcIn = 5,
  kDstIn = 6,
  kSrcOut = 7,
  kDstOut = 8,
  kSrcATop = 9,
  kDstATop = 10,
  kXor = 11,
  kPlus = 12,
  kModulate = 13,
  kScreen = 14,
  kOverlay = 15,
  kDarken = 16,
  kLighten = 17,
  kColorDodge = 18,
  kColorBurn = 19,
  kHardLight = 20,
  kSoftLight = 21,
  kDifference = 22,
  kExclusion = 23,
  kMultiply = 24,
  kHue = 25,
  kSaturation = 26,
  kColor = 27,
  kLuminosity = 28,
};

inline constexpr int32_t kLastBlendMode = 28;

// The mode's name ("SrcOver", "Multiply"); "Unknown" for a number outside 0..28.
const char* BlendModeName(BlendMode mode);

// True for a number in 0..28.
inline bool IsValidBlendMode(int32_t mode) { return mode >= 0 && mode <= kLastBlendMode; }

// The blended premultiplied colour of one fully covered pixel; channels are clamped to [0, 1]
// and colour channels to the result's alpha.
FloatColor BlendPremul(const FloatColor& src, const FloatColor& dst, BlendMode mode);

// Whether a transparent source leaves the destination unchanged (the modes for which drawing
// nothing is the same as not drawing).
bool BlendModeKeepsDestinationUnderTransparent(BlendMode mode);

}  // namespace gfx2d

#endif  // GFX2D_BLEND_MODE_H_
