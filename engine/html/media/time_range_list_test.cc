/*
 * Builds lists from rows of ranges, runs an operation on them and compares the outcome, mostly as
 * text. The constructor, the factories and single calls all go through Add, so the first test also
 * supports the later ones. Inversion and intersection are tried on point ranges and infinite ends,
 * where closed ranges behave least obviously. The last test pins the error code and wording for an
 * index outside the list.
 */
#include "engine/html/media/time_range_list.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using TimeRangeListTest = DomTest;
using Ranges = std::vector<MediaTimeRange>;

// Writes the ranges in stored order with nothing between them, so one comparison checks order,
// count and bounds. An empty list gives an empty text, and infinite ends print as inf and -inf.
std::string RangesText(const TimeRangeList& list) {
  std::string text;
  for (const MediaTimeRange& range : list.ranges()) {
    char piece[64];
    snprintf(piece, sizeof(piece), "[%g,%g]", range.start, range.end);
    text += piece;
  }
  return text;
}

// The row ending in {1.5, 5.5} shows repeated merging: over [1,2][3,4][5,6] the added range grows
// to [1,5.5], swallows [3,4], then grows to [1,6]. Each swallowed range is erased, so a single
// range is inserted at the end.
TEST_F(TimeRangeListTest, AddKeepsRangesSortedDisjointAndMergesTouchingOnes) {
  struct Case {
    Ranges added;
    const char* expected;
  } cases[] = {
      {{}, ""},
      {{{0, 1}, {1, 2}}, "[0,2]"},
      {{{1, 2}, {0, 1}}, "[0,2]"},
      {{{0, 1}, {2, 3}}, "[0,1][2,3]"},
      {{{5, 6}, {1, 2}, {3, 4}}, "[1,2][3,4][5,6]"},
      {{{5, 6}, {1, 2}, {3, 4}, {1.5, 5.5}}, "[1,6]"},
      {{{0, 10}, {2, 3}}, "[0,10]"},
      {{{2, 3}, {0, 10}}, "[0,10]"},
      {{{0, 1}, {4, 5}, {2, 3}}, "[0,1][2,3][4,5]"},
      {{{5, 5}}, "[5,5]"},
      {{{5, 5}, {5, 5}}, "[5,5]"},
      {{{0, 5}, {5, 5}}, "[0,5]"},
      {{{5, 5}, {0, 10}}, "[0,10]"},
      {{{3, 3}, {1, 1}, {2, 2}}, "[1,1][2,2][3,3]"},
      // A reversed range or a NaN would break the order: neither adds anything.
      {{{3, 1}, {0, NAN}, {NAN, 1}}, ""},
      {{{-INFINITY, 0}, {0, INFINITY}}, "[-inf,inf]"},
  };
  for (const Case& test : cases) {
    TimeRangeList list;
    for (const MediaTimeRange& range : test.added) list.Add(range.start, range.end);
    SCOPED_TRACE(test.expected);
    EXPECT_EQ(RangesText(list), test.expected);
  }
}

TEST_F(TimeRangeListTest, MadeListsCopiesAndUnions) {
  EXPECT_EQ(TimeRangeList::Create()->length(), 0u);
  EXPECT_EQ(RangesText(*TimeRangeList::CreateWithRange(2, 4)), "[2,4]");
  TimeRangeList* pairs = TimeRangeList::CreateFromPairs({{3, 4}, {0, 1}, {1, 2}});
  EXPECT_EQ(RangesText(*pairs), "[0,2][3,4]");
  TimeRangeList* copy = pairs->Copy();
  // [2,3] touches both neighbours, 2 ending one range and 3 starting the other, so the copy closes
  // up to [0,4]. The source must keep its gap, which shows that the two share no storage.
  copy->Add(2, 3);
  EXPECT_EQ(RangesText(*copy), "[0,4]");
  EXPECT_EQ(RangesText(*pairs), "[0,2][3,4]");
  pairs->UnionWith(*TimeRangeList::CreateFromPairs({{1.5, 2.5}, {6, 7}}));
  EXPECT_EQ(RangesText(*pairs), "[0,2.5][3,4][6,7]");
  // UnionWith adds into a temporary list, so passing the list itself does not change the ranges
  // being walked.
  pairs->UnionWith(*pairs);
  EXPECT_EQ(RangesText(*pairs), "[0,2.5][3,4][6,7]");
}

TEST_F(TimeRangeListTest, InvertGivesTheGapsOverTheWholeLine) {
  struct Case {
    Ranges ranges;
    const char* inverted;
  } cases[] = {
      {{}, "[-inf,inf]"},
      {{{-INFINITY, INFINITY}}, ""},
      {{{0, 1}, {2, 3}}, "[-inf,0][1,2][3,inf]"},
      {{{-INFINITY, 1}}, "[1,inf]"},
      {{{1, INFINITY}}, "[-inf,1]"},
      // The gaps around a point range meet at the point; inverting back restores it.
      {{{5, 5}}, "[-inf,5][5,inf]"},
  };
  for (const Case& test : cases) {
    TimeRangeList list(test.ranges);
    const std::string before = RangesText(list);
    SCOPED_TRACE(before);
    list.Invert();
    EXPECT_EQ(RangesText(list), test.inverted);
    // The second inversion must restore the input. [-inf,0][1,2][3,inf] has no gap at either
    // infinite end, which leaves just [0,1][2,3].
    list.Invert();
    EXPECT_EQ(RangesText(list), before);
  }
}

