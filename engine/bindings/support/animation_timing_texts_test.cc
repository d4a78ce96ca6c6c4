/*
 * Runs one table of values through both keyword functions and compares the returned texts as
 * std::string copies.
 */
#include "engine/bindings/support/animation_timing_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

std::string Narrow(const RefString& string) {
  std::string out;
  for (uint32_t i = 0; i < string.Length(); ++i) out.push_back(static_cast<char>(string[i]));
  return out;
}

TEST(AnimationTimingTextsTest, KeywordsWithOutOfRangeValuesGivingTheFirst) {
  struct Case {
    int32_t value;
    const char* fill;
    const char* direction;
  };
  // 4 is a valid fill mode but lies past the four directions, so it gives "auto" beside the
  // fallback "normal"; 7 and -1 miss both keyword tables.
  const Case kCases[] = {{0, "none", "normal"},          {1, "forwards", "reverse"},
                         {2, "backwards", "alternate"},  {3, "both", "alternate-reverse"},
                         {4, "auto", "normal"},          {7, "none", "normal"},
                         {-1, "none", "normal"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Narrow(FillModeKeyword(c.value)), c.fill);
    EXPECT_EQ(Narrow(DirectionKeyword(c.value)), c.direction);
  }
}

}  // namespace
}  // namespace engine
