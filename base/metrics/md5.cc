#include "base/metrics/md5.h"

#include <string.h>

// The low-level MD5 calls are deprecated in favour of the provider interface, but they run the
// block function directly, with no provider fetch per call.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

namespace base {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Optimization: one four-byte store (a byte swap first on a big-endian host) in place of a loop
// over the bytes, which the compiler keeps as four shifts and stores.
inline void StoreLittle32(uint32_t value, uint8_t* at) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  value = __builtin_bswap32(value);
#endif
  memcpy(at, &value, sizeof(value));
}

// Bytes already waiting in the block buffer.
inline uint32_t BufferedBytes(const Md5Context& context) {
  return (context.bit_count[0] >> 3) & 63;
}

// The chaining words go through the library's context so that its block function (one block or a
// run of them) does the compression; the buffering and the bit count stay ours, so the context's
// layout and contract are unchanged.
void TransformBlocks(Md5Context* context, const uint8_t* blocks, size_t block_count) {
  MD5_CTX library;
  library.A = context->chaining[0];
  library.B = context->chaining[1];
  library.C = context->chaining[2];
  library.D = context->chaining[3];
  if (block_count == 1) {
    // Optimization: a single block (every short input's final one) goes straight to the block
    // function, without the library's buffering checks.
    MD5_Transform(&library, blocks);
  } else {
    library.Nl = 0;
    library.Nh = 0;
    library.num = 0;
    MD5_Update(&library, blocks, block_count * 64);
  }
  context->chaining[0] = library.A;
  context->chaining[1] = library.B;
  context->chaining[2] = library.C;
  context->chaining[3] = library.D;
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
  TransformBlocks(context, block, 1);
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
  const uint64_t whole = length & ~uint64_t{63};
  if (whole > 0) TransformBlocks(context, bytes, whole / 64);
  bytes += whole;
  length -= whole;
  if (length > 0) memcpy(context->block, bytes, length);
}

void Md5Final(Md5Digest* digest, Md5Context* context) {
  // The buffered bytes, a one bit, zeros up to 56 bytes modulo 64, then the message length in
  // bits: one final block, or two when fewer than 9 bytes are left in the current one.
  const uint32_t buffered = BufferedBytes(*context);
  // Optimization: one final block is padded in place in the block buffer; only two final blocks
  // need a buffer of their own.
  uint8_t two_blocks[128];
  uint8_t* tail = context->block;
  size_t tail_size = 64;
  if (buffered >= 56) {
    memcpy(two_blocks, context->block, buffered);
    tail = two_blocks;
    tail_size = 128;
  }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Optimization: the padding goes in as whole eight-byte words, the one bit merged into the word
  // of the last message bytes, so that each four-byte read of the block function finds the one
  // store that holds all of it (a read that spans a byte store and a zero fill waits for both to
  // reach the cache).
  const size_t word = buffered / 8;
  const unsigned kept_bits = (buffered % 8) * 8;
  uint64_t last = uint64_t{0x80} << kept_bits;
  if (kept_bits != 0) {
    uint64_t message;
    memcpy(&message, tail + word * 8, sizeof(message));
    last |= message & (~uint64_t{0} >> (64 - kept_bits));
  }
  memcpy(tail + word * 8, &last, sizeof(last));
  const uint64_t zero = 0;
  for (size_t at = (word + 1) * 8; at < tail_size - 8; at += 8) memcpy(tail + at, &zero, 8);
  const uint64_t bits = static_cast<uint64_t>(context->bit_count[1]) << 32 | context->bit_count[0];
  memcpy(tail + tail_size - 8, &bits, sizeof(bits));
#else
  tail[buffered] = 0x80;
  memset(tail + buffered + 1, 0, tail_size - 8 - buffered - 1);
  StoreLittle32(context->bit_count[0], tail + tail_size - 8);
  StoreLittle32(context->bit_count[1], tail + tail_size - 4);
#endif
  TransformBlocks(context, tail, tail_size / 64);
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
