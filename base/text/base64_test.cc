/*
 * Checks Base64 against fixed pairs in both directions, against malformed texts, and by round
 * trips of generated bytes.
 */
#include "base/text/base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace base {
namespace {

TEST(Base64Test, KnownTextsAndMalformedInput) {
  struct {
    const char* bytes;
    const char* text;
  } known[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"Kiln", "S2lsbg=="}, {"\xff\xfe\x00", "//4A"}};
  for (const auto& k : known) {
    SCOPED_TRACE(k.text);
    // strlen would stop at the zero byte that belongs to this entry's data and give 2, so its size
    // is set by hand.
    size_t size = std::string(k.text) == "//4A" ? 3 : std::strlen(k.bytes);
    EXPECT_EQ(EncodeBase64(k.bytes, size), k.text);
    std::vector<uint8_t> back;
    ASSERT_TRUE(DecodeBase64(k.text, &back));
    EXPECT_EQ(std::string(back.begin(), back.end()), std::string(k.bytes, size));
  }
  for (const char* bad : {"Zg=", "Zg=a", "Z===", "Zh==", "Zm9=", "Zm9v!AAA", "=AAA", "AA==AAAA"}) {
    SCOPED_TRACE(bad);
    // Starting with one element shows that a failed decode clears old content.
    std::vector<uint8_t> out = {1};
    EXPECT_FALSE(DecodeBase64(bad, &out));
    EXPECT_TRUE(out.empty());
  }
}

TEST(Base64Test, RandomBytesRoundTrip) {
  // The fixed seed repeats the same inputs on each run; lengths from 0 to 69 reach all three
  // remainders modulo 3.
  std::mt19937 random(38);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(random() % 70);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    std::vector<uint8_t> back;
    ASSERT_TRUE(DecodeBase64(EncodeBase64(bytes.data(), bytes.size()), &back));
    EXPECT_EQ(back, bytes);
  }
}

}  // namespace
}  // namespace base
