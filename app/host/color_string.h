// Colour strings: the text form of colours that scripts give to windows and page views, and the
// text that module calls answer colours with.
//
//   uint32_t red = app::ParseColorString("#ff0000");     // 0xFFFF0000: opaque red
//   uint32_t half = app::ParseColorString("#80FF0000");  // 0x80FF0000
//   std::string text = app::FormatRgbColor(red);         // "#FF0000"
//
// A colour is a uint32 in ARGB order: alpha in bits 24 to 31, then red, green and blue. The text
// form is '#' followed by RGB, ARGB, RRGGBB or AARRGGBB hexadecimal digits (either case); the RGB
// and RRGGBB forms are opaque. Pure functions; any thread.

#ifndef APP_HOST_COLOR_STRING_H_
#define APP_HOST_COLOR_STRING_H_

#include <stdint.h>

#include <string>
#include <string_view>

namespace app {

// What ParseColorString answers for text it cannot read. Note: it is also the valid colour
// "#FFFFFFFF", which the value alone cannot tell from a failure.
inline constexpr uint32_t kBadColor = 0xFFFFFFFF;

uint32_t ParseColorString(std::string_view text);

// "#RRGGBB" with upper-case digits; the alpha byte is not written.
std::string FormatRgbColor(uint32_t color);

}  // namespace app

#endif  // APP_HOST_COLOR_STRING_H_
