#include "engine/html/html_dimension.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using HtmlDimensionTest = DomTest;

TEST_F(HtmlDimensionTest, ListsGiveOneDimensionPerPiece) {
  struct Case {
    const char* text;
    std::vector<HtmlDimension> expected;
  } cases[] = {
      {"1,2,*", {{kDimensionAbsolute, 1}, {kDimensionAbsolute, 2}, {kDimensionRelative, 0}}},
      {"1,2,", {{kDimensionAbsolute, 1}, {kDimensionAbsolute, 2}}},
      {"1,,2", {{kDimensionAbsolute, 1}, {kDimensionRelative, 0}, {kDimensionAbsolute, 2}}},
      {"2.5 *", {{kDimensionRelative, 2.5}}},
      {"1. 5%", {{kDimensionPercentage, 1.5}}},
      {".5*", {{kDimensionAbsolute, 0}}},
      {"4294967296", {{kDimensionRelative, 0}}},
      {" 7 ", {{kDimensionAbsolute, 7}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDimensionList(Str(c.text)), c.expected);
  }
}

TEST_F(HtmlDimensionTest, SingleValuesNeedALeadingDigit) {
  struct Case {
    const char* text;
    bool parses;
    HtmlDimension expected;
  } cases[] = {
      {"50%", true, {kDimensionPercentage, 50}},
      {"5px", true, {kDimensionAbsolute, 5}},
      {" 1.25*", true, {kDimensionRelative, 1.25}},
      {"-5", false, {}},
      {"\v5", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HtmlDimension dimension;
    EXPECT_EQ(ParseDimensionValue(Str(c.text), &dimension), c.parses);
    if (c.parses) {
      EXPECT_EQ(dimension, c.expected);
    }
  }
}

}  // namespace
}  // namespace engine
