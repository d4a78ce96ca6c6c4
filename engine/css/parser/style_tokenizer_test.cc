#include "engine/css/properties/style_tokenizer.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/text/double_conversion.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/properties/test/style_golden.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

TEST(StyleGoldenTest, Tokens) { RunStyleGoldenFile("tokens", DumpTokens); }

TEST(StyleTokenizerTest, WhitespaceIsFiveCodeUnitsOnly) {
  struct Case {
    std::u16string text;
    std::string tokens;
  } cases[] = {
      // One run for any mix of the five.
      {u"a \t\n\f\r b", "ident \"a\"\nwhitespace\nident \"b\"\n"},
      // A line tabulation ends the run; a no-break space is part of a name.
      {u"a\x0B b", "ident \"a\"\ndelim U+000B\nwhitespace\nident \"b\"\n"},
      {u"a \u00A0b", "ident \"a\"\nwhitespace\nident \"\\u00A0b\"\n"},
      // A unit whose low bits are those of a whitespace unit (U+0049, 9 + 64) is none.
      {u"a\tIb", "ident \"a\"\nwhitespace\nident \"Ib\"\n"},
      // Around a url the same five are skipped, and only they.
      {u"url( \t\nx \r)", "url \"x\"\n"},
      {u"url(\x0Bx)", "bad-url\n"},
  };
  for (const Case& test : cases) {
    RefString text = MakeRefString16(test.text.data(), static_cast<uint32_t>(test.text.size()));
    EXPECT_EQ(DumpTokens(text), test.tokens);
  }
}

TEST(StyleTokenizerTest, EmptyAndNullTextGiveNoTokens) {
  StyleTokenizer null_text{RefString()};
  EXPECT_EQ(null_text.token_count(), 0u);
  StyleTokenRange range = null_text.Range();
  EXPECT_EQ(range.Peek().type(), kEndOfFileToken);
  EXPECT_EQ(range.Peek(1000).type(), kEndOfFileToken);
  EXPECT_EQ(range.Consume().type(), kEndOfFileToken);
  StyleTokenizer empty(StyleText(""));
  EXPECT_EQ(empty.token_count(), 0u);
}

TEST(StyleTokenizerTest, NumbersKeepTheirFlags) {
  StyleTokenizer tokenizer(StyleText("1e3 +.5 -7 3px 50%"));
  StyleTokenRange range = tokenizer.Range();
  const StyleToken& thousand = range.ConsumeIncludingWhitespace();
  EXPECT_EQ(thousand.type(), kNumberToken);
  EXPECT_TRUE(thousand.HasFraction());
  EXPECT_EQ(thousand.number(), 1000);
  const StyleToken& half = range.ConsumeIncludingWhitespace();
  EXPECT_EQ(half.sign(), kTokenSignPlus);
  EXPECT_EQ(half.number(), 0.5);
  const StyleToken& minus = range.ConsumeIncludingWhitespace();
  EXPECT_EQ(minus.sign(), kTokenSignMinus);
  EXPECT_FALSE(minus.HasFraction());
  EXPECT_EQ(range.ConsumeIncludingWhitespace().unit(), 5);
  EXPECT_EQ(range.ConsumeIncludingWhitespace().unit(), 2);
}

TEST(StyleTokenizerTest, HugeNumbersAreClamped) {
  std::string digits(400, '9');
  StyleTokenizer tokenizer(StyleText(digits + " -" + digits));
  EXPECT_EQ(tokenizer.tokens()[0].number(), StyleTokenizer::kNumberLimit);
  EXPECT_EQ(tokenizer.tokens()[2].number(), -StyleTokenizer::kNumberLimit);
}

TEST(StyleTokenizerTest, DeepNestingAndLongInputTokenise) {
  std::string text(200000, '(');
  StyleTokenizer tokenizer(StyleText(text));
  EXPECT_EQ(tokenizer.token_count(), 200000u);
  StyleTokenRange range = tokenizer.Range();
  StyleTokenRange block = range.ConsumeBlock();
  EXPECT_TRUE(range.AtEnd());
  EXPECT_EQ(block.size(), 199999u);
}

