/*
 * Checks the breakers, the slicing and the word operations on short literal texts whose boundaries
 * can be counted by hand. The breaker tests move one iterator through several calls, so some
 * expectations depend on the position the previous one left. The later tests use tables of cases
 * and cover the edges: offsets outside the text, null characters, negative lengths and surrogate
 * pairs.
 */
#include "runtime_base/text/text_segment_breakers.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime_base {
namespace {

// The boundaries of the text are 0, 5, 6, 9, 10 and 15, with each space a segment of its own.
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
  // 15 is the last boundary and Following looks strictly after its offset, so nothing is left.
  EXPECT_EQ(words->Following(15), TextSegmentBreaker::kDone);
  // Offsets outside the text are clamped rather than handed to the iterator.
  EXPECT_EQ(words->Preceding(1000), 10);
  // -5 becomes 0, and the first boundary after 0 is 5.
  EXPECT_EQ(words->Following(-5), 5);

  // A slice of a text: its offsets count from the slice's start; the slice is clamped.
  words = AcquireWordBreakerForText(text, 6, 100);
  ASSERT_NE(words, nullptr);
  // Fifteen units less the six skipped leave nine, "big world", although 100 were asked for.
  EXPECT_EQ(words->length(), 9);
  EXPECT_EQ(words->Following(0), 3);
  // A start past the end still gives a breaker, one over an empty text.
  EXPECT_EQ(AcquireWordBreakerForText(text, 40, 3)->length(), 0);
  EXPECT_EQ(AcquireWordBreaker(nullptr, 4)->First(), 0);
}

// The sentence boundaries are 0, 5 and 9, because the space after "One." belongs to the first
// sentence.
TEST(TextSegmentBreakersTest, ABreakerKeepsItsOwnCopyAndEachKindIsSeparate) {
  std::u16string text = u"One. Two.";
  TextSegmentBreaker* sentences =
      AcquireSentenceBreaker(text.data(), static_cast<int32_t>(text.size()));
  // Acquired while `sentences` is in use, to show that a word acquire leaves the sentence
  // breaker's text and position alone.
  TextSegmentBreaker* words = AcquireWordBreaker(u"ab cd", 5);
  text.assign(u"xxxxxxxxx");  // the breaker's text is its own
  ASSERT_NE(sentences, nullptr);
  EXPECT_EQ(sentences->Following(0), 5);
  EXPECT_EQ(sentences->Preceding(9), 5);
  // Goes on from 5, where Preceding left the iterator, so these lines cannot be reordered.
  EXPECT_EQ(sentences->Next(), 9);
  EXPECT_EQ(sentences->Next(), TextSegmentBreaker::kDone);
  EXPECT_EQ(words->Following(0), 2);
}

TEST(TextSegmentBreakersTest, SubstringsAndRegionalIndicators) {
  // The case {-2, 3} covers positions -2 to 0, of which only the "a" at 0 exists; {4, 10} finds
  // just two units left.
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
  // The code points directly outside both ends of the range.
  EXPECT_FALSE(IsRegionalIndicator(0x1F1E5));
  EXPECT_FALSE(IsRegionalIndicator(0x1F200));
}

// The text is cut at 0, 3, 4, 5, 8, 10 and 15: the comma and the space after it are separate
// segments, while the two spaces from 8 form one.
TEST(TextSegmentBreakersTest, WordOperationsFindSegmentsAndWordStarts) {
  const std::u16string text = u"one, two  three";
  const char16_t* chars = text.data();
  const int32_t length = static_cast<int32_t>(text.size());
  struct SpanCase {
    int32_t index, start, end;
  } spans[] = {{0, 0, 3}, {2, 0, 3}, {3, 3, 4}, {4, 4, 5}, {5, 5, 8}, {9, 8, 10}, {14, 10, 15},
               {15, 15, 15}, {-3, 0, 3}};
  for (const SpanCase& c : spans) {
    SCOPED_TRACE(c.index);
    WordSpan span = WordSpanAround(chars, length, c.index);
    EXPECT_EQ(span.start, c.start);
    EXPECT_EQ(span.end, c.end);
  }
  EXPECT_EQ(WordEndAfter(chars, length, 1), 3);
  EXPECT_EQ(WordEndAfter(chars, length, 3), 4);
  EXPECT_EQ(WordEndAfter(chars, length, 12), 15);
  EXPECT_EQ(WordEndAfter(chars, length, 15), 15);

  // Word starts skip the punctuation and spaces between words.
  struct AdjacentCase {
    int32_t offset;
    bool forward;
    int32_t expected;
  } adjacent[] = {{0, true, 5}, {3, true, 5}, {5, true, 10}, {10, true, 15}, {15, true, 15},
                  {15, false, 10}, {10, false, 5}, {7, false, 5}, {4, false, 0}, {0, false, 0}};
  // Offsets 5 and 10 are word starts themselves, so they show that the search excludes its own
  // offset in both directions.
  for (const AdjacentCase& c : adjacent) {
    SCOPED_TRACE(std::to_string(c.offset) + (c.forward ? " forward" : " backward"));
    EXPECT_EQ(AdjacentWordStart(chars, length, c.offset, c.forward), c.expected);
  }
  // A supplementary letter is one word with its neighbours.
  const std::u16string wide = u"a\U0001D400b c";
  // Index 2 is the second half of the pair at 1 and 2, so the span must reach out to the whole
  // word on both sides.
  WordSpan span = WordSpanAround(wide.data(), static_cast<int32_t>(wide.size()), 2);
  EXPECT_EQ(span.start, 0);
  EXPECT_EQ(span.end, 4);
  // The segment after a space that starts with a supplementary letter starts at the pair.
  const std::u16string after_space = u"x \U0001D400y";
  // Here the pair fills 2 and 3. Asking for the boundary before 3 would step back to 2 and answer
  // 1, the space, instead of 2.
  span = WordSpanAround(after_space.data(), static_cast<int32_t>(after_space.size()), 2);
  EXPECT_EQ(span.start, 2);
  EXPECT_EQ(span.end, 5);
}

TEST(TextSegmentBreakersTest, WordContextRunsAreComplexContextCharacters) {
  // Thai letters are Complex_Context; Latin letters, spaces and the digit are not.
  const std::u16string text = u"\u0E01\u0E32\u0E23 ab \u0E14\u0E35";
  // Nine units: three Thai, a space, two Latin, a space and two Thai. The leading run is therefore
  // 3 long and the trailing one begins at 7.
  const int32_t length = static_cast<int32_t>(text.size());
  EXPECT_EQ(WordContextLeadLength(text.data(), length), 3);
  EXPECT_EQ(WordContextTailStart(text.data(), length), length - 2);
  EXPECT_EQ(WordContextLeadLength(u"ab", 2), 0);
  EXPECT_EQ(WordContextTailStart(u"ab", 2), 2);
  EXPECT_EQ(WordContextTailStart(u"\u0E01\u0E32", 2), 0);
  EXPECT_EQ(WordContextLeadLength(nullptr, 3), 0);
  EXPECT_TRUE(IsWordContextCharacter(0x0E01));
  EXPECT_FALSE(IsWordContextCharacter(U'a'));
}

}  // namespace
}  // namespace runtime_base
