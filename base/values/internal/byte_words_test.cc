#include "base/values/internal/byte_words.h"

#include <stdint.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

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
