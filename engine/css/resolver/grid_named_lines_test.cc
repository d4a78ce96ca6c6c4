// The lines of each grid line name: a track list's names gathered by name, and the implicit
// start and end lines of named areas.

#include <string>
#include <vector>

#include "engine/css/resolver/property_applier_groups.h"
#include "gtest/gtest.h"

namespace engine {
namespace style_appliers {
namespace {

using runtime_base::GridArea;
using runtime_base::NamedLinesMap;
using runtime_base::OrderedNamedLinesMap;

TEST(GridNamedLinesTest, OrderedNamesGatherByNameInAscendingLines) {
  struct Case {
    const char* what;
    NamedLinesMap before;
    OrderedNamedLinesMap ordered;
    NamedLinesMap expected;
  } cases[] = {
      {"empty", {}, {}, {}},
      {"one name twice", {}, {{5, {"a"}}, {2, {"a"}}}, {{"a", {2, 5}}}},
      {"names shared by a line", {}, {{0, {"a"}}, {1, {"a", "b"}}}, {{"a", {0, 1}}, {"b", {1}}}},
      {"lines already present stay sorted",
       {{"a", {9}}, {"c", {4}}},
       {{2, {"a"}}, {12, {"a", "c"}}},
       {{"a", {2, 9, 12}}, {"c", {4, 12}}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    NamedLinesMap named = test.before;
    ConvertOrderedToNamedLines(test.ordered, &named);
    EXPECT_EQ(named, test.expected);
  }
}

TEST(GridNamedLinesTest, AreasAddTheirStartAndEndLinesInEachDirection) {
  // "x" covers columns 1 to 3 and rows 0 to 2, "y" column 0 to 1 and rows 2 to 3.
  const runtime_base::NamedAreaMap areas = {{"x", 1, 3, 0, 2}, {"y", 0, 1, 2, 3}};
  struct Case {
    const char* what;
    int direction;
    NamedLinesMap before;
    NamedLinesMap expected;
  } cases[] = {
      {"columns",
       kGridColumns,
       {},
       {{"x-start", {1}}, {"x-end", {3}}, {"y-start", {0}}, {"y-end", {1}}}},
      {"rows", kGridRows, {}, {{"x-start", {0}}, {"x-end", {2}}, {"y-start", {2}}, {"y-end", {3}}}},
      {"beside explicit names",
       kGridColumns,
       {{"x-start", {5}}, {"y-end", {0}}, {"a", {7}}},
       {{"a", {7}}, {"x-start", {1, 5}}, {"x-end", {3}}, {"y-start", {0}}, {"y-end", {0, 1}}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    NamedLinesMap named = test.before;
    AddImplicitLinesFromAreas(areas, &named, test.direction);
    EXPECT_EQ(named, test.expected);
  }
}

}  // namespace
}  // namespace style_appliers
}  // namespace engine