TEST_F(TimeRangeListTest, IntersectKeepsTheSharedTimesEndsIncluded) {
  struct Case {
    Ranges mine;
    Ranges theirs;
    const char* expected;
  } cases[] = {
      {{{0, 10}}, {{5, 15}}, "[5,10]"},
      {{{5, 15}}, {{0, 10}}, "[5,10]"},
      {{{0, 10}}, {}, ""},
      {{}, {{0, 10}}, ""},
      {{{0, 1}, {2, 3}, {4, 5}}, {{0.5, 4.5}}, "[0.5,1][2,3][4,4.5]"},
      {{{0, 1}}, {{2, 3}}, ""},
      // Point ranges and ranges meeting at one time keep that time.
      {{{0, 10}}, {{5, 5}}, "[5,5]"},
      {{{5, 5}}, {{0, 10}}, "[5,5]"},
      {{{0, 5}}, {{5, 9}}, "[5,5]"},
      {{{5, 5}}, {{5, 5}}, "[5,5]"},
      {{{5, 5}}, {{6, 6}}, ""},
      {{{-INFINITY, INFINITY}}, {{1, 2}, {3, 4}}, "[1,2][3,4]"},
  };
  for (const Case& test : cases) {
    TimeRangeList list(test.mine);
    const TimeRangeList other(test.theirs);
    SCOPED_TRACE(RangesText(list) + " and " + RangesText(other));
    list.IntersectWith(other);
    EXPECT_EQ(RangesText(list), test.expected);
  }
  // A list intersected with itself stays as it is.
  TimeRangeList self({{0, 1}, {2, 3}});
  self.IntersectWith(self);
  EXPECT_EQ(RangesText(self), "[0,1][2,3]");
}

// For time 3 the candidates are 1 and 5, both at distance 2. Current 10 picks 5 (5 away against
// 9), while current 3 is 2 away from both, and the strict comparison keeps the first one found.
TEST_F(TimeRangeListTest, ContainsAndNearest) {
  const TimeRangeList list({{0, 1}, {5, 6}});
  struct ContainCase {
    double time;
    bool contained;
  } contains[] = {{0, true}, {1, true},     {0.5, true}, {3, false},
                  {6, true}, {6.01, false}, {NAN, false}};
  for (const ContainCase& test : contains) {
    SCOPED_TRACE(test.time);
    EXPECT_EQ(list.Contains(test.time), test.contained);
  }
  struct NearestCase {
    double time;
    double current;
    double nearest;
  } nearest[] = {
      // Both ends lie 2 away: the one nearer to the current position wins.
      {3, 0, 1},
      {3, 10, 5},
      // A full tie keeps the earlier range.
      {3, 3, 1},
      {0.5, 9, 0.5},
      {-4, 9, 0},
      {40, 0, 6},
      {2, 9, 1},
      {4.5, 0, 5},
  };
  for (const NearestCase& test : nearest) {
    SCOPED_TRACE(test.time);
    EXPECT_EQ(list.Nearest(test.time, test.current), test.nearest);
  }
  EXPECT_EQ(TimeRangeList().Nearest(3, 0), 0);
}

TEST_F(TimeRangeListTest, IndexesBeyondTheCountAreIndexSizeErrors) {
  const TimeRangeList list({{1, 2}, {3, 4}});
  BindingErrorState errors;
  EXPECT_EQ(list.Start(1, &errors), 3);
  EXPECT_EQ(list.End(1, &errors), 4);
  EXPECT_FALSE(errors.HadError());
  EXPECT_EQ(list.Start(2, &errors), 0);
  EXPECT_EQ(errors.code(), 1);
  EXPECT_EQ(Utf8(errors.message()),
            "The index given (2) is equal to the number of entries (2); it must be smaller.");
  BindingErrorState beyond;
  EXPECT_EQ(list.End(UINT32_MAX, &beyond), 0);
  EXPECT_EQ(beyond.code(), 1);
  EXPECT_EQ(IndexExceedsBoundMessage("index", 4294967295.0, 2),
            "The index given (4294967295) is greater than the number of entries (2); it must be "
            "smaller.");
  // 1e300 is a whole number but lies above 2^53, so it takes the %.6g form instead of 301 digits
  // that would not fit the buffer.
  EXPECT_EQ(IndexExceedsBoundMessage("at", 1e300, 0.5),
            "The at given (1e+300) is greater than the number of entries (0.5); it must be "
            "smaller.");
}

}  // namespace
}  // namespace engine
