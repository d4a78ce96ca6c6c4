// IsGraphemeBreak over lines written the way the Unicode grapheme break tests write them: code
// points in hex, "÷" where a boundary lies between two of them and "×" where none does. The
// lines are our own, one or more for each rule the test applies.

#include "engine/editing/iterators/grapheme_break.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace engine {
namespace {

constexpr const char* kLines[] = {
    // Line ends and controls.
    "0061 ÷ 000D × 000A ÷ 0062",  // CR LF is one cluster, broken from its neighbours
    "000A ÷ 000D",                // LF CR is two
    "0000 ÷ 0308",                // nothing extends a control
    "0061 ÷ 0009",
    // Hangul: L V, L LV, L LVT, LV T, V T, LVT T, T T join; T L and LV L break.
    "1100 × 1161 × 11A8 ÷ 1100",
    "1100 × AC00 × 11A8",
    "1100 × AC01 × 11A8 × 11A8",
    "AC00 ÷ 1100",
    // Marks: extending and spacing marks attach to what precedes, prepended marks to what follows,
    // and anything attaches a joiner.
    "0065 × 0301 × 0302 ÷ 0066",
    "0915 × 093F",
    "0600 × 0661",
    "0021 × 200D",
    // A consonant after a virama stays in the cluster.
    "0915 × 094D × 0937",
    "0D15 × 0D4D × 0D37",
    // Skin tones after a modifier base (the family members too), and emoji after a joiner.
    "1F44D × 1F3FD",
    "1F466 × 1F3FB ÷ 1F466",
    "1F468 × 200D × 1F469",
    "1F44D ÷ 1F44D",
    "200D ÷ 0061",
    // A skin tone is an extending mark of its own accord, after anything.
    "0061 × 1F3FB",
    // Plain letters and digits break.
    "0061 ÷ 0062 ÷ 0031",
};

TEST(GraphemeBreakTest, TheLinesOfTheRules) {
  for (const char* line : kLines) {
    SCOPED_TRACE(line);
    std::istringstream in(line);
    std::string token;
    char32_t previous = 0;
    bool have_previous = false;
    bool expect_break = false;
    while (in >> token) {
      if (token == "÷" || token == "×") {
        expect_break = token == "÷";
        continue;
      }
      const char32_t code_point = static_cast<char32_t>(std::stoul(token, nullptr, 16));
      if (have_previous) {
        EXPECT_EQ(IsGraphemeBreak(previous, code_point), expect_break)
            << std::hex << static_cast<uint32_t>(previous) << " "
            << static_cast<uint32_t>(code_point);
      }
      previous = code_point;
      have_previous = true;
    }
  }
}

}  // namespace
}  // namespace engine
