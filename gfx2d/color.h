// Colours of the 2D library: Color, an unpremultiplied 32-bit 0xAARRGGBB word; FloatColor, four
// unpremultiplied float channels; and their channel helpers. The premultiplied form is the
// native pixel word of bitmaps (see bitmap.h for PremultiplyColor).
//
//   gfx2d::Color c = gfx2d::ColorSetArgb(0x80, 0xff, 0, 0);
//   gfx2d::ColorGetA(c);                       // 0x80
//   gfx2d::FloatColor f = gfx2d::FloatColor::FromColor(c);   // {1, 0, 0, 0.502}
//
// Plain values.

#ifndef GFX2D_COLOR_H_
#define GFX2D_COLOR_H_

#include <stdint.h>

#include <algorithm>
#include <cmath>

namespace gfx2d {

using Color = uint32_t;

inline constexpr Color kColorTransparent = 0;
inline constexpr Color kColorBlack = 0xff000000;
inline constexpr Color kColorWhite = 0xffffffff;

constexpr Color ColorSetArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr uint32_t ColorGetA(Color c) { return c >> 24; }
constexpr uint32_t ColorGetR(Color c) { return (c >> 16) & 0xff; }
constexpr uint32_t ColorGetG(Color c) { return (c >> 8) & 0xff; }
constexpr uint32_t ColorGetB(Color c) { return c & 0xff; }
constexpr Color ColorSetA(Color c, uint32_t a) { return (c & 0x00ffffff) | (a << 24); }

struct FloatColor {
  float r = 0, g = 0, b = 0, a = 0;

  static FloatColor FromColor(Color c) {
    return {ColorGetR(c) / 255.0f, ColorGetG(c) / 255.0f, ColorGetB(c) / 255.0f,
            ColorGetA(c) / 255.0f};
  }
  // Channels clamped to [0, 1] and rounded to 8 bits.
  Color ToColor() const {
    auto q = [](float v) {
      return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return ColorSetArgb(q(a), q(r), q(g), q(b));
  }
  FloatColor Premul() const { return {r * a, g * a, b * a, a}; }
  friend bool operator==(const FloatColor&, const FloatColor&) = default;
};

}  // namespace gfx2d

#endif  // GFX2D_COLOR_H_
