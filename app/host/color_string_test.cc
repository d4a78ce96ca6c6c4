#include "app/host/color_string.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(ColorStringTest, ParsesEveryFormAndRefusesTheRest) {
  struct Case {
    const char* text;
    uint32_t color;
  };
  const Case cases[] = {
      {"#80FF0000", 0x80FF0000},                        // AARRGGBB
      {"#8F00", 0x88FF0000},                            // ARGB: every digit doubled
      {"#ff0000", 0xFFFF0000},                          // RRGGBB: opaque
      {"#FF0000", 0xFFFF0000},   {"#f00", 0xFFFF0000},  // RGB: opaque, doubled
      {"#00000000", 0x00000000}, {"#0a0B0c", 0xFF0A0B0C},
      {"#FFFFFFFF", kBadColor},  // valid, and the same as a failure
      {"#FF000", kBadColor},     // five digits
      {"FF0000", kBadColor},     // no '#'
      {"#", kBadColor},          {"", kBadColor},
      {"#FF00G0", kBadColor},  // not a hexadecimal digit
      {"#+F00", kBadColor},      {"# FF00", kBadColor},
      {"#FF0000000", kBadColor},  // nine digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseColorString(c.text), c.color);
  }
}

TEST(ColorStringTest, FormatsTheColourPartsWithoutAlpha) {
  EXPECT_EQ(FormatRgbColor(0x80FF0A01), "#FF0A01");
  EXPECT_EQ(FormatRgbColor(0), "#000000");
  EXPECT_EQ(FormatRgbColor(ParseColorString("#abcdef")), "#ABCDEF");
}

}  // namespace
}  // namespace app
