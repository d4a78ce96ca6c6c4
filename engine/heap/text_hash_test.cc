#include "engine/heap/text_hash.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(TextHashTest, KnownValuesAndNeverZero) {
  EXPECT_EQ(HashUtf16Text(nullptr, 0), 0xEC889Eu);
  EXPECT_EQ(HashUtf16Text(u"abc", 3), 0x946882u);
  // Raw memory hashes as the same units in memory order, across chunk boundaries too.
  char16_t long_text[200];
  for (int i = 0; i < 200; ++i) long_text[i] = static_cast<char16_t>(u'a' + i % 26);
  EXPECT_EQ(HashMemoryAsUtf16(long_text, sizeof long_text), HashUtf16Text(long_text, 200));
  EXPECT_EQ(HashMemoryAsUtf16(u"abc", 6), 0x946882u);
}

}  // namespace
}  // namespace engine
