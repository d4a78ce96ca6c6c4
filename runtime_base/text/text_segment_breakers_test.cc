#include "runtime_base/text/text_segment_breakers.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime_base {
namespace {

TEST(TextSegmentBreakersTest, WordBreakersFindWordEdges) {
  const std::u16string text = u"hello big world";
  TextSegmentBreaker* words = AcquireWordBreaker(text.data(), static_cast<int32_t>(text.size()));
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->First(), 0);
  EXPECT_EQ(words->Next(), 5);
  EXPECT_TRUE(words->IsBoundary(6));
  EXPECT_FALSE(words->IsBoundary(7));
  EXPECT_EQ(words->Following(6), 9);
  EXPECT_EQ(words->Preceding(15), 10);
  EXPECT_EQ(words->Following(15), TextSegmentBreaker::kDone);
  // Offsets outside the text are clamped rather than handed to the iterator.
  EXPECT_EQ(words->Preceding(1000), 10);
  EXPECT_EQ(words->Following(-5), 5);

  // A slice of a text: its offsets count from the slice's start; the slice is clamped.
  words = AcquireWordBreakerForText(text, 6, 100);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->length(), 9);
  EXPECT_EQ(words->Following(0), 3);
  EXPECT_EQ(AcquireWordBreakerForText(text, 40, 3)->length(), 0);
  EXPECT_EQ(AcquireWordBreaker(nullptr, 4)->First(), 0);
}

TEST(TextSegmentBreakersTest, ABreakerKeepsItsOwnCopyAndEachKindIsSeparate) {
  std::u16string text = u"One. Two.";
  TextSegmentBreaker* sentences =
      AcquireSentenceBreaker(text.data(), static_cast<int32_t>(text.size()));
  TextSegmentBreaker* words = AcquireWordBreaker(u"ab cd", 5);
  text.assign(u"xxxxxxxxx");  // the breaker's text is its own
  ASSERT_NE(sentences, nullptr);
  EXPECT_EQ(sentences->Following(0), 5);
  EXPECT_EQ(sentences->Preceding(9), 5);
  EXPECT_EQ(sentences->Next(), 9);
  EXPECT_EQ(sentences->Next(), TextSegmentBreaker::kDone);
  EXPECT_EQ(words->Following(0), 2);
}

TEST(TextSegmentBreakersTest, SubstringsAndRegionalIndicators) {
  struct Case {
    int32_t start;
    int32_t length;
    const char16_t* expected;
  } cases[] = {{0, 3, u"abc"}, {4, 10, u"ef"}, {6, 1, u""}, {2, -1, u""}, {-2, 3, u"a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.length));
    EXPECT_EQ(TextSubstring(u"abcdef", c.start, c.length), c.expected);
  }
  EXPECT_TRUE(IsRegionalIndicator(0x1F1E6));
  EXPECT_TRUE(IsRegionalIndicator(0x1F1FF));
  EXPECT_FALSE(IsRegionalIndicator(0x1F1E5));
  EXPECT_FALSE(IsRegionalIndicator(0x1F200));
}

}  // namespace
}  // namespace runtime_base