TEST(StyleTokenizerTest, BlockConsumption) {
  StyleTokenizer tokenizer(StyleText("f( (a) [b] ) x"));
  StyleTokenRange range = tokenizer.Range();
  StyleTokenRange inner = range.ConsumeBlock();
  EXPECT_EQ(SerializeTokens(inner), " (a) [b] ");
  EXPECT_EQ(range.Peek().type(), kWhitespaceToken);
  StyleTokenizer unclosed(StyleText("f(a"));
  StyleTokenRange open = unclosed.Range();
  EXPECT_EQ(SerializeTokens(open.ConsumeBlock()), "a");
  EXPECT_TRUE(open.AtEnd());
  StyleTokenizer ident(StyleText("a b"));
  StyleTokenRange one = ident.Range();
  one.ConsumeComponentValue();
  EXPECT_EQ(one.size(), 2u);
}

// ConsumeUpTo walks the depth in one pass; it stops where consuming whole component values until
// a stop token at depth 0 stops, stray closers and unclosed blocks included.
TEST(StyleTokenizerTest, ConsumeUpToStopsWhereComponentValuesStop) {
  const char* texts[] = {"a b; c",      "a(;) ; b",  "{;};x",       "a ) ; b",  "] } ) ;",
                         "f([;]{;});x", "a { b ; c", "a (b ; c) d", "",         ";",
                         "(((;",        ")));(",     "a [b{;}] {",  "url(x);a", "x:y{;}z;"};
  for (const char* text : texts) {
    StyleTokenizer tokenizer(StyleText(text));
    for (StyleTokenType stop_a : {kSemicolonToken, kLeftBraceToken}) {
      StyleTokenType stop_b = stop_a == kLeftBraceToken ? kSemicolonToken : stop_a;
      StyleTokenRange walked = tokenizer.Range();
      while (!walked.AtEnd() && walked.Peek().type() != stop_a && walked.Peek().type() != stop_b) {
        walked.ConsumeComponentValue();
      }
      StyleTokenRange range = tokenizer.Range();
      StyleTokenRange consumed = range.ConsumeUpTo(stop_a, stop_b);
      EXPECT_EQ(range.begin(), walked.begin()) << text;
      EXPECT_EQ(consumed.begin(), tokenizer.Range().begin()) << text;
      EXPECT_EQ(consumed.end(), walked.begin()) << text;
    }
  }
}

// A brace's recorded block length takes a parser where the walk over the block goes, whatever
// the nesting of the other kinds of block, unclosed ones and stray closers, and wherever the range
// ends; copies of the tokens (outside the tokenizer's own) are walked.
TEST(StyleTokenizerTest, BraceBlockLengthsLeadWhereTheWalkGoes) {
  StyleTokenizer plain(StyleText("{a{b}}"));
  EXPECT_EQ(plain.tokens()[0].BraceBlockLength(), 5u);
  EXPECT_EQ(plain.tokens()[2].BraceBlockLength(), 2u);
  StyleTokenizer unclosed(StyleText("{a(}"));
  EXPECT_EQ(unclosed.tokens()[0].BraceBlockLength(), 0u);
  const char alphabet[] = "{{}}()[]f(a ;";
  std::mt19937 random(99);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    int length = random() % 30;
    for (int i = 0; i < length; ++i) text.push_back(alphabet[random() % (sizeof(alphabet) - 1)]);
    StyleTokenizer tokenizer(StyleText(text.c_str()));
    const StyleToken* first = tokenizer.tokens();
    const StyleToken* last = first + tokenizer.token_count();
    std::vector<StyleToken> copy(first, last);
    for (const StyleToken* at = first; at != last; ++at) {
      if (at->type() != kLeftBraceToken) continue;
      for (const StyleToken* end = at + 1; end <= last; ++end) {
        StyleTokenRange walked(at, end);
        StyleTokenRange jumped(at, end);
        StyleTokenRange walked_block = walked.ConsumeBlock();
        StyleTokenRange jumped_block = jumped.ConsumeBlockInTokens(first, last);
        ASSERT_EQ(jumped_block.begin(), walked_block.begin()) << text;
        ASSERT_EQ(jumped_block.end(), walked_block.end()) << text;
        ASSERT_EQ(jumped.begin(), walked.begin()) << text;
      }
    }
    // Tokens outside the tokenizer's own (a copy, the first token dropped) are walked.
    if (copy.size() < 2) continue;
    const StyleToken* copied = copy.data() + 1;
    for (const StyleToken* at = copied; at != copy.data() + copy.size(); ++at) {
      StyleTokenRange walked(at, copy.data() + copy.size());
      StyleTokenRange jumped = walked;
      StyleTokenRange walked_block = walked.ConsumeBlock();
      StyleTokenRange jumped_block = jumped.ConsumeBlockInTokens(first, last);
      ASSERT_EQ(jumped_block.end(), walked_block.end()) << text;
    }
  }
}

