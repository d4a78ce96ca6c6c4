/*
 * Checks the conversions, the ASCII and well-formedness tests and the byte-limit cut, first with
 * small tables of hand-written cases, then with generated text. The random generators have fixed
 * seeds, so a failure comes back on the next run. For the vector loops the expected result comes
 * from a plain decoder kept here, which takes one character at a time: ModelTestTexts builds the
 * inputs, PlainUtf8ToWide converts them, and the conversion must agree under each loop form that
 * can be selected. That selection stays in force between calls, so the test that changes it also
 * has to restore it.
 */
#include "base/text/utf_conversion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/text/internal/utf8_mixed_run.h"

namespace base {
namespace {

TEST(UtfConversionTest, UsageExampleRoundTrips) {
  std::u16string wide = ConvertUtf8ToWide("gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(wide, u"gr\u00FC\u00DF");
  std::string narrow;
  EXPECT_TRUE(ConvertWideToUtf8Into(wide.data(), wide.size(), &narrow));
  EXPECT_EQ(narrow, "gr\xC3\xBC\xC3\x9F");
}

// The output strings start as "old" so that a conversion which returns early on empty input
// without clearing them is noticed.
TEST(UtfConversionTest, EmptyInputIsEmptyAndValid) {
  std::u16string wide = u"old";
  EXPECT_TRUE(ConvertUtf8ToWideInto("", 0, &wide));
  EXPECT_TRUE(wide.empty());
  std::string narrow = "old";
  EXPECT_TRUE(ConvertWideToUtf8Into(u"", 0, &narrow));
  EXPECT_TRUE(narrow.empty());
}

// Each malformed sequence becomes exactly one U+FFFD, and what follows it is kept.
TEST(UtfConversionTest, MalformedUtf8GivesOneReplacementPerSequence) {
  // A sequence ends at the first byte that cannot continue it. In F0 90 41 the lead announces
  // three trail bytes, 90 is taken and 41 is not a trail byte, so the result is one U+FFFD and
  // then A. In E4 41 B8 the lead fails at once, A is kept, and B8 is then a stray trail byte with
  // a U+FFFD of its own.
  struct Case {
    std::string input;
    std::u16string expected;
  } cases[] = {
      {"\xC0\x80", u"\uFFFD"},                  // overlong NUL
      {"\xED\xA0\x80", u"\uFFFD"},              // a surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},          // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", u"\uFFFD"},      // five-byte form
      {"\xFC\x84\x80\x80\x80\x80", u"\uFFFD"},  // six-byte form
      {"\xE4\xB8", u"\uFFFD"},                  // truncated at the end
      {"\xF0\x90\x41", u"\uFFFDA"},             // truncated, the A is not swallowed
      {"\x80", u"\uFFFD"},                      // lone trail byte
      {"\xFE", u"\uFFFD"},
      {"\xFF", u"\uFFFD"},
      {"a\x80\x80z", u"a\uFFFD\uFFFDz"},   // each stray trail byte on its own
      {"\xE0\x80\x80", u"\uFFFD"},         // overlong three-byte form
      {"\xF0\x80\x80\x80", u"\uFFFD"},     // overlong four-byte form
      {"\xE4\x41\xB8", u"\uFFFDA\uFFFD"},  // break inside a sequence
      {"\xC3", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    std::u16string out;
    EXPECT_FALSE(ConvertUtf8ToWideInto(c.input.data(), c.input.size(), &out));
    EXPECT_EQ(out, c.expected);
    // The well-formedness test has to reject exactly what the conversion reports as invalid here,
    // so a new row must be malformed, not merely a non-character.
    EXPECT_FALSE(IsWellFormedUtf8(c.input));
  }
}

TEST(UtfConversionTest, MalformedUtf16GivesReplacement) {
  struct Case {
    std::u16string input;
    std::string expected;
  } cases[] = {
      {std::u16string(1, char16_t{0xDC00}), "\xEF\xBF\xBD"},       // lone trail
      {std::u16string(u"x") + char16_t{0xD800}, "x\xEF\xBF\xBD"},  // lead at the end
      {std::u16string(1, char16_t{0xD800}) + u"A",
       "\xEF\xBF\xBD"
       "A"},  // lead before a letter
      {std::u16string(2, char16_t{0xDBFF}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.expected));
    std::string out;
    EXPECT_FALSE(ConvertWideToUtf8Into(c.input.data(), c.input.size(), &out));
    EXPECT_EQ(out, c.expected);
  }
}

TEST(UtfConversionTest, SurrogatePairAndNonCharacters) {
  // U+1F600 is the pair D83D DE00: less 0x10000 it is 0xF600, whose upper ten bits are 0x3D and
  // lower ten bits 0x200.
  EXPECT_EQ(ConvertWideToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  std::string out;
  const char16_t fffe[] = {0xFFFE};
  // The two notions of validity differ here: converting a non-character succeeds and keeps it,
  // while IsWellFormedUtf8 and IsInterchangeCodePoint refuse it.
  EXPECT_TRUE(ConvertWideToUtf8Into(fffe, 1, &out));
  EXPECT_EQ(out, "\xEF\xBF\xBE");
  EXPECT_FALSE(IsWellFormedUtf8("\xEF\xBF\xBE"));
  EXPECT_FALSE(IsInterchangeCodePoint(0xFFFE));
  EXPECT_FALSE(IsInterchangeCodePoint(0xFDD0));
  EXPECT_FALSE(IsInterchangeCodePoint(0x10FFFF));
  // The last two code points of each plane are non-characters; 0x10FFFD masked with 0xFFFE gives
  // 0xFFFC, so it is just outside them.
  EXPECT_TRUE(IsInterchangeCodePoint(0x10FFFD));
  // The length is passed because a std::string made from the bare literal would end at the NUL and
  // test only "a".
  EXPECT_TRUE(IsWellFormedUtf8(std::string("a\0b", 3)));
  EXPECT_TRUE(IsWellFormedUtf8(""));
}

// Random valid code points survive UTF-8 -> UTF-16 -> UTF-8 and the reverse unchanged; the input
// mixes ASCII runs (fast path) with every sequence length.
TEST(UtfConversionTest, ValidTextRoundTripsExactly) {
  std::mt19937 random(12345);
  // The kind is drawn first so that each sequence length turns up often. Drawn evenly from the
  // whole range, about 94 percent of the code points would need four bytes.
  std::uniform_int_distribution<uint32_t> kind(0, 4);
  for (int round = 0; round < 200; ++round) {
    std::string utf8;
    std::u16string utf16;
    for (int n = 0; n < 100; ++n) {
      uint32_t cp;
      switch (kind(random)) {
        case 0:
          cp = random() % 0x80;
          break;
        case 1:
          cp = 0x80 + random() % (0x800 - 0x80);
          break;
        case 2:
          // Kinds 2 and 3 both give three-byte sequences; they are split to leave out U+D800 to
          // U+DFFF, which has no valid encoding.
          cp = 0x800 + random() % (0xD800 - 0x800);
          break;
        case 3:
          cp = 0xE000 + random() % (0x10000 - 0xE000);
          break;
        default:
          cp = 0x10000 + random() % (0x110000 - 0x10000);
          break;
      }
      // Both strings grow from the same code point, so each is the expected result of converting
      // the other.
      AppendCodePointAsUtf8(cp, &utf8);
      AppendCodePointAsUtf16(cp, &utf16);
    }
    std::u16string wide;
    ASSERT_TRUE(ConvertUtf8ToWideInto(utf8.data(), utf8.size(), &wide));
    ASSERT_EQ(wide, utf16);
    std::string narrow;
    ASSERT_TRUE(ConvertWideToUtf8Into(utf16.data(), utf16.size(), &narrow));
    ASSERT_EQ(narrow, utf8);
  }
}

// Long texts take block-at-a-time paths and are converted a piece at a time: a special character
// or ill-formed piece at each place of a block, and just before, across and after a piece
// boundary, converts as it does alone.
TEST(UtfConversionTest, LongTextsConvertEachPieceAsAlone) {
  struct Wide {
    std::u16string input;
    std::string expected;
  } wide_cases[] = {
      {std::u16string(1, char16_t{0xD800}), "\xEF\xBF\xBD"},
      {std::u16string(1, char16_t{0xDFFF}), "\xEF\xBF\xBD"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(2, char16_t{0xDBFF}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
  };
  // One unit each, but one, two and three bytes in UTF-8. None is a trail surrogate, so a lone
  // lead in a case stays unpaired when filler follows it.
  const std::u16string wide_fillers[] = {u"a", u"\u00E9", u"\u4E2D"};
  for (const Wide& c : wide_cases) {
    for (const std::u16string& filler : wide_fillers) {
      const std::string narrow_filler = ConvertWideToUtf8(filler);
      // Validity is read off the expected text, so a valid case must not contain U+FFFD as a
      // character of its own.
      const bool valid = c.expected.find("\xEF\xBF\xBD") == std::string::npos;
      // Fillers are single units, so these counts are also the index where the case begins. With
      // 8191, the lead of U+1F600 lies at index 8191 and its trail at 8192.
      for (size_t before :
           {size_t{0}, size_t{1}, size_t{5}, size_t{7}, size_t{8}, size_t{9}, size_t{15},
            size_t{16}, size_t{23}, size_t{8190}, size_t{8191}, size_t{8192}}) {
        SCOPED_TRACE(testing::PrintToString(c.expected) + " after " + std::to_string(before));
        std::u16string input;
        std::string expected;
        for (size_t k = 0; k < before; ++k) input += filler, expected += narrow_filler;
        input += c.input;
        expected += c.expected;
        // Text after the case shows that conversion picks up again correctly, and keeps the case
        // away from the end of the input.
        for (int k = 0; k < 20; ++k) input += filler, expected += narrow_filler;
        std::string out;
        EXPECT_EQ(ConvertWideToUtf8Into(input.data(), input.size(), &out), valid);
        EXPECT_EQ(out, expected);
      }
    }
  }
  struct Narrow {
    std::string input;
    std::u16string expected;
  } narrow_cases[] = {
      {"\xE4\xB8\xAD", u"\u4E2D"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF8\x88\x80\x80\x80", u"\uFFFD"},
      {"\xFC\x84\x80\x80\x80\x80", u"\uFFFD"},
      {"\xE4\xB8", u"\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD"},
      {"\xE0\x9F\xBF", u"\uFFFD"},
      {std::string(7, '\x80'), std::u16string(7, char16_t{0xFFFD})},
      // Single ASCII characters inside a run of three-byte characters, then what follows them.
      {",\xE4\xB8\xAD 1\xE3\x80\x82", u",\u4E2D 1\u3002"},
      {"a\xE4\xB8", u"a\uFFFD"},
      {"1\xED\xA0\x80", u"1\uFFFD"},
      {" \xE0\x9F\xBF\xE4\xB8\xAD", u" \uFFFD\u4E2D"},
  };
  // Each filler begins with a byte that is not a trail byte, so a truncated case such as E4 B8 is
  // not completed by what follows it.
  const std::string narrow_fillers[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD"};
  for (const Narrow& c : narrow_cases) {
    for (const std::string& filler : narrow_fillers) {
      const std::u16string wide_filler = ConvertUtf8ToWide(filler);
      const bool valid = c.expected.find(u'\uFFFD') == std::u16string::npos;
      // These are upper bounds in bytes, since only whole fillers are added. With the three-byte
      // filler 8188 gives 2729 fillers, or 8187 bytes, and 8190, 8191 and 8192 all give 8190
      // bytes.
      for (size_t before_bytes :
           {size_t{0}, size_t{1}, size_t{3}, size_t{6}, size_t{9}, size_t{14}, size_t{15},
            size_t{16}, size_t{8186}, size_t{8188}, size_t{8190}, size_t{8191}, size_t{8192}}) {
        SCOPED_TRACE(testing::PrintToString(c.input) + " after " + std::to_string(before_bytes));
        std::string input;
        std::u16string expected;
        while (input.size() + filler.size() <= before_bytes) {
          input += filler;
          expected += wide_filler;
        }
        input += c.input;
        expected += c.expected;
        for (int k = 0; k < 20; ++k) input += filler, expected += wide_filler;
        std::u16string out;
        EXPECT_EQ(ConvertUtf8ToWideInto(input.data(), input.size(), &out), valid);
        EXPECT_EQ(out, expected);
      }
    }
  }
}

// The plain decoder, one character at a time: what every faster path must give.
std::u16string PlainUtf8ToWide(const std::string& text, bool* valid) {
  std::u16string out;
  *valid = true;
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t index = 0; index < length;) {
    // The index moves past the lead before decoding, as DecodeUtf8Sequence expects it to point
    // just after that byte.
    const uint8_t lead = static_cast<uint8_t>(text[index++]);
    uint32_t code_point = lead;
    if (lead >= 0x80) {
      // Lone trail bytes, FE and FF are outside the decoder's lead range, so they are rejected
      // here and use up one byte each. C0 and C1 do go to the decoder, which lets C0 80 give one
      // replacement instead of two.
      code_point = lead >= 0xC0 && lead <= 0xFD
                       ? DecodeUtf8Sequence(text.data(), &index, length, lead)
                       : kInvalidCodePoint;
    }
    // Testing for the separate invalid value keeps a genuine EF BF BD in the input valid, although
    // it yields the same unit as a replacement.
    if (code_point == kInvalidCodePoint) {
      code_point = kReplacementCharacter;
      *valid = false;
    }
    AppendCodePointAsUtf16(code_point, &out);
  }
  return out;
}

// Texts for the model test: random mixes of well-formed and ill-formed pieces (some of them
// longer than a conversion piece), random bytes, and each ill-formed piece at every place of the
// first vector steps after runs of two- and three-byte characters of each phase.
std::vector<std::string> ModelTestTexts() {
  // The order matters, because the third style below picks by index: the first three are ASCII,
  // index 6 is the common three-byte character, and all well-formed pieces come before the
  // ill-formed ones.
  const std::string pieces[] = {"a",
                                " ",
                                ",",
                                "\xC3\xA9",
                                "\xDF\xBF",
                                "\xC2\x80",
                                "\xE4\xB8\xAD",
                                "\xE3\x80\x82",
                                "\xE0\xA0\x80",
                                "\xED\x9F\xBF",
                                "\xEE\x80\x80",
                                "\xEF\xBF\xBF",
                                "\xF0\x9F\x98\x80",
                                "\xF4\x8F\xBF\xBF",
                                "\x80",
                                "\xBF",
                                "\xC0\x80",
                                "\xC1\xBF",
                                "\xC3",
                                "\xE4\xB8",
                                "\xE0\x9F\xBF",
                                "\xED\xA0\x80",
                                "\xF4\x90\x80\x80",
                                "\xF8\x88\x80\x80\x80",
                                "\xFF"};
  // Must equal the number of well-formed pieces at the front of the array, here "a" up to F4 8F BF
  // BF.
  const size_t kValidPieces = 14;
  std::mt19937 random(6502);
  std::vector<std::string> texts;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Every hundredth text has 3000 pieces. As 100 leaves 1 when divided by 3, the long texts go
    // through all three styles in turn. The others have 0 to 119 pieces, so empty text can occur
    // too.
    const size_t count = round % 100 == 0 ? 3000 : random() % 120;
    const int style = round % 3;
    for (size_t k = 0; k < count; ++k) {
      if (style == 0) {
        text += pieces[random() % std::size(pieces)];
      } else if (style == 1) {
        text += static_cast<char>(random() & 0xFF);
      } else {
        // Mostly three-byte characters with some ASCII and rare others, valid or not.
        const uint32_t pick = random() % 16;
        // Of 16 picks, 11 give the same three-byte character, 3 give ASCII, 1 gives any
        // well-formed piece and 1 gives any piece at all.
        text += pick < 11   ? pieces[6]
                : pick < 14 ? pieces[random() % 3]
                : pick < 15 ? pieces[random() % kValidPieces]
                            : pieces[random() % std::size(pieces)];
      }
    }
    texts.push_back(text);
  }
  for (const char* run : {"\xC3\xA9", "\xE4\xB8\xAD"}) {
    // This goes over the well-formed pieces as well, so changes between sequence lengths are also
    // tried at each place.
    for (const std::string& bad : pieces) {
      for (size_t phase = 0; phase < 3; ++phase) {
        // The piece starts at the first run boundary at or after this offset: with phase 1, offset
        // 5 and the three-byte run the text grows 1, 4, 7, so it starts at byte 7. The three
        // phases together reach offsets of every remainder modulo 3.
        for (size_t at = 0; at < 36; ++at) {
          std::string text(phase, 'x');
          while (text.size() < at) text += run;
          text += bad;
          while (text.size() < at + 40) text += run;
          texts.push_back(text);
        }
      }
    }
  }
  return texts;
}

// Restores the conversions' choice of vector loop at the end of a test.
struct BestMixedRunAfterwards {
  // A destructor does this so that the early return on a mismatch restores the choice too;
  // otherwise later tests in the same process would run with the last form selected.
  ~BestMixedRunAfterwards() { internal::UseBestMixedUtf8RunForTesting(); }
};

// Each form of the vector loop, and the loops without it, convert as the plain decoder does:
// the same units, one U+FFFD for each ill-formed piece, and the same validity.
TEST(UtfConversionTest, FastPathsMatchThePlainDecoder) {
  const std::vector<std::string> texts = ModelTestTexts();
  BestMixedRunAfterwards restore;
  const struct {
    internal::MixedUtf8RunKind kind;
    const char* name;
  } forms[] = {{internal::MixedUtf8RunKind::kNone, "without the vector loop"},
               {internal::MixedUtf8RunKind::kSse4, "SSE4.2"},
               {internal::MixedUtf8RunKind::kAvx2, "AVX2"}};
  for (const auto& form : forms) {
    // A form that gives false is passed over, so a pass speaks only for the forms that could be
    // selected.
    if (!internal::UseMixedUtf8RunForTesting(form.kind)) continue;
    SCOPED_TRACE(form.name);
    for (const std::string& text : texts) {
      bool plain_valid;
      const std::u16string expected = PlainUtf8ToWide(text, &plain_valid);
      std::u16string out;
      const bool valid = ConvertUtf8ToWideInto(text.data(), text.size(), &out);
      // Compared by hand to stop at the first difference; with over 8000 texts for each form, one
      // fault could otherwise flood the log. The printed input is enough to reproduce it.
      if (out != expected || valid != plain_valid) {
        ADD_FAILURE() << "differs on " << testing::PrintToString(text);
        return;
      }
    }
  }
}

TEST(UtfConversionTest, AsciiTestsLookAtEveryUnitWhateverTheAlignment) {
  char buffer[80];
  memset(buffer, 'a', sizeof(buffer));
  // The eight starts cover each position within an eight-byte word, and the lengths cover tails of
  // every size after the last full word.
  for (size_t start = 0; start < 8; ++start) {
    for (size_t length = 0; length + start <= 64; ++length) {
      for (size_t bad = 0; bad < length; ++bad) {
        buffer[start + bad] = '\x80';
        EXPECT_FALSE(IsAsciiText(buffer + start, length)) << start << " " << length << " " << bad;
        // Put back at once, so that each pass has one bad byte and the check after the loop sees
        // only ASCII.
        buffer[start + bad] = 'a';
      }
      EXPECT_TRUE(IsAsciiText(buffer + start, length));
    }
  }
  char16_t wide[40];
  for (char16_t& unit : wide) unit = u'a';
  for (size_t start = 0; start < 4; ++start) {
    for (size_t bad = start; bad < 40; ++bad) {
      // 0x100 has a zero low byte, so it is missed by a test that looks at low bytes alone; 0x80
      // is the smallest unit that must be refused.
      wide[bad] = 0x100;
      EXPECT_FALSE(IsWideAscii(wide + start, 40 - start));
      wide[bad] = 0x80;
      EXPECT_FALSE(IsWideAscii(wide + start, 40 - start));
      wide[bad] = u'a';
    }
    EXPECT_TRUE(IsWideAscii(wide + start, 40 - start));
  }
}

TEST(UtfConversionTest, WidenAndNarrowAscii) {
  EXPECT_EQ(WidenAscii("ab"), u"ab");
  EXPECT_EQ(WidenAscii("\x80")[0], 0xFF80);  // taken as a signed byte
  // U+0141 keeps only its low byte 0x41, which is the letter A.
  EXPECT_EQ(NarrowAscii(u"a\u0141"), "a\x41");
}

TEST(UtfConversionTest, DecodeUtf8SequenceMovesTheIndex) {
  const char text[] = "\xE2\x82\xAC!";
  int32_t index = 1;
  // The lead gives 2 and the trail bytes 0x02 and 0x2C, so the value is 0x2000 + 0x80 + 0x2C =
  // 0x20AC.
  EXPECT_EQ(DecodeUtf8Sequence(text, &index, 4, 0xE2), 0x20ACu);
  EXPECT_EQ(index, 3);
  const char bad[] = "\xE2\x82!";
  index = 1;
  EXPECT_EQ(DecodeUtf8Sequence(bad, &index, 3, 0xE2), kInvalidCodePoint);
  // The index stays on the '!', so the caller decodes it next instead of losing it.
  EXPECT_EQ(index, 2);
}

TEST(UtfConversionTest, CutAtByteLimitKeepsWholeCharacters) {
  const std::string text = "a\xE2\x82\xAC";
  struct Case {
    size_t limit;
    std::string expected;
  } cases[] = {{0, ""}, {1, "a"}, {2, "a"}, {3, "a"}, {4, text}, {10, text}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    std::string out = "junk";
    CutUtf8AtByteLimit(text, c.limit, &out);
    EXPECT_EQ(out, c.expected);
  }
  // Input and output are the same string here, so the cut must not depend on input that it has
  // already overwritten.
  std::string same = text;
  CutUtf8AtByteLimit(same, 3, &same);
  EXPECT_EQ(same, "a");
}

}  // namespace
}  // namespace base
