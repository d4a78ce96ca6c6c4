// Test support for text layout tests: the font configuration of tests (the system's fonts plus
// the fixed-metric test font "Kiln Test Squares", tests/fonts/), put in place for one test and
// taken back after it.
//
//   class MyLayoutTest : public runtime_base::TestFontConfigurationTest {};
//   // in a test: Font::ForDescription({{runtime_base::kTestFontFamily}, 10})
//
// In the test font every glyph advances one em and is a one-em square from the descent to the
// ascent; the ascent is 0.8 em, the descent 0.2 em, with no line gap.

#ifndef RUNTIME_BASE_FONTS_TEST_TEST_FONT_CONFIGURATION_H_
#define RUNTIME_BASE_FONTS_TEST_TEST_FONT_CONFIGURATION_H_

#include <string>

#include "gtest/gtest.h"

namespace runtime_base {

inline constexpr char kTestFontFamily[] = "Kiln Test Squares";

// The path of tests/fonts/fonts.conf in the source tree.
std::string TestFontConfigurationPath();

// Uses the test font configuration from SetUp to TearDown, which restores the system's.
class TestFontConfigurationTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_FONTS_TEST_TEST_FONT_CONFIGURATION_H_
