#include "base/metrics/md5.h"

#include <string.h>

namespace base {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t LoadLittle32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
         (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

inline void StoreLittle32(uint32_t value, uint8_t* at) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Bytes already waiting in the block buffer.
inline uint32_t BufferedBytes(const Md5Context& context) {
  return (context.bit_count[0] >> 3) & 63;
}

}  // namespace

void Md5Init(Md5Context* context) {
  context->chaining[0] = 0x67452301;
  context->chaining[1] = 0xefcdab89;
  context->chaining[2] = 0x98badcfe;
  context->chaining[3] = 0x10325476;
  context->bit_count[0] = 0;
  context->bit_count[1] = 0;
}

void Md5Transform(Md5Context* context, const uint8_t block[64]) {
  // Per-step shift amounts and the sine-derived constants of the four rounds.
  static constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                     5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                     4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                     6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  static constexpr uint32_t kSine[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
      0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
      0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
      0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
      0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
      0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
      0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
      0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
      0xeb86d391};
  uint32_t words[16];
  for (int i = 0; i < 16; ++i) words[i] = LoadLittle32(block + 4 * i);
  uint32_t a = context->chaining[0];
  uint32_t b = context->chaining[1];
  uint32_t c = context->chaining[2];
  uint32_t d = context->chaining[3];
  for (int step = 0; step < 64; ++step) {
    uint32_t f;
    int index;
    if (step < 16) {
      f = (b & c) | (~b & d);
      index = step;
    } else if (step < 32) {
      f = (d & b) | (~d & c);
      index = (5 * step + 1) % 16;
    } else if (step < 48) {
      f = b ^ c ^ d;
      index = (3 * step + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      index = (7 * step) % 16;
    }
    const uint32_t rotated = RotateLeft(a + f + kSine[step] + words[index], kShift[step]);
    a = d;
    d = c;
    c = b;
    b += rotated;
  }
  context->chaining[0] += a;
  context->chaining[1] += b;
  context->chaining[2] += c;
  context->chaining[3] += d;
}

void Md5Update(Md5Context* context, const void* data, uint64_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t buffered = BufferedBytes(*context);
  // The 64-bit bit count, kept as two 32-bit halves.
  const uint64_t bits =
      (static_cast<uint64_t>(context->bit_count[1]) << 32 | context->bit_count[0]) + (length << 3);
  context->bit_count[0] = static_cast<uint32_t>(bits);
  context->bit_count[1] = static_cast<uint32_t>(bits >> 32);
  if (buffered > 0) {
    const uint64_t fill = 64 - buffered;
    if (length < fill) {
      memcpy(context->block + buffered, bytes, length);
      return;
    }
    memcpy(context->block + buffered, bytes, fill);
    Md5Transform(context, context->block);
    bytes += fill;
    length -= fill;
  }
  for (; length >= 64; bytes += 64, length -= 64) Md5Transform(context, bytes);
  if (length > 0) memcpy(context->block, bytes, length);
}

void Md5Final(Md5Digest* digest, Md5Context* context) {
  uint8_t length_bytes[8];
  StoreLittle32(context->bit_count[0], length_bytes);
  StoreLittle32(context->bit_count[1], length_bytes + 4);
  // A one bit, zeros up to 56 bytes modulo 64, then the message length in bits.
  static constexpr uint8_t kPadding[64] = {0x80};
  const uint32_t buffered = BufferedBytes(*context);
  const uint32_t padding = buffered < 56 ? 56 - buffered : 120 - buffered;
  Md5Update(context, kPadding, padding);
  Md5Update(context, length_bytes, 8);
  for (int i = 0; i < 4; ++i) StoreLittle32(context->chaining[i], digest->bytes + 4 * i);
  memset(context, 0, sizeof(*context));
}

std::string Md5DigestToHex(const Md5Digest& digest) {
  std::string hex(32, '0');
  for (int i = 0; i < 16; ++i) {
    hex[2 * i] = kHexDigits[digest.bytes[i] >> 4];
    hex[2 * i + 1] = kHexDigits[digest.bytes[i] & 15];
  }
  return hex;
}

std::string Md5HexOfText(const char* text, uint64_t length) {
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, text, length);
  Md5Digest digest;
  Md5Final(&digest, &context);
  return Md5DigestToHex(digest);
}

}  // namespace base
