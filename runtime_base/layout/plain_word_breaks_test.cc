#include "runtime_base/layout/plain_word_breaks.h"

#include <gtest/gtest.h>
#include <unicode/ubrk.h>

#include <string>
#include <vector>

namespace runtime_base {
namespace {

TEST(PlainWordBreaksTest, AcceptsOnlyAsciiLettersDigitsAndSpaces) {
  EXPECT_TRUE(HasOnlyPlainWords(u""));
  EXPECT_TRUE(HasOnlyPlainWords(u"cell 12 3  Zz"));
  for (const char16_t* text :
       {u"a.b", u"a-b", u"a\tb", u"a\nb", u"a\u00A0b", u"\u00E9", u"a\u200Bb"}) {
    SCOPED_TRACE(std::u16string(text).size());
    EXPECT_FALSE(HasOnlyPlainWords(text));
  }
}

// Every break the plain walk answers is the one a line break iterator finds: over all texts of up
// to three units of the plain alphabet, and of up to five over a few letters, digits and spaces.
TEST(PlainWordBreaksTest, FindsTheBreaksOfALineBreakIterator) {
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* breaks = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
  ASSERT_TRUE(U_SUCCESS(status));
  auto check_all = [&](const std::u16string& alphabet, size_t longest) {
    std::u16string text;
    std::vector<size_t> digits;
    for (size_t length = 1; length <= longest; ++length) {
      digits.assign(length, 0);
      while (true) {
        text.clear();
        for (const size_t d : digits) text += alphabet[d];
        ASSERT_TRUE(HasOnlyPlainWords(text));
        ubrk_setText(breaks, text.data(), static_cast<int32_t>(text.size()), &status);
        for (int32_t from = 0; from < static_cast<int32_t>(length); ++from) {
          const int32_t expected = ubrk_following(breaks, from);
          ASSERT_EQ(NextPlainWordBreak(text, from), expected)
              << std::string(text.begin(), text.end()) << " from " << from;
          if (expected < static_cast<int32_t>(length)) {
            ASSERT_LT(ubrk_getRuleStatus(breaks), UBRK_LINE_HARD);
          }
        }
        size_t at = length;
        while (at > 0 && ++digits[at - 1] == alphabet.size()) digits[--at] = 0;
        if (at == 0) break;
      }
    }
  };
  std::u16string plain = u" ";
  for (char16_t c = u'a'; c <= u'z'; ++c) plain += c;
  for (char16_t c = u'A'; c <= u'Z'; ++c) plain += c;
  for (char16_t c = u'0'; c <= u'9'; ++c) plain += c;
  check_all(plain, 3);
  check_all(u" aZ09", 5);
  ubrk_close(breaks);
}

}  // namespace
}  // namespace runtime_base
