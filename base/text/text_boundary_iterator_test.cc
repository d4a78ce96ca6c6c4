#include "base/text/text_boundary_iterator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

struct Piece {
  std::u16string text;
  bool is_word;
  friend bool operator==(const Piece&, const Piece&) = default;
};

std::vector<Piece> Walk(const std::u16string& text, int32_t mode,
                        const std::u16string& rules = std::u16string()) {
  TextBoundaryIterator iterator(text.data(), text.size(), mode, rules);
  EXPECT_TRUE(iterator.Initialize());
  std::vector<Piece> pieces;
  while (iterator.Advance()) pieces.push_back({iterator.CurrentText(), iterator.IsWord()});
  return pieces;
}

TEST(TextBoundaryIteratorTest, WordsWithRuleStatus) {
  const std::u16string text = u"Hello, world 42!";
  std::vector<Piece> expected = {{u"Hello", true}, {u",", false}, {u" ", false},
                                 {u"world", true}, {u" ", false}, {u"42", true},
                                 {u"!", false}};
  EXPECT_EQ(Walk(text, kTextBoundaryWords), expected);

  TextBoundaryIterator iterator(text.data(), text.size(), kTextBoundaryWords);
  ASSERT_TRUE(iterator.Initialize());
  EXPECT_TRUE(iterator.IsEndOfWord(5));     // after "Hello"
  EXPECT_FALSE(iterator.IsEndOfWord(6));    // after the comma
  EXPECT_FALSE(iterator.IsEndOfWord(3));    // inside a word: no boundary
  EXPECT_TRUE(iterator.IsStartOfWord(7));   // before "world"
  EXPECT_FALSE(iterator.IsStartOfWord(5));  // before the comma
}

TEST(TextBoundaryIteratorTest, CharactersKeepClustersAndPairsWhole) {
  // e + combining acute, a surrogate pair, a plain letter.
  const std::u16string text = u"e\u0301\U0001F600x";
  std::vector<Piece> expected = {{u"e\u0301", false}, {u"\U0001F600", false}, {u"x", false}};
  EXPECT_EQ(Walk(text, kTextBoundaryCharacters), expected);

  TextBoundaryIterator iterator(text.data(), text.size(), kTextBoundaryCharacters);
  ASSERT_TRUE(iterator.Initialize());
  EXPECT_TRUE(iterator.IsCharacterBoundary(2));
  EXPECT_FALSE(iterator.IsCharacterBoundary(1));  // between the letter and its mark
  EXPECT_FALSE(iterator.IsCharacterBoundary(3));  // inside the pair
  EXPECT_FALSE(iterator.IsEndOfWord(2));          // word questions answer false here
}

TEST(TextBoundaryIteratorTest, LineBreakOpportunitiesAndHardBreaks) {
  const std::u16string text = u"one two\nthree four";
  std::vector<Piece> soft = {
      {u"one ", false}, {u"two\n", false}, {u"three ", false}, {u"four", false}};
  EXPECT_EQ(Walk(text, kTextBoundaryLineBreaks), soft);
  // Hard breaks only: the soft opportunities are passed over, the end closes the last line.
  std::vector<Piece> hard = {{u"one two\n", false}, {u"three four", false}};
  EXPECT_EQ(Walk(text, kTextBoundaryHardLineBreaks), hard);
  // Only soft breaks: one step to the end of the text, then false.
  std::vector<Piece> one = {{u"one two three", false}};
  EXPECT_EQ(Walk(u"one two three", kTextBoundaryHardLineBreaks), one);
  // Ending in a hard break leaves nothing after it.
  std::vector<Piece> ends = {{u"a\n", false}};
  EXPECT_EQ(Walk(u"a\n", kTextBoundaryHardLineBreaks), ends);
}

TEST(TextBoundaryIteratorTest, CallerRules) {
  // Runs of letters are words (status 200); anything else stands alone.
  const std::u16string rules = u"$letter = [:L:]; $letter+ {200}; [^[:L:]];";
  std::vector<Piece> expected = {{u"ab", true}, {u"1", false}, {u"c", true}};
  EXPECT_EQ(Walk(u"ab1c", kTextBoundaryRules, rules), expected);

  const std::u16string text = u"x";
  TextBoundaryIterator broken(text.data(), text.size(), kTextBoundaryRules, u"[[[");
  EXPECT_FALSE(broken.Initialize());
  EXPECT_FALSE(broken.Advance());
}

TEST(TextBoundaryIteratorTest, ModesOutsideTheTableAreRefused) {
  const std::u16string text = u"x";
  for (int32_t mode : {-1, 5, 100}) {
    SCOPED_TRACE(mode);
    TextBoundaryIterator iterator(text.data(), text.size(), mode);
    EXPECT_FALSE(iterator.Initialize());
    EXPECT_FALSE(iterator.Advance());
    EXPECT_FALSE(iterator.IsWord());
  }
}

TEST(TextBoundaryIteratorTest, IsWordOnlyInWordAndRuleModes) {
  const std::u16string text = u"word";
  for (int32_t mode : {kTextBoundaryLineBreaks, kTextBoundaryHardLineBreaks,
                       kTextBoundaryCharacters}) {
    SCOPED_TRACE(mode);
    TextBoundaryIterator iterator(text.data(), text.size(), mode);
    ASSERT_TRUE(iterator.Initialize());
    while (iterator.Advance()) EXPECT_FALSE(iterator.IsWord());
  }
}

// Before the first step and after the end there is no current piece: the text is empty rather
// than read from outside the text.
TEST(TextBoundaryIteratorTest, CurrentTextOutsideTheWalkIsEmpty) {
  const std::u16string text = u"ab cd";
  const std::u16string other = u"efgh";
  TextBoundaryIterator iterator(text.data(), text.size(), kTextBoundaryWords);
  EXPECT_EQ(iterator.CurrentText(), u"");  // not initialised yet
  ASSERT_TRUE(iterator.Initialize());
  EXPECT_EQ(iterator.CurrentText(), u"");  // before the first step
  while (iterator.Advance()) {
  }
  EXPECT_EQ(iterator.current(), -1);
  EXPECT_EQ(iterator.CurrentText(), u"");  // after the end
  EXPECT_FALSE(iterator.Advance());
  EXPECT_EQ(iterator.CurrentText(), u"");

  ASSERT_TRUE(iterator.SetText(other.data(), other.size()));
  EXPECT_EQ(iterator.previous(), -1);
  EXPECT_EQ(iterator.CurrentText(), u"");
  ASSERT_TRUE(iterator.Advance());
  EXPECT_EQ(iterator.CurrentText(), u"efgh");
  EXPECT_TRUE(iterator.IsWord());
}

}  // namespace
}  // namespace base