TEST(StyleTokenizerTest, OffsetsRecordTokensAndComments) {
  StyleTokenOffsets offsets;
  StyleTokenizer tokenizer(StyleText("a /*c*/b/* end"), &offsets);
  ASSERT_EQ(tokenizer.token_count(), 3u);  // a, whitespace, b
  ASSERT_EQ(offsets.token_starts.size(), 4u);
  EXPECT_EQ(offsets.token_starts[0], 0u);
  EXPECT_EQ(offsets.token_starts[2], 7u);
  EXPECT_EQ(offsets.token_starts[3], 14u);
  ASSERT_EQ(offsets.comments.size(), 2u);
  EXPECT_EQ(offsets.comments[0].start, 2u);
  EXPECT_EQ(offsets.comments[0].end, 7u);
  EXPECT_EQ(offsets.comments[0].next_token, 2u);
  EXPECT_EQ(offsets.comments[1].next_token, 3u);
  StyleTokenOffsets untouched;
  StyleTokenizer empty(StyleText(""), &untouched);
  EXPECT_EQ(untouched.token_starts.size(), 0u);
}

TEST(StyleTokenizerTest, KeywordIdsAreCachedAndBoundedByLength) {
  StyleTokenizer tokenizer(StyleText("auto f( " + std::string(43, 'a')));
  const StyleToken& automatic = tokenizer.tokens()[0];
  EXPECT_EQ(automatic.KeywordId(), kKeywordAuto);
  EXPECT_EQ(automatic.payload.keyword_id, kKeywordAuto);
  const StyleToken& function = tokenizer.tokens()[2];
  EXPECT_EQ(function.KeywordId(), 0);
  EXPECT_EQ(function.payload.keyword_id, -1);
  const StyleToken& long_name = tokenizer.tokens()[4];
  EXPECT_EQ(long_name.KeywordId(), 0);
  EXPECT_EQ(long_name.payload.keyword_id, 0);
}

TEST(StyleTokenizerTest, TokenEquality) {
  StyleTokenizer tokenizer(StyleText("1 1.0 @a @b @a x x"));
  const StyleToken* t = tokenizer.tokens();
  EXPECT_FALSE(t[0].Equals(t[2]));   // 1 and 1.0: the integer flag differs
  EXPECT_FALSE(t[4].Equals(t[6]));   // @a and @b
  EXPECT_TRUE(t[4].Equals(t[8]));    // @a and @a
  EXPECT_TRUE(t[10].Equals(t[12]));  // x and x
  StyleToken nan;
  nan.header = MakeTokenHeader(kNumberToken);
  nan.payload.number = __builtin_nan("");
  EXPECT_FALSE(nan.Equals(nan));
}

