/*
 * Drives path streams through parsing, writing back as text, segment reading, appending and
 * reference counting. Text goes in through BuildPathDataFromString, and results are checked
 * through ToText, ReadSegment and Equals. Streams held by raw pointer are released by hand at the
 * end of a test; one adopted by a PathDataRef is not.
 */
#include "runtime_base/style/path_data.h"

#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace runtime_base {
namespace {

TEST(PathDataTest, ParsesCommandsAndWritesThemBack) {
  // The texts pin tokenizing rules: a pair following a move becomes a line of the same case ("m1,2
  // 3,4" gives "m 1 2 l 3 4"), and arc flags are single digits, so "1110 10" reads as 1, 1, 10,
  // 10.
  struct Case {
    const char16_t* text;
    const char* expected;  // null: refused
  } cases[] = {
      {u"", ""},
      {u"M 0 0 L 10 10 Z", "M 0 0 L 10 10 Z"},
      {u"m1,2 3,4", "m 1 2 l 3 4"},
      {u"M0 0h10v-5.5e1z", "M 0 0 h 10 v -55 z"},
      {u"M0 0 A 5 5 0 1 0 10 10", "M 0 0 A 5 5 0 1 0 10 10"},
      {u"M0 0 a5 5 0 1110 10", "M 0 0 a 5 5 0 1 1 10 10"},
      {u"M0 0 C1 2 3 4 5 6 S1 2 3 4 Q1 2 3 4 T5 6",
       "M 0 0 C 1 2 3 4 5 6 S 1 2 3 4 Q 1 2 3 4 T 5 6"},
      {u"L 10 10", nullptr},
      {u"M 0", nullptr},
      {u"M 0 0 X 1", nullptr},
      {u"M 0 0 A 5 5 0 2 0 10 10", nullptr},
      {u"M 0 0 Z 1 2", nullptr},
      {u"M 1e999 0", nullptr},
      {u"M 0 0,,1 1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected != nullptr ? c.expected : "(refused)");
    PathData* stream = nullptr;
    bool ok = BuildPathDataFromString(c.text, &stream);
    // Must be an ASSERT: the code below dereferences the stream whenever a text was expected to
    // parse.
    ASSERT_EQ(ok, c.expected != nullptr);
    if (!ok) {
      EXPECT_EQ(stream, nullptr);
      continue;
    }
    EXPECT_EQ(stream->ToText(), c.expected);
    PathData::Release(stream);
  }
}

TEST(PathDataTest, EqualStreamsShareNothingButCompareEqual) {
  PathData* a = nullptr;
  PathData* b = nullptr;
  ASSERT_TRUE(BuildPathDataFromString(u"M 1 2", &a));
  ASSERT_TRUE(BuildPathDataFromString(u"M1,2", &b));
  EXPECT_TRUE(a->Equals(*b));
  // The extra reference makes two on this stream, so it takes two releases; the first must leave
  // it alive.
  PathData::Retain(a);
  PathData::Release(a);
  PathData::Release(a);
  PathData::Release(b);
}

TEST(PathDataTest, SegmentsReadBackAndAppendInTheirCommandsForm) {
  PathData* stream = nullptr;
  ASSERT_TRUE(BuildPathDataFromString(
      u"M 1 2 l 3 4 h 5 V 6 c 1 2 3 4 5 6 S 7 8 9 10 q 1 2 3 4 t 5 6 A 5 6 30 1 0 7 8 z", &stream));
  PathData* copy = PathData::Create();
  std::vector<int32_t> kinds;
  size_t offset = 0;
  PathSegment segment;
  // Each successful read moves the offset past one segment, so the loop ends at the first read
  // that fails.
  while (stream->ReadSegment(&offset, &segment)) {
    kinds.push_back(segment.kind);
    if (segment.kind == 10) {
      // An arc keeps its radii and angle in the control places and its flags in order.
      EXPECT_EQ(segment.control1_x, 5);
      EXPECT_EQ(segment.control1_y, 6);
      EXPECT_EQ(segment.control2_x, 30);
      EXPECT_EQ(segment.flag1, 1);
      EXPECT_EQ(segment.flag2, 0);
      EXPECT_EQ(segment.target_x, 7);
    }
    copy->AppendPathSegment(segment);
  }
  // Tells a loop that consumed the whole stream from one that stopped early at an unreadable
  // segment.
  EXPECT_EQ(offset, stream->bytes().size());
  EXPECT_EQ(kinds, (std::vector<int32_t>{2, 5, 13, 14, 7, 16, 9, 19, 10, 1}));
  // The close is written in upper case; everything else as it was.
  EXPECT_EQ(copy->ToText(),
            "M 1 2 l 3 4 h 5 V 6 c 1 2 3 4 5 6 S 7 8 9 10 q 1 2 3 4 t 5 6 A 5 6 30 1 0 7 8 Z");
  // A segment of no known kind appends nothing.
  PathSegment unknown;
  unknown.kind = 20;
  copy->AppendPathSegment(unknown);
  EXPECT_EQ(copy->segment_count(), kinds.size());
  PathData::Release(copy);
  PathData::Release(stream);
}

TEST(PathDataTest, ReadingStopsAtBytesThatHoldNoWholeSegment) {
  PathData* stream = PathData::Create();
  const float numbers[2] = {1, 2};
  stream->AppendSegment('L', numbers, 1);  // a line with one number of its two
  size_t offset = 0;
  PathSegment segment;
  EXPECT_FALSE(stream->ReadSegment(&offset, &segment));
  // A failed read leaves the offset at 0, which lets the second stream below be read with the same
  // variable.
  EXPECT_EQ(offset, 0u);
  PathData* unknown = PathData::Create();
  // Two numbers would suffice for a line, so here it is the command letter that makes the read
  // fail.
  unknown->AppendSegment('X', numbers, 2);
  EXPECT_FALSE(unknown->ReadSegment(&offset, &segment));
  PathData::Release(unknown);
  PathData::Release(stream);
}

TEST(PathDataTest, ReferencesRetainAndReleaseTheirStream) {
  PathData* stream = PathData::Create();
  // Adopt takes over the creation reference, so this test never calls Release; Share, below, adds
  // a reference of its own.
  PathDataRef first = PathDataRef::Adopt(stream);
  {
    PathDataRef second = first;
    PathDataRef third = PathDataRef::Share(stream);
    EXPECT_TRUE(second == third);
  }
  PathDataRef moved = std::move(first);
  EXPECT_FALSE(first);
  EXPECT_EQ(moved.get(), stream);
  EXPECT_FALSE(PathDataRef::Share(nullptr));
}

}  // namespace
}  // namespace runtime_base
