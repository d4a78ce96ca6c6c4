#include "app/host/color_string.h"

#include <vector>

#include "base/text/format_string.h"
#include "base/text/number_conversion.h"

namespace app {
namespace {

// The alpha put in front of the forms that carry none: opaque.
constexpr char kOpaqueDigit[] = "F";
constexpr char kOpaqueByte[] = "FF";

}  // namespace

uint32_t ParseColorString(std::string_view text) {
  if (text.empty() || text[0] != '#') return kBadColor;
  std::string digits(text.substr(1));
  if (digits.size() == 3) digits.insert(0, kOpaqueDigit);
  if (digits.size() == 6) digits.insert(0, kOpaqueByte);
  if (digits.size() == 4) {
    std::string doubled;
    for (char digit : digits) doubled.append(2, digit);
    digits = doubled;
  }
  if (digits.size() != 8) return kBadColor;
  std::vector<uint8_t> bytes;
  if (!base::ParseHexBytes(base::StringSpan(digits.data(), digits.size()), &bytes)) {
    return kBadColor;
  }
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

std::string FormatRgbColor(uint32_t color) {
  return base::FormatString("#%02X%02X%02X", (color >> 16) & 0xFF, (color >> 8) & 0xFF,
                            color & 0xFF);
}

}  // namespace app
