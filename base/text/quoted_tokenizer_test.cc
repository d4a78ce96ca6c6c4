#include "base/text/quoted_tokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

template <typename Char>
std::vector<std::basic_string<Char>> Tokens(const std::basic_string<Char>& text,
                                            const Char* delimiters, const Char* quotes,
                                            uint8_t options,
                                            std::vector<bool>* delimiter_flags = nullptr) {
  QuotedTokenizer<Char> tokenizer(text.data(), text.data() + text.size(), delimiters);
  if (quotes != nullptr) tokenizer.SetQuoteChars(quotes);
  tokenizer.SetOptions(options);
  std::vector<std::basic_string<Char>> tokens;
  while (tokenizer.NextToken()) {
    tokens.push_back(tokenizer.template TokenAs<std::basic_string<Char>>());
    if (delimiter_flags != nullptr) delimiter_flags->push_back(tokenizer.token_is_delimiter());
  }
  return tokens;
}

using Strings = std::vector<std::string>;

TEST(QuotedTokenizerTest, UsageExample) {
  EXPECT_EQ(Tokens<char>("a,\"b,c\",d", ",", "\"", 0), (Strings{"a", "\"b,c\"", "d"}));
}

TEST(QuotedTokenizerTest, DelimiterRunsAreSkipped) {
  EXPECT_EQ(Tokens<char>(",,a,,b,", ",", nullptr, 0), (Strings{"a", "b"}));
  EXPECT_EQ(Tokens<char>(",,a,,b,", ",", "\"", 0), (Strings{"a", "b"}));  // full scan agrees
  EXPECT_TRUE(Tokens<char>("", ",", nullptr, 0).empty());
  EXPECT_TRUE(Tokens<char>(",,,", ",", "\"", 0).empty());
  EXPECT_EQ(Tokens<char>("a b;c", " ;", nullptr, 0), (Strings{"a", "b", "c"}));
}

TEST(QuotedTokenizerTest, EscapedQuoteDoesNotClose) {
  EXPECT_EQ(Tokens<char>("\"a\\\",b\",c", ",", "\"", 0), (Strings{"\"a\\\",b\"", "c"}));
  EXPECT_EQ(Tokens<char>("x'a,b'y,z", ",", "'\"", 0), (Strings{"x'a,b'y", "z"}));
  // An unclosed quote runs to the end.
  EXPECT_EQ(Tokens<char>("a,\"b,c", ",", "\"", 0), (Strings{"a", "\"b,c"}));
}

TEST(QuotedTokenizerTest, DelimitersAsTokens) {
  std::vector<bool> flags;
  EXPECT_EQ(Tokens<char>("a,b", ",", nullptr, QuotedTokenizer<char>::kReturnDelimiters, &flags),
            (Strings{"a", ",", "b"}));
  EXPECT_EQ(flags, (std::vector<bool>{false, true, false}));
}

TEST(QuotedTokenizerTest, OtherCharacterTypes) {
  EXPECT_EQ(Tokens<char16_t>(u"one \"two three\" four", u" ", u"\"", 0),
            (std::vector<std::u16string>{u"one", u"\"two three\"", u"four"}));
  const unsigned char text[] = {'a', ',', 0xE9, 0};
  const unsigned char delimiters[] = {',', 0};
  QuotedTokenizer<unsigned char> tokenizer(text, text + 3, delimiters);
  ASSERT_TRUE(tokenizer.NextToken());
  EXPECT_EQ(tokenizer.token_end() - tokenizer.token_begin(), 1);
  ASSERT_TRUE(tokenizer.NextToken());
  EXPECT_EQ(*tokenizer.token_begin(), 0xE9);
  EXPECT_FALSE(tokenizer.NextToken());
}

}  // namespace
}  // namespace base