// The name, string and url fast paths must give exactly what the slow paths give.
TEST(StyleTokenizerTest, FastPathsEqualSlowPathsOnRandomInput) {
  const char16_t alphabet[] = u"ab-_9\\\"'()u+ \n\t/*#@%.;:{}[]!\0\u00e9\u4e2d url(";
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    int length = random() % 40;
    for (int i = 0; i < length; ++i) {
      text.push_back(alphabet[random() % (sizeof(alphabet) / sizeof(char16_t) - 1)]);
    }
    RefString input = MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
    StyleTokenizer fast(input);
    StyleTokenizer slow(input, StyleTokenizer::SlowPathsForTesting{});
    ASSERT_EQ(DumpTokenLines(fast.Range()), DumpTokenLines(slow.Range()))
        << "input: " << EscapeForDump(input);
    // The same text in 8-bit form where it fits.
    bool narrow = true;
    for (char16_t c : text) narrow &= c < 0x100;
    if (!narrow) continue;
    std::string bytes(text.begin(), text.end());
    RefString input8 = RefString::Adopt(runtime_base::MakeStringRecord8(
        reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
    StyleTokenizer fast8(input8);
    ASSERT_EQ(DumpTokenLines(fast8.Range()), DumpTokenLines(slow.Range()));
  }
}

// The tokens of 8-bit `text` by the fast paths are those of the slow paths.
void ExpectFastPathsEqualSlowPaths8(const std::string& text) {
  RefString input = RefString::Adopt(runtime_base::MakeStringRecord8(
      reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
  StyleTokenizer fast(input);
  StyleTokenizer slow(input, StyleTokenizer::SlowPathsForTesting{});
  ASSERT_EQ(DumpTokenLines(fast.Range()), DumpTokenLines(slow.Range()))
      << "input: " << EscapeForDump(input);
}

// Names are scanned sixteen 8-bit units at a time: a name's end, escape or NUL at every place in
// and across those blocks, and up to the input's end, must give what the slow paths give.
TEST(StyleTokenizerTest, LongNamesEndWhereTheSlowPathsEndThem) {
  const std::string stops[] = {
      " ", "(", ":", "\\3a b", std::string("\0", 1), "\xe9z", "@", "[", "`", "{", "/", "~", "\x7f"};
  for (uint32_t length = 1; length <= 40; ++length) {
    std::string name;
    for (uint32_t i = 0; i < length; ++i) name.push_back("aZ9-_\xe9q"[i % 7]);
    for (const std::string& stop : stops) {
      for (const char* prefix : {"", ".", "#", "@", "--", "1"}) {
        for (const std::string& text : {prefix + name + stop + "x", prefix + name + stop}) {
          ASSERT_NO_FATAL_FAILURE(ExpectFastPathsEqualSlowPaths8(text));
        }
      }
    }
  }
}

// Escaped names of 8-bit text are written straight into the tokenizer's kept text when every
// escape stands for a unit below 256 and the name is short enough; every other escaped name is
// built unit by unit. Both must give what the slow paths give, for names around the length
// limit, escapes of every form at the end of a name and of the input, and enough names that the
// kept text moves on to new strings.
TEST(StyleTokenizerTest, EscapedNarrowNamesEqualTheSlowPaths) {
  const std::string escapes[] = {
      "\\:",   "\\/", "\\31 ",  "\\3a\r\nz", "\\00003A", "\\ff",
      "\\100", "\\0", "\\d800", "\\\xe9",    "\\\n",     std::string("\\\0", 2),
      "\\",    "\\ ", "\\3a\t", "\\FFFFFF",  "\\\x7f",   "\\g"};
  for (uint32_t length : {0u, 1u, 15u, 16u, 17u, 250u, 255u, 256u, 257u, 300u}) {
    std::string plain;
    for (uint32_t i = 0; i < length; ++i) plain.push_back("ab-_9Q\xe9"[i % 7]);
    for (const std::string& escape : escapes) {
      std::string texts[] = {
          "." + plain + escape,
          "." + escape + plain + " x",
          "." + plain + escape + plain + escape + ":hover",
          "@" + plain + escape + "{",
          "1" + escape + plain + "(",
          plain + escape + std::string("\0", 1) + "y",
      };
      for (const std::string& text : texts) {
        ASSERT_NO_FATAL_FAILURE(ExpectFastPathsEqualSlowPaths8(text));
      }
    }
  }
  // Thousands of escaped names of one text, each kept where the ones before it left room.
  std::string sheet;
  for (int i = 0; i < 5000; ++i) {
    sheet += ".sm\\:w-" + std::to_string(i) + "\\/" + std::string(i % 300, 'k') + " ";
  }
  ExpectFastPathsEqualSlowPaths8(sheet);
}

// Short decimals take a quicker conversion than long ones and numbers with exponents; every
// number must still be the nearest double to its text, as the general conversion gives it.
TEST(StyleTokenizerTest, NumbersAreTheNearestDoubles) {
  std::mt19937 random(99);
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+0.0",
                                    "0.1",
                                    "0.3",
                                    "1.005",
                                    "-2.675",
                                    "9007199254740993",
                                    "123456789012345",
                                    "1234567890123456",
                                    "0.000000000000000000001",
                                    "0.0000000000000000000001",
                                    "00000000000000000012.5",
                                    "+.5",
                                    "-.25",
                                    "+7",
                                    "1e3",
                                    "-1.5E-2",
                                    "12345678901234.5",
                                    "1234567890123.456",
                                    "0.000000000000000123456789",
                                    "0.0000000000000000000012345"};
  for (int round = 0; round < 2000; ++round) {
    std::string text = random() % 3 == 0 ? "-" : "";
    int whole = random() % 10;
    int fraction = random() % 12;
    for (int i = 0; i < whole; ++i) text.push_back(static_cast<char>('0' + random() % 10));
    if (whole == 0) text.push_back('0');
    if (fraction != 0) text.push_back('.');
    for (int i = 0; i < fraction; ++i) text.push_back(static_cast<char>('0' + random() % 10));
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    StyleTokenizer tokenizer(StyleText(text));
    ASSERT_EQ(tokenizer.token_count(), 1u);
    const char* end = nullptr;
    double expected = base::StringToDouble(text.c_str(), &end);
    double value = tokenizer.tokens()[0].number();
    EXPECT_EQ(value, expected);
    EXPECT_EQ(std::signbit(value), std::signbit(expected));
  }
}

// Escaped texts are packed into the tokenizer's kept strings, one width each: a sheet with
// thousands of them, of both widths interleaved and some longer than any packed string, keeps
// every text whole and where its token says.
TEST(StyleTokenizerTest, ManyEscapedTextsKeepTheirOwnCharacters) {
  std::string sheet;
  std::vector<std::u16string> expected;
  for (int i = 0; i < 3000; ++i) {
    std::string n = std::to_string(i);
    sheet += "a\\62 " + n + " ";
    expected.push_back(u"ab" + std::u16string(n.begin(), n.end()));
    sheet += "\"w\\4e2d " + n + "\" ";
    expected.push_back(u"w\u4e2d" + std::u16string(n.begin(), n.end()));
    if (i % 1000 == 0) {
      sheet += "x\\79" + std::string(70000, 'z') + " ";
      expected.push_back(u"xy" + std::u16string(70000, u'z'));
    }
  }
  StyleTokenizer tokenizer(StyleText(sheet));
  StyleTokenRange range = tokenizer.Range();
  for (const std::u16string& text : expected) {
    const StyleToken& token = range.ConsumeIncludingWhitespace();
    ASSERT_EQ(token.length, text.size());
    ASSERT_EQ(token.Is8Bit(), text.find(u'\u4e2d') == std::u16string::npos);
    for (uint32_t i = 0; i < token.length; ++i) ASSERT_EQ(token.CharacterAt(i), text[i]);
  }
  EXPECT_TRUE(range.AtEnd());
}

// A text equals a lower-case literal ignoring ASCII case only when the whole of both agree: a
// literal that is a prefix of the text, or the text a prefix of the literal, is no match, and
// case folding is ASCII only.
TEST(StyleTokenizerTest, TextEqualsIgnoringCaseComparesWholeTexts) {
  struct Case {
    const char* sheet;
    const char* literal;
    bool equal;
  } cases[] = {
      {"'url'", "url", true},    {"'uRL'", "url", true},   {"'ur'", "url", false},
      {"'urls'", "url", false},  {"''", "", true},         {"''", "url", false},
      {"'url'", "", false},      {"'\\e9'", "\xe9", true}, {"'\\c9'", "\xe9", false},
      {"'u\\4e2d'", "u", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.sheet);
    StyleTokenizer tokenizer(StyleText(test.sheet));
    ASSERT_EQ(tokenizer.token_count(), 1u);
    EXPECT_EQ(tokenizer.tokens()[0].TextEqualsIgnoringCase(test.literal), test.equal);
  }
}

// Escaped texts are built in 8-bit units until a unit needs 16 bits, which widens what was built
// so far: at the start, part way, and after the 8-bit units outgrew the builder's first room, in
// names, strings and urls, the text must keep every unit, in the width its units need.
TEST(StyleTokenizerTest, BuiltTextsWidenAtTheirFirstUnitAbove255) {
  for (uint32_t before : {0u, 1u, 63u, 64u, 65u, 200u}) {
    for (const char* escape : {"\\4e2d ", "\\e9 ", "\\100 "}) {
      const std::string head(before, 'k');
      const std::string tails[] = {"\\61", ""};
      for (const std::string& tail : tails) {
        std::string text = "a" + head + escape + tail;
        std::u16string expected = u"a" + std::u16string(before, u'k');
        expected += escape[1] == '4' ? u'\u4e2d' : escape[1] == 'e' ? u'\u00e9' : u'\u0100';
        if (!tail.empty()) expected += u'a';
        bool narrow = escape[1] == 'e';
        for (const std::string& sheet : {text, "'" + text + "'", "url(" + text + ")"}) {
          SCOPED_TRACE(sheet);
          StyleTokenizer tokenizer(StyleText(sheet));
          ASSERT_EQ(tokenizer.token_count(), 1u);
          const StyleToken& token = tokenizer.tokens()[0];
          EXPECT_EQ(token.Is8Bit(), narrow);
          ASSERT_EQ(token.length, expected.size());
          for (uint32_t i = 0; i < token.length; ++i) ASSERT_EQ(token.CharacterAt(i), expected[i]);
        }
      }
    }
  }
}

// A tokenizer may take over the token buffer an earlier one left: its tokens must be its own text's
// only, whether the earlier text was longer or shorter, and a tokenizer made while another lives
// must not share that one's buffer.
TEST(StyleTokenizerTest, ReusedTokenBuffersHoldOnlyTheirOwnTokens) {
  auto sheet = [](const char* rule, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(rule) + std::to_string(i) + " }\n";
    return StyleText(text.c_str());
  };
  RefString long_text = sheet(".a { color: red; margin: 1px 2px", 400);
  RefString short_text = sheet("#b{x:y", 50);
  std::string long_tokens =
      DumpTokenLines(StyleTokenizer(long_text, StyleTokenizer::SlowPathsForTesting{}).Range());
  std::string short_tokens =
      DumpTokenLines(StyleTokenizer(short_text, StyleTokenizer::SlowPathsForTesting{}).Range());
  for (int round = 0; round < 2; ++round) {
    { StyleTokenizer first(long_text); }
    StyleTokenizer outer(short_text);
    {
      StyleTokenizer inner(long_text);
      EXPECT_NE(inner.tokens(), outer.tokens());
      EXPECT_EQ(DumpTokenLines(inner.Range()), long_tokens);
    }
    EXPECT_EQ(DumpTokenLines(outer.Range()), short_tokens);
    StyleTokenizer again(long_text);
    EXPECT_EQ(DumpTokenLines(again.Range()), long_tokens);
  }
}

// The interned text of a token is the record interning its text string gives, for input spans,
// for names built from escapes, and in both widths; also when the token's hash was cached by a
// prefetch first, whether the text was interned before or not.
TEST(StyleTokenizerTest, InternedTextIsTheTextsInternedRecord) {
  struct Case {
    std::u16string text;
    bool narrow;
  } cases[] = {
      {u"plain", true}, {u"esc\\61ped", true}, {u"wide\u4e2d", false}, {u"latin\u00e9", false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.text.begin(), test.text.end()));
    RefString input = MakeRefString16(test.text.data(), static_cast<uint32_t>(test.text.size()));
    if (test.narrow) {
      std::string bytes(test.text.begin(), test.text.end());
      input = StyleText(bytes.c_str());
    }
    StyleTokenizer tokenizer(input);
    if (tokenizer.token_count() == 0) continue;
    const StyleToken& token = tokenizer.tokens()[0];
    RefString interned = token.InternedText();
    EXPECT_TRUE(interned.record()->IsInterned());
    EXPECT_EQ(interned.record(), token.TextString().ToInterned().record());
    EXPECT_EQ(interned.record(), token.InternedText().record());

    StyleTokenizer again(input);
    const StyleToken& prefetched = again.tokens()[0];
    prefetched.PrefetchInternedText();
    EXPECT_EQ(prefetched.text_hash() != 0, prefetched.Is8Bit());
    if (prefetched.Is8Bit()) {
      EXPECT_EQ(prefetched.text_hash(), interned.record()->CachedHash());
    }
    EXPECT_EQ(prefetched.InternedText().record(), interned.record());
  }
  // A text first interned through a prefetched token.
  StyleTokenizer fresh(StyleText("never-interned-before-this-line"));
  fresh.tokens()[0].PrefetchInternedText();
  RefString first = fresh.tokens()[0].InternedText();
  EXPECT_TRUE(first.record()->IsInterned());
  EXPECT_EQ(first.record(), fresh.tokens()[0].TextString().ToInterned().record());
}

}  // namespace
}  // namespace engine
