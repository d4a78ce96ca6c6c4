/*
 * Checks the digest functions against known answers, comparing digests as hex text. The inputs
 * cover lengths around the 64-byte block size and one of a million bytes; further tests tie the
 * raw-range form to the string form and fix the byte order of the 64-bit id.
 */
#include "base/metrics/sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

// Gives two lower-case digits per byte, high half first: 0xa9 becomes "a9". The loop variable is
// unsigned char because a negative char would index before kDigits.
std::string HexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// FIPS 180 vectors and the block boundaries: 55 bytes fit one final block with the length, 56
// need a second one, 64 fill a block exactly.
TEST(Sha1Test, MatchesStandardVectors) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    // Names the input length in a failure message, as the cases share one assertion.
    SCOPED_TRACE(c.input.size());
    std::string digest = Sha1DigestOfString(c.input);
    ASSERT_EQ(digest.size(), kSha1Length);
    EXPECT_EQ(HexOf(digest), c.digest);
  }
}

TEST(Sha1Test, DigestOfRangeMatchesStringForm) {
  uint8_t out[kSha1Length];
  Sha1Digest(nullptr, 0, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), kSha1Length), Sha1DigestOfString(""));
}

// The first digest byte must land in the lowest bits, so a9 shows up as the last two hex digits.
TEST(Sha1Test, Id64ReadsFirstEightBytesLittleEndian) {
  // The digest of "abc" starts a9 99 3e 36 47 06 81 6a.
  EXPECT_EQ(Sha1Id64("abc"), 0x6a810647363e99a9u);
}

}  // namespace
}  // namespace base
