// How break values meet at one break point.

#include "engine/layout/fragmentation_breaks.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Left and page are tried in both orders, since a higher precedence must win from either side;
// left with right and recto with verso tie at 6, so there only the order decides.
TEST(FragmentationBreaksTest, TheHigherPrecedenceWinsAndTiesTakeTheSecond) {
  struct Case {
    uint8_t first, second, joined;
  } cases[] = {
      {kBreakAvoidColumn, kBreakAvoidPage, kBreakAvoidPage},
      {kBreakPage, kBreakLeft, kBreakLeft},
      {kBreakLeft, kBreakPage, kBreakLeft},
      {kBreakAvoid, kBreakColumn, kBreakColumn},
      {kBreakLeft, kBreakRight, kBreakRight},
      {kBreakRecto, kBreakVerso, kBreakVerso},
      {kBreakAuto, kBreakAuto, kBreakAuto},
      {kBreakAvoid, kBreakAuto, kBreakAvoid},
      // An unknown code counts as auto.
      {12, kBreakAuto, kBreakAuto},
  };
  for (const Case& c : cases) {
    // The braces widen each uint8_t to int, as a stream would print it as a character.
    SCOPED_TRACE(testing::Message() << int{c.first} << " and " << int{c.second});
    EXPECT_EQ(JoinBreakValues(c.first, c.second), c.joined);
  }
  // Runs past verso (9), so 10 and 11 show that unknown codes force nothing.
  for (uint8_t value = 0; value < 12; ++value) {
    EXPECT_EQ(IsForcedBreakValue(value), value >= kBreakColumn && value <= kBreakVerso);
  }
}

}  // namespace
}  // namespace engine
