#include "runtime_base/strings/string_hasher.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

namespace runtime_base {
namespace {

uint32_t Hash8(const std::string& text) {
  return ComputeStringHash8(reinterpret_cast<const uint8_t*>(text.data()),
                            static_cast<uint32_t>(text.size()));
}

uint32_t Hash16(const std::u16string& text) {
  return ComputeStringHash16(text.data(), static_cast<uint32_t>(text.size()));
}

TEST(StringHasherTest, LatinFoldTableIsTheLibraryFold) {
  for (UChar32 c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(LatinCaseFoldTable[c], static_cast<uint16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)));
  }
}

TEST(StringHasherTest, FoldedHashIgnoresCaseAndWidth) {
  EXPECT_EQ(Hash8("ABC"), Hash16(u"abc"));
  EXPECT_EQ(Hash8("abc"), Hash16(u"ABC"));
  EXPECT_EQ(Hash8("Kiln Runtime"), Hash16(u"kILN rUNTIME"));
  // U+00B5 MICRO SIGN folds to U+03BC GREEK SMALL LETTER MU on both paths.
  EXPECT_EQ(Hash8("\xB5"), Hash16(u"\u03BC"));
  EXPECT_EQ(Hash16(u"\u00B5"), Hash16(u"\u03BC"));
  EXPECT_EQ(Hash16(u"\u039C"), Hash16(u"\u03BC"));  // capital mu folds the same way
  EXPECT_NE(Hash8("abc"), Hash8("abd"));
}

TEST(StringHasherTest, PinnedValues) {
  struct Case {
    const char* text;
    uint32_t hash;
  } cases[] = {
      {"", 0xEC889E},   // straight to the avalanche from the start value
      {"a", 0x95343B},  // odd length: the finishing step
      {"abc", 0x946882}, {"kiln", 0x1A4DFF},
      {"div", 0x94F71F}, {"ypgwaa", 0x800000},  // masks to 0, which is reserved for "not computed"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Hash8(c.text), c.hash);
    std::u16string wide(c.text, c.text + strlen(c.text));
    EXPECT_EQ(Hash16(wide), c.hash);
    EXPECT_EQ(ComputePlainStringHash8(reinterpret_cast<const uint8_t*>(c.text),
                                      static_cast<uint32_t>(strlen(c.text))),
              c.hash);
  }
  EXPECT_EQ(ComputePlainStringHash8(reinterpret_cast<const uint8_t*>("Hello, world"), 12),
            0xC167F0u);
  EXPECT_NE(Hash8("Hello, world"), 0xC167F0u);  // the folded form hashes "hello, world"
}

TEST(StringHasherTest, IncrementalStepsPairAcrossCalls) {
  StringHasher split;
  split.AddFoldedCharacters8(reinterpret_cast<const uint8_t*>("kiL"), 3);  // "L" waits
  split.AddFoldedCharacters16(u"N", 1);
  EXPECT_EQ(split.Finish24(), Hash8("kiln"));
}

// The plain hash of 8-bit text is the hash of the same 16-bit units, for texts of every length
// and split into two calls at every place (a unit left pending by the first completes its pair
// in the second).
TEST(StringHasherTest, PlainHashesAgreeAcrossWidthsLengthsAndSplits) {
  std::string text;
  for (uint32_t i = 0; i < 40; ++i)
    text.push_back(
        static_cast<char>("a\xff"
                          "9Z-\x80 "[i % 7]));
  for (uint32_t length = 0; length <= text.size(); ++length) {
    SCOPED_TRACE(length);
    const auto* units = reinterpret_cast<const uint8_t*>(text.data());
    std::u16string wide;
    for (uint32_t i = 0; i < length; ++i) wide.push_back(units[i]);
    uint32_t whole = ComputePlainStringHash8(units, length);
    EXPECT_EQ(whole, ComputePlainStringHash16(wide.data(), length));
    for (uint32_t split = 0; split <= length; ++split) {
      StringHasher hasher;
      hasher.AddCharacters8(units, split);
      hasher.AddCharacters8(units + split, length - split);
      EXPECT_EQ(hasher.Finish24(), whole) << "split at " << split;
    }
  }
}

}  // namespace
}  // namespace runtime_base
