// Plain-text search in laid-out pages and its buffer on its own: what a pattern finds with each
// option (case, word starts, medial capitals, whole words, backwards), matches across text runs
// and across a refilled buffer found once, malformed and oversized patterns finding nothing, and
// the shared searcher handed back in its placeholder state.

#include <gtest/gtest.h>
#include <unicode/usearch.h>

#include <string>
#include <vector>

#include "engine/dom/names/shared_text_searcher.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/iterators/plain_text_search.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

RefString Str16(std::u16string_view text) {
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

class PlainTextSearchTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  PositionRange BodyRange() {
    Node* body = frame_->document()->Body();
    return PositionRange::Make(Position::FirstInNode(body), Position::LastInNode(body));
  }
  // "text@offset" of the match: its text and its start's character count from the body's start;
  // "none@start" or "none@end" for a collapsed result at the range's start or end.
  std::string Find(std::u16string_view pattern, uint32_t options) {
    const PositionRange range = BodyRange();
    const PositionRange match = FindTextInRange(range, Str16(pattern), options);
    if (match.IsCollapsed()) {
      if (Position::Equals(match.start, range.start)) return "none@start";
      if (Position::Equals(match.start, range.end)) return "none@end";
      return "none@elsewhere";
    }
    const std::string text = RefStringToUtf8(PlainTextOfRange(match, RangeTextWalkerFlags()));
    const std::string before = RefStringToUtf8(
        PlainTextOfRange(PositionRange::Make(range.start, match.start), RangeTextWalkerFlags()));
    return text + "@" + std::to_string(before.size());
  }
};

TEST_F(PlainTextSearchTest, PatternsAndOptions) {
  ShowTextPage("<p>Foo fooBar barn HTMLParser bar</p>");
  struct Case {
    std::u16string_view pattern;
    uint32_t options;
    const char* found;
  } cases[] = {
      {u"foo", 0, "foo@4"},
      {u"foo", kFindIgnoreCase, "Foo@0"},
      {u"foo", kFindIgnoreCase | kFindBackwards, "foo@4"},
      {u"bar", kFindBackwards, "bar@27"},
      {u"zzz", 0, "none@end"},
      {u"zzz", kFindBackwards, "none@start"},
      // Inside "fooBar" "bar" starts no word, unless medial capitals start words.
      {u"bar", kFindIgnoreCase | kFindAtWordStarts, "bar@11"},
      {u"bar", kFindIgnoreCase | kFindAtWordStarts | kFindMedialCapitalsStartWords, "Bar@7"},
      // Two capitals then a lower-case letter: the second capital starts a word.
      {u"parser", kFindIgnoreCase | kFindAtWordStarts | kFindMedialCapitalsStartWords, "Parser@20"},
      {u"parser", kFindIgnoreCase | kFindAtWordStarts, "none@end"},
      // Whole words: "barn" goes on after "bar".
      {u"bar", kFindAtWordStarts | kFindWholeWord, "bar@27"},
      // A pattern led by a separator ignores the word-start option.
      {u" bar", kFindAtWordStarts, " bar@10"},
      {u"oo", kFindAtWordStarts, "none@end"},
      // An unpaired surrogate finds nothing.
      {u"foo\xD800", 0, "none@end"},
      {u"\xDC00", kFindBackwards, "none@start"},
      {u"", 0, "none@end"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.pattern, c.options), c.found)
        << RefStringToUtf8(Str16(c.pattern)) << " options " << c.options;
  }
}

TEST_F(PlainTextSearchTest, AMatchAcrossRunsIsFoundOnce) {
  ShowTextPage("<p>xx ab<b>cd</b>ef ab<i>c</i>def yy</p>");
  EXPECT_EQ(Find(u"bcde", 0), "bcde@4");
  EXPECT_EQ(Find(u"bcde", kFindBackwards), "bcde@11");
  // With word starts the prefix before the range decides too: "ab" starts a word.
  EXPECT_EQ(Find(u"abcdef", kFindAtWordStarts), "abcdef@3");
}

TEST(TextSearchBufferTest, AMatchInTheOverlapWaitsForMoreTextAndIsReportedOnce) {
  TextSearchBuffer buffer;
  ASSERT_TRUE(buffer.Construct(Str16(u"needle"), 0));
  const uint32_t capacity = buffer.capacity();
  ASSERT_EQ(capacity, kMinimumSearchBufferCapacity);
  // A full buffer whose last units start the pattern: the match is not taken from the overlap.
  std::u16string text(capacity - 3, u'.');
  text += u"nee";
  EXPECT_EQ(buffer.Append(text.data(), static_cast<uint32_t>(text.size())), capacity);
  uint32_t offset = 0;
  EXPECT_EQ(buffer.Search(&offset), 0u);
  // The overlap was kept; the rest of the word arrives and the match is found, then not again.
  const std::u16string rest = u"dle and more";
  EXPECT_EQ(buffer.Append(rest.data(), static_cast<uint32_t>(rest.size())), rest.size());
  buffer.set_at_break();
  EXPECT_EQ(buffer.Search(&offset), 6u);
  EXPECT_EQ(offset, 3u + rest.size());
  EXPECT_EQ(buffer.Search(&offset), 0u);
}

