/*
 * Checks how a media address's fragment becomes a start and an end time, from the whole parser
 * down to its digit readers. The table test runs each fragment through Parsed, which builds a
 * range and parses it at once. Two tests build the range themselves, to see its state before
 * parsing or its pairs before they are released. The last test calls the free reader functions
 * directly and follows the position they share through a pointer.
 */
#include "engine/html/media/media_fragment_range.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>

namespace engine {
namespace {

MediaFragmentRange Parsed(const std::string& fragment) {
  MediaFragmentRange range(runtime_base::ParsedUrl("https://a.example/v.webm#" + fragment));
  range.ParseTimeRange();
  return range;
}

// Rows with found false carry 0, 0 as filler, which the loop never compares. For a found row the
// sum can be traced by hand: "01:02:03.5" gives (1 * 60 + 2) * 60 + 3 + 0.5 = 3723.5.
TEST(MediaFragmentRangeTest, TemporalFragmentsGiveStartAndEnd) {
  struct Case {
    const char* fragment;
    bool found;
    double start;
    double end;  // NaN: no end
  } cases[] = {
      {"t=10,20", true, 10, 20},
      {"t=,20", true, 0, 20},
      {"t=10", true, 10, NAN},
      {"t=npt:10,20", true, 10, 20},
      {"t=npt:", false, 0, 0},
      {"t=npt10,20", false, 0, 0},
      {"t=20,10", false, 0, 0},
      {"t=10,10", false, 0, 0},
      {"t=10,", false, 0, 0},
      {"t=,", false, 0, 0},
      {"t=", false, 0, 0},
      {"t=10,20x", false, 0, 0},
      {"t=10x", false, 0, 0},
      {"t=01:30", true, 90, NAN},
      {"t=1:02:03.5", false, 0, 0},
      {"t=01:02:03.5", true, 3723.5, NAN},
      {"t=100:02:03", true, 100 * 3600 + 123, NAN},
      {"t=100:02", false, 0, 0},
      {"t=01:2", false, 0, 0},
      {"t=01:02:3", false, 0, 0},
      {"t=01:", false, 0, 0},
      {"t=10.5", true, 10.5, NAN},
      {"t=10.", true, 10, NAN},
      {"t=.5", false, 0, 0},
      {"t=01:30.25,01:31", true, 90.25, 91},
      {"t=5,01:00:00", true, 5, 3600},
      {"a=1&t=5,6&t=7,8", true, 7, 8},
      {"t=7,8&t=9,1", true, 7, 8},
      {"t=7,8&t", true, 7, 8},
      {"%74=5", true, 5, NAN},
      {"t%3D5", false, 0, 0},
      {"T=5", false, 0, 0},
      {"x&t=3&&", true, 3, NAN},
      {"", false, 0, 0},
      // Minutes and seconds are taken as they stand, without a range check.
      {"t=00:99", true, 99, NAN},
      // A digit run far beyond any integer is read without wrapping.
      {"t=99999999999999999999999", true, 1e23, NAN},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.fragment);
    const MediaFragmentRange range = Parsed(test.fragment);
    EXPECT_EQ(range.state(), test.found ? kMediaFragmentTimeRangeFound : kMediaFragmentNoTimeRange);
    // Start and end are assigned only after a pair has passed every check, so a refused pair such
    // as "t=20,10" leaves both at NaN.
    if (!test.found) {
      EXPECT_TRUE(isnan(range.start()));
      EXPECT_TRUE(isnan(range.end()));
      continue;
    }
    EXPECT_DOUBLE_EQ(range.start(), test.start);
    // NaN equals nothing, itself included, so a missing end needs isnan rather than a comparison.
    if (isnan(test.end)) {
      EXPECT_TRUE(isnan(range.end()));
    } else {
      EXPECT_DOUBLE_EQ(range.end(), test.end);
    }
    EXPECT_TRUE(range.pairs().empty());
  }
}

// Parsing with nothing to split still moves the state on, which tells "parsed, no range" from "not
// parsed yet".
TEST(MediaFragmentRangeTest, AnAddressWithoutFragmentHasNoRange) {
  for (const char* address :
       {"https://a.example/v.webm", "https://a.example/v.webm#", "not a url"}) {
    SCOPED_TRACE(address);
    MediaFragmentRange range{runtime_base::ParsedUrl(address)};
    EXPECT_EQ(range.state(), kMediaFragmentNotParsed);
    range.ParseTimeRange();
    EXPECT_EQ(range.state(), kMediaFragmentNoTimeRange);
    EXPECT_TRUE(isnan(range.start()));
  }
}

TEST(MediaFragmentRangeTest, PairsAreSplitAtTheFirstEqualsAndDecoded) {
  MediaFragmentRange range(runtime_base::ParsedUrl(
      "https://a.example/v.webm#a=b=c&noequals&x%20y=%E2%82%AC&bad=%FF&e="));
  // Split alone, because ParseTimeRange would empty the pairs before they could be looked at.
  range.SplitFragmentPairs();
  // Five parameters go in; "noequals" is skipped, which leaves four.
  ASSERT_EQ(range.pairs().size(), 4u);
  EXPECT_EQ(range.pairs()[0].first, "a");
  EXPECT_EQ(range.pairs()[0].second, "b=c");
  EXPECT_EQ(range.pairs()[1].first, "x y");
  EXPECT_EQ(range.pairs()[1].second, "\xE2\x82\xAC");
  // A byte that decodes to no UTF-8 stays escaped.
  EXPECT_EQ(range.pairs()[2].first, "bad");
  EXPECT_EQ(range.pairs()[2].second, "%FF");
  EXPECT_EQ(range.pairs()[3].first, "e");
  EXPECT_EQ(range.pairs()[3].second, "");
}

// Text after a complete time is no error at this level: "12.75x" succeeds and stops at 5, on the
// 'x'. Refusing the leftover is up to ParseTimeRange.
TEST(MediaFragmentRangeTest, ClockTimeReadersStopWhereTheirShapeEnds) {
  struct Case {
    const char* text;
    size_t from;
    bool ok;
    double value;
    size_t stopped;
  } cases[] = {
      {"12,3", 0, true, 12, 2},      {"x12", 1, true, 12, 3}, {"12.75x", 0, true, 12.75, 5},
      {"00:01:02,", 0, true, 62, 8}, {"a", 0, false, 0, 0},   {"", 0, false, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    size_t position = test.from;
    double value = -1;
    EXPECT_EQ(ParseClockTime(test.text, strlen(test.text), &position, &value), test.ok);
    // A failed read may leave the position moved, so it is compared only on success.
    if (test.ok) {
      EXPECT_DOUBLE_EQ(value, test.value);
      EXPECT_EQ(position, test.stopped);
    }
  }
  size_t position = 0;
  EXPECT_EQ(ReadDigitRun("123a", 4, &position), "123");
  EXPECT_EQ(position, 3u);
  // The position still rests on 'a', so both readers return empty and leave it there.
  EXPECT_EQ(ReadDigitRun("123a", 4, &position), "");
  EXPECT_EQ(ReadFractionRun("123a", 4, &position), "");
  position = 0;
  EXPECT_EQ(ReadFractionRun(".25.", 4, &position), ".25");
  EXPECT_EQ(position, 3u);
  // The second '.' at index 3 has no digits after it, yet it is consumed: the position goes to 4.
  EXPECT_EQ(ReadFractionRun(".25.", 4, &position), ".");
  EXPECT_EQ(position, 4u);
}

}  // namespace
}  // namespace engine
