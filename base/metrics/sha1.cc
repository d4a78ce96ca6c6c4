#include "base/metrics/sha1.h"

#include <cstring>

namespace base {
namespace {

// The digest state: chaining words, the message schedule whose first 16 words hold the block,
// the block position and the message length in bits.
class Sha1State {
 public:
  void Update(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) AddByte(data[i]);
  }

  void Finish(uint8_t out[kSha1Length]) {
    uint64_t bit_length = bit_length_;
    Pad(0x80);
    if (cursor_ > 56) {
      while (cursor_ != 0) Pad(0);
    }
    while (cursor_ < 56) Pad(0);
    for (int shift = 56; shift >= 0; shift -= 8) Pad(static_cast<uint8_t>(bit_length >> shift));
    for (size_t i = 0; i < 5; ++i) {
      out[4 * i] = static_cast<uint8_t>(h_[i] >> 24);
      out[4 * i + 1] = static_cast<uint8_t>(h_[i] >> 16);
      out[4 * i + 2] = static_cast<uint8_t>(h_[i] >> 8);
      out[4 * i + 3] = static_cast<uint8_t>(h_[i]);
    }
  }

 private:
  static uint32_t RotateLeft(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
  }

  void AddByte(uint8_t byte) {
    Pad(byte);
    bit_length_ += 8;
  }

  // Stores one byte in the block without counting it in the message length (padding).
  void Pad(uint8_t byte) {
    block_[cursor_++] = byte;
    if (cursor_ == 64) {
      Process();
      cursor_ = 0;
    }
  }

  void Process() {
    for (int t = 0; t < 16; ++t) {
      w_[t] = (uint32_t{block_[4 * t]} << 24) | (uint32_t{block_[4 * t + 1]} << 16) |
              (uint32_t{block_[4 * t + 2]} << 8) | uint32_t{block_[4 * t + 3]};
    }
    for (int t = 16; t < 80; ++t)
      w_[t] = RotateLeft(w_[t - 3] ^ w_[t - 8] ^ w_[t - 14] ^ w_[t - 16], 1);
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
    for (int t = 0; t < 80; ++t) {
      uint32_t f, k;
      if (t < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (t < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (t < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      uint32_t temp = RotateLeft(a, 5) + f + e + w_[t] + k;
      e = d;
      d = c;
      c = RotateLeft(b, 30);
      b = a;
      a = temp;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
  }

  uint32_t h_[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  uint32_t w_[80] = {};
  uint8_t block_[64] = {};
  size_t cursor_ = 0;
  uint64_t bit_length_ = 0;
};

}  // namespace

void Sha1Digest(const void* data, size_t size, uint8_t out[kSha1Length]) {
  Sha1State state;
  if (size != 0) state.Update(static_cast<const uint8_t*>(data), size);
  state.Finish(out);
}

std::string Sha1DigestOfString(std::string_view text) {
  uint8_t digest[kSha1Length];
  Sha1Digest(text.data(), text.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), kSha1Length);
}

uint64_t Sha1Id64(std::string_view text) {
  uint8_t digest[kSha1Length];
  Sha1Digest(text.data(), text.size(), digest);
  uint64_t id = 0;
  for (int i = 7; i >= 0; --i) id = (id << 8) | digest[i];
  return id;
}

}  // namespace base
