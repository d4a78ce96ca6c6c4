#include "base/values/internal/byte_words.h"

#include <stdint.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/text/utf_conversion.h"

namespace base::internal {
namespace {

// The sixteen-byte masks, both forms, against a byte-by-byte reading: every byte value at every
// place, then random blocks mixing the bytes that matter (where a borrow between bytes would
// show) with arbitrary ones.
TEST(ByteWordsTest, SixteenByteMasksMarkExactlyTheBytesAsked) {
  const auto check = [](const char* block) {
    uint32_t non_space = 0;
    uint32_t string_stop = 0;
    for (int i = 0; i < 16; ++i) {
      const uint8_t byte = static_cast<uint8_t>(block[i]);
      if (byte != ' ') non_space |= 1u << i;
      if (byte == '"' || byte == '\\' || byte >= 0x80) string_stop |= 1u << i;
    }
    SCOPED_TRACE(testing::PrintToString(std::string(block, 16)));
    EXPECT_EQ(NonSpaceMask16(block), non_space);
    EXPECT_EQ(NonSpaceMask16Words(block), non_space);
    EXPECT_EQ(StringStopMask16(block), string_stop);
    EXPECT_EQ(StringStopMask16Words(block), string_stop);
  };
  for (int value = 0; value < 256; ++value) {
    for (int place = 0; place < 16; ++place) {
      char block[16];
      for (char& byte : block) byte = 'a';
      block[place] = static_cast<char>(value);
      check(block);
    }
  }
  const char kTricky[] = {' ', '"', '\\', 0, 0x1F, 0x21, 0x7F, '\x80', '\xFF', '\xA0', 'a'};
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    char block[16];
    for (char& byte : block) {
      byte = (random() & 1) != 0 ? kTricky[random() % sizeof(kTricky)]
                                 : static_cast<char>(random() & 0xFF);
    }
    check(block);
  }
}

// The five-sequence check, both forms, over blocks of three-byte groups whose leads are every
// byte from 0xDF to 0xF0 and whose other bytes sit on both sides of the continuation range: it
// accepts exactly the blocks of five groups with a lead E1..EC or EE and two continuation bytes,
// and every block it accepts decodes as five characters that may be interchanged.
TEST(ByteWordsTest, FiveThreeByteSequencesAreAcceptedExactlyWhenEachIsACommonCharacter) {
  const uint8_t kOthers[] = {0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xBF, 0xC0, 0xE3, 0x22, 0x5C};
  std::mt19937 random(11);
  const auto other = [&]() { return kOthers[random() % sizeof(kOthers)]; };
  const auto continuation = [&]() { return static_cast<uint8_t>(0x80 + random() % 0x40); };
  for (int round = 0; round < 40000; ++round) {
    char block[16];
    bool expected = true;
    for (int i = 0; i < 15; i += 3) {
      // Mostly well-formed groups, so that blocks are accepted often enough to matter.
      const bool plain = random() % 4 != 0;
      const uint8_t lead = plain ? static_cast<uint8_t>(0xE1 + random() % 12)
                                 : static_cast<uint8_t>(0xDF + random() % 18);
      const uint8_t second = plain || random() % 2 != 0 ? continuation() : other();
      const uint8_t third = plain || random() % 2 != 0 ? continuation() : other();
      block[i] = static_cast<char>(lead);
      block[i + 1] = static_cast<char>(second);
      block[i + 2] = static_cast<char>(third);
      const bool common_lead = (lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE;
      expected = expected && common_lead && (second & 0xC0) == 0x80 && (third & 0xC0) == 0x80;
    }
    block[15] = static_cast<char>(random() & 0xFF);
    SCOPED_TRACE(testing::PrintToString(std::string(block, 16)));
    EXPECT_EQ(FiveCommonThreeByteSequences(block), expected);
    EXPECT_EQ(FiveCommonThreeByteSequencesWords(block), expected);
    if (!expected) continue;
    for (int i = 0; i < 15; i += 3) {
      uint32_t code_point = 0;
      ASSERT_EQ(DecodeShortUtf8Sequence(block + i, block + 16, &code_point), 3);
      EXPECT_TRUE(IsInterchangeCodePoint(code_point)) << code_point;
    }
  }
}

// The sixteen-byte test finds a byte that the plain table refuses wherever it is among the
// sixteen, in both forms, and finds none among plain bytes.
TEST(ByteWordsTest, SixteenBytesHaveAStopExactlyWhenOneIsNotPlain) {
  const auto check = [](const char* bytes) {
    bool plain = true;
    for (int i = 0; i < 16; ++i)
      plain = plain && kPlainEscapeBytes.plain[static_cast<uint8_t>(bytes[i])];
    SCOPED_TRACE(testing::PrintToString(std::string(bytes, 16)));
    EXPECT_EQ(HasEscapeStop(LoadWord(bytes), LoadWord(bytes + 8)), !plain);
    EXPECT_EQ(HasEscapeStopWords(LoadWord(bytes), LoadWord(bytes + 8)), !plain);
  };
  for (int value = 0; value < 256; ++value) {
    for (int place = 0; place < 16; ++place) {
      char bytes[16];
      for (char& byte : bytes) byte = place % 2 == 0 ? '~' : ' ';
      bytes[place] = static_cast<char>(value);
      check(bytes);
    }
  }
  std::mt19937 random(12);
  for (int round = 0; round < 20000; ++round) {
    char bytes[16];
    for (char& byte : bytes) byte = static_cast<char>(0x1E + random() % 0x66);
    check(bytes);
  }
}

// The writer's stop mask marks first exactly the first byte that the plain table refuses, for
// every byte value at every place of a word and for random words; a word of plain bytes has no
// mark.
TEST(ByteWordsTest, EscapeStopsAgreeWithThePlainTable) {
  const auto check = [](const char* word) {
    int first_stop = 8;
    for (int i = 0; i < 8; ++i) {
      if (!kPlainEscapeBytes.plain[static_cast<uint8_t>(word[i])]) {
        first_stop = i;
        break;
      }
    }
    const uint64_t stops = EscapeStopBytes(LoadWord(word));
    SCOPED_TRACE(testing::PrintToString(std::string(word, 8)));
    EXPECT_EQ(stops == 0 ? 8 : __builtin_ctzll(stops) / 8, first_stop);
  };
  for (int value = 0; value < 256; ++value) {
    for (int place = 0; place < 8; ++place) {
      char word[8];
      for (char& byte : word) byte = '~';
      word[place] = static_cast<char>(value);
      check(word);
    }
  }
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    char word[8];
    for (char& byte : word) byte = static_cast<char>(0x1E + random() % 0x66);
    check(word);
  }
}

}  // namespace
}  // namespace base::internal
