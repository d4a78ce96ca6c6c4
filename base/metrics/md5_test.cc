#include "base/metrics/md5.h"

#include <gtest/gtest.h>
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <cstring>
#include <random>
#include <string>

namespace base {
namespace {

std::string Hex(const std::string& text) { return Md5HexOfText(text.data(), text.size()); }

TEST(Md5Test, Rfc1321TestSuite) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},

  };
  for (const Case& c : cases) EXPECT_EQ(Hex(c.text), c.digest) << c.text;
  std::string eighty;
  for (int i = 0; i < 8; ++i) eighty += "1234567890";
  EXPECT_EQ(Hex(eighty), "57edf4a22be3c955ac49da2e2107b67a");
}

// Lengths around the padding boundaries, fed whole and in pieces that cross block edges.
TEST(Md5Test, PiecewiseUpdatesGiveTheSameDigest) {
  for (size_t length : {55, 56, 63, 64, 65, 119, 120, 128, 1000}) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + i * 7 % 26));
    const std::string whole = Hex(text);
    for (size_t piece : {1, 3, 63, 64, 65}) {
      Md5Context context;
      Md5Init(&context);
      for (size_t at = 0; at < length; at += piece) {
        Md5Update(&context, text.data() + at, std::min(piece, length - at));
      }
      Md5Digest digest;
      Md5Final(&digest, &context);
      EXPECT_EQ(Md5DigestToHex(digest), whole) << length << " in pieces of " << piece;
      const Md5Context zero = {};
      EXPECT_EQ(memcmp(&context, &zero, sizeof(zero)), 0);
    }
  }
}

// Every length of final block (0 to 63 bytes left, one or two padded blocks), whole or fed a
// byte at a time so that the block buffer still holds the bytes of the block before, against the
// cryptographic library's own one-shot digest.
TEST(Md5Test, EveryFinalBlockLengthMatchesTheLibrary) {
  std::mt19937 random(5);
  std::string bytes(200, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  for (size_t length = 0; length <= bytes.size(); ++length) {
    uint8_t expected[MD5_DIGEST_LENGTH];
    MD5(reinterpret_cast<const unsigned char*>(bytes.data()), length, expected);
    for (size_t piece : {length, size_t{1}}) {
      Md5Context context;
      Md5Init(&context);
      for (size_t at = 0; at < length; at += piece) {
        Md5Update(&context, bytes.data() + at, std::min(piece, length - at));
      }
      Md5Digest digest;
      Md5Final(&digest, &context);
      EXPECT_EQ(memcmp(digest.bytes, expected, sizeof(expected)), 0)
          << length << " bytes in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace base
