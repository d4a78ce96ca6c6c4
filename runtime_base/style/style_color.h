// StyleColor: a colour as computed styles store it, 64 bits: the 32-bit colour (alpha in the top
// byte, then red, green, blue) and a flag byte that, when non-zero, means the current colour (the
// value of the style's colour property) instead.
//
//   StyleColor red = StyleColor::FromArgb(0xFFFF0000);
//   StyleColor current = StyleColor::CurrentColor();
//   uint32_t used = current.Resolve(style.Color());
//
// Only the colour and the flag byte (the low 40 bits) take part in comparisons. A plain value.

#ifndef RUNTIME_BASE_STYLE_STYLE_COLOR_H_
#define RUNTIME_BASE_STYLE_STYLE_COLOR_H_

#include <stdint.h>

namespace runtime_base {

inline constexpr uint32_t kTransparentColor = 0x00000000;
inline constexpr uint32_t kBlackColor = 0xFF000000;
inline constexpr uint32_t kWhiteColor = 0xFFFFFFFF;

struct StyleColor {
  uint32_t color = kTransparentColor;
  uint8_t current_color = 0;
  uint8_t unused[3] = {};

  static constexpr StyleColor FromArgb(uint32_t argb) { return StyleColor{argb, 0, {}}; }
  static constexpr StyleColor CurrentColor() { return StyleColor{0, 1, {}}; }

  bool IsCurrentColor() const { return current_color != 0; }
  // The colour to use, given the style's current colour.
  uint32_t Resolve(uint32_t current) const { return IsCurrentColor() ? current : color; }
  bool operator==(const StyleColor& other) const {
    return color == other.color && current_color == other.current_color;
  }
};
static_assert(sizeof(StyleColor) == 8, "a style colour is 64 bits");

// A colour as the animation code reads and writes it: the colour word and whether the value
// stands for the current colour (then the word is 0 when written). Two values are equal when
// both are the current colour, or neither is and their words are equal.
struct PropertyColor {
  uint32_t color = 0;
  bool current_color = false;

  static constexpr PropertyColor Plain(uint32_t argb) { return PropertyColor{argb, false}; }
  static constexpr PropertyColor Current() { return PropertyColor{0, true}; }
  bool operator==(const PropertyColor& other) const {
    return current_color == other.current_color && (current_color || color == other.color);
  }
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_COLOR_H_
