#include "app/api/page/word_character_rules.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app {
namespace {

// The characters the dictionary gets for the whole of `text` as one span.
std::u16string Collect(const char* language, const std::u16string& text) {
  WordCharacterRules rules;
  rules.SetLanguage(language);
  DictionaryWordIterator iterator;
  EXPECT_TRUE(iterator.Initialize(&rules, true)) << language;
  EXPECT_TRUE(iterator.SetText(text.data(), text.size()));
  std::u16string out;
  CollectWordCharacters(iterator, 0, static_cast<int32_t>(text.size()), &out);
  return out;
}

TEST(WordCharacterRulesTest, CollectsTheCharactersOfTheLanguagesScript) {
  struct Case {
    const char* name;
    const char* language;
    std::u16string text;
    std::u16string expected;
  };
  const std::vector<Case> kCases = {
      // Gershayim and geresh typed as a double quote and an apostrophe stay; points go.
      {"hebrew", "he", u"\u05E6\"\u05D4\u05DC'\u05B8\u05BC", u"\u05E6\"\u05D4\u05DC'"},
      {"hebrew geresh signs", "he", u"\u05D2\u05F3\u05F4", u"\u05D2\u05F3\u05F4"},
      // Fatha, shadda and superscript alef lie above U+064D.
      {"arabic", "ar", u"\u0643\u064E\u062A\u0651\u0670\u0628", u"\u0643\u062A\u0628"},
      {"latin digits and punctuation", "en-US", u"abc1-2\u0434", u"abc1-2"},
      {"hangul with a trailing consonant", "ko", u"\uAC01", u"\u1100\u1161\u11A8"},
      {"hangul without one", "ko", u"\uAC00", u"\u1100\u1161"},
      {"hangul drops latin", "ko", u"\uAC00a", u"\u1100\u1161"},
      {"full-width latin folds", "en", u"\uFF21\uFF42\uFF43", u"Abc"},
      // Beyond U+FFFF: a Gothic letter is dropped whole, a common-script emoji kept whole.
      {"supplementary other script", "en", u"a\U00010330b", u"ab"},
      {"supplementary common", "en", u"a\U0001F600", u"a\U0001F600"},
      {"a character at U+FFFF's neighbour keeps the walk going", "en", u"\U0001F600z",
       u"\U0001F600z"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Collect(test.language, test.text), test.expected);
  }
}

TEST(WordCharacterRulesTest, LanguagesPickTheirScriptAndUnknownOnesKeepIt) {
  WordCharacterRules rules;
  EXPECT_EQ(rules.script(), kScriptLatin);
  EXPECT_TRUE(rules.GetRules(true).empty());
  rules.SetLanguage("zz-not-a-language-at-all");
  EXPECT_EQ(rules.script(), kScriptLatin);
  rules.SetLanguage("th");
  EXPECT_EQ(rules.script(), kScriptThai);
  EXPECT_NE(rules.GetRules(true), rules.GetRules(false));
}

TEST(WordCharacterRulesTest, ContractionsStayOneWordOnlyWithTheirRules) {
  WordCharacterRules rules;
  rules.SetLanguage("en-US");
  const std::u16string text = u"Don't stop, 42 4b x\u2019y.";
  const auto split = [&](bool contractions) {
    DictionaryWordIterator iterator;
    EXPECT_TRUE(iterator.Initialize(&rules, contractions));
    EXPECT_TRUE(iterator.SetText(text.data(), text.size()));
    std::vector<std::u16string> words;
    std::u16string word;
    int32_t start = 0;
    int32_t length = 0;
    while (iterator.NextWord(&word, &start, &length)) {
      EXPECT_EQ(text.substr(start, length), word);
      words.push_back(word);
    }
    return words;
  };
  EXPECT_EQ(split(true), (std::vector<std::u16string>{u"Don't", u"stop", u"4b", u"x\u2019y"}));
  EXPECT_EQ(split(false), (std::vector<std::u16string>{u"Don", u"t", u"stop", u"4b", u"x", u"y"}));
  // The Hebrew and the syllable rule texts are valid ICU rules too.
  for (const char* language : {"he", "ar", "ko", "km", "lo", "th"}) {
    SCOPED_TRACE(language);
    WordCharacterRules other;
    other.SetLanguage(language);
    DictionaryWordIterator iterator;
    EXPECT_TRUE(iterator.Initialize(&other, true));
    EXPECT_TRUE(iterator.Initialize(&other, false));
  }
}

TEST(WordCharacterRulesTest, UnsetRulesAndSpansOutsideTheTextAreRefused) {
  WordCharacterRules rules;
  DictionaryWordIterator iterator;
  EXPECT_FALSE(iterator.Initialize(&rules, true));
  EXPECT_FALSE(iterator.SetText(u"a", 1));
  rules.SetLanguage("en");
  ASSERT_TRUE(iterator.Initialize(&rules, true));
  const std::u16string text = u"abc";
  ASSERT_TRUE(iterator.SetText(text.data(), text.size()));
  std::u16string out = u"kept";
  EXPECT_FALSE(CollectWordCharacters(iterator, 2, 2, &out));
  EXPECT_FALSE(CollectWordCharacters(iterator, -1, 1, &out));
  EXPECT_EQ(out, u"kept");
}

}  // namespace
}  // namespace app