TEST(TextSearchBufferTest, CapacityIsBoundedAndComputedWithoutWrapping) {
  struct Case {
    uint32_t pattern_length;
    bool constructed;
    uint32_t capacity;
  } cases[] = {
      {1, true, kMinimumSearchBufferCapacity},
      {1000, true, 8000},
      {kMaximumSearchPatternLength, true, kMaximumSearchPatternLength * 8},
      // One more is refused (a pattern of 2^29 units would wrap eight lengths to 0 in 32 bits).
      {kMaximumSearchPatternLength + 1, false, 0},
  };
  for (const Case& c : cases) {
    TextSearchBuffer buffer;
    std::u16string pattern(c.pattern_length, u'a');
    EXPECT_EQ(buffer.Construct(Str16(pattern), 0), c.constructed) << c.pattern_length;
    EXPECT_EQ(buffer.capacity(), c.capacity) << c.pattern_length;
  }
}

TEST_F(PlainTextSearchTest, AnOversizedPatternFindsNothing) {
  ShowTextPage("<p>aaaa</p>");
  std::u16string pattern(kMaximumSearchPatternLength + 1, u'a');
  EXPECT_EQ(Find(pattern, 0), "none@end");
  EXPECT_EQ(Find(u"aa", 0), "aa@0");
}

TEST(TextSearchBufferTest, TheSharedSearcherReturnsToItsPlaceholder) {
  UStringSearch* searcher = *SharedTextSearcher::Instance();
  ASSERT_NE(searcher, nullptr);
  {
    TextSearchBuffer buffer;
    ASSERT_TRUE(buffer.Construct(Str16(u"na"), kFindIgnoreCase));
    const std::u16string text = u"banana";
    buffer.Append(text.data(), static_cast<uint32_t>(text.size()));
    buffer.set_at_break();
    uint32_t offset = 0;
    EXPECT_EQ(buffer.Search(&offset), 2u);
  }
  int32_t length = 0;
  usearch_getText(searcher, &length);
  EXPECT_EQ(length, 1);
  UErrorCode status = U_ZERO_ERROR;
  std::u16string pattern(usearch_getPattern(searcher, &length), 1);
  EXPECT_EQ(length, 1);
  (void)status;
  // Another search through the shared searcher still works.
  EXPECT_EQ(SharedTextSearcher::FindFirst(u"na", 2, u"banana", 6), 2);
}

TEST(TextSearchBufferTest, PrefixContextDecidesWordStarts) {
  struct Case {
    std::u16string_view prefix;
    bool found;
  } cases[] = {
      {u"", true},      // nothing before the range: a word starts
      {u"the ", true},  // a space before it
      {u"fo", false},   // the range starts inside a word
  };
  for (const Case& c : cases) {
    TextSearchBuffer buffer;
    ASSERT_TRUE(buffer.Construct(Str16(u"bar"), kFindAtWordStarts));
    EXPECT_TRUE(buffer.needs_more_context());
    buffer.AddPrefixContext(c.prefix.data(), static_cast<uint32_t>(c.prefix.size()));
    const std::u16string text = u"bar";
    buffer.Append(text.data(), 3);
    buffer.set_at_break();
    uint32_t offset = 0;
    EXPECT_EQ(buffer.Search(&offset) != 0, c.found) << RefStringToUtf8(Str16(c.prefix));
  }
}

TEST(PlainTextSearchUnitsTest, CodePointsAndWellFormedness) {
  const char16_t units[] = {u'a', 0xD83D, 0xDE00, 0xDC00, 0xD800};
  struct Case {
    uint32_t index;
    char32_t code_point;
  } cases[] = {{0, u'a'}, {1, 0x1F600}, {2, 0x1F600}, {3, 0xDC00}, {4, 0xD800}};
  for (const Case& c : cases) EXPECT_EQ(CodePointAtIndex(units, c.index, 5), c.code_point);
  struct Text {
    std::u16string_view text;
    bool well_formed;
  } texts[] = {{u"abc", true},
               {u"a\xD83D\xDE00", true},
               {u"\xD83D", false},
               {u"\xDE00\xD83D", false},
               {u"a\xD83D"
                u"b",
                false}};
  for (const Text& t : texts) EXPECT_EQ(IsWellFormedUtf16(Str16(t.text)), t.well_formed);
  RefString latin;
  MakeRefString(&latin, "caf\xE9");
  EXPECT_TRUE(IsWellFormedUtf16(latin));
}

}  // namespace
}  // namespace engine
