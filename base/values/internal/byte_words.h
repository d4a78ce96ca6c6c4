// Eight-byte scanning helpers for the JSON reader and writer: a word of text is loaded at once and
// the bytes that end a plain run are found with a few integer operations.
//
//   const uint64_t stops = BytesEqualTo(LoadWord(at), '"') | (LoadWord(at) & kHighBits);
//   if (stops != 0) at += __builtin_ctzll(stops) / 8;   // the first such byte
//
// Every result marks a byte with its high bit. Only the lowest marked byte is exact (a borrow may
// mark bytes above it), which is all the callers use. Plain functions; any thread.

#ifndef BASE_VALUES_INTERNAL_BYTE_WORDS_H_
#define BASE_VALUES_INTERNAL_BYTE_WORDS_H_

#include <stdint.h>
#include <string.h>

namespace base::internal {

inline constexpr uint64_t kOnes = 0x0101010101010101ull;
inline constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Eight bytes at `at`, the first in the lowest byte (the machine is little-endian).
inline uint64_t LoadWord(const char* at) {
  uint64_t word;
  memcpy(&word, at, sizeof(word));
  return word;
}

// The bytes below `limit` (at most 0x80).
constexpr uint64_t BytesBelow(uint64_t word, uint8_t limit) {
  return (word - kOnes * limit) & ~word & kHighBits;
}

// The bytes equal to `byte`.
constexpr uint64_t BytesEqualTo(uint64_t word, char byte) {
  return BytesBelow(word ^ (kOnes * static_cast<uint8_t>(byte)), 1);
}

// True when all eight bytes are ASCII digits.
constexpr bool AllDigits(uint64_t word) {
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull;
  return (word & kHighNibbles) == kOnes * 0x30 &&
         ((word + kOnes * 0x06) & kHighNibbles) == kOnes * 0x30;
}

// The value of eight ASCII digits, the first the most significant: neighbouring digits are
// combined into pairs, the pairs into fours and the fours into the whole in three multiplications.
constexpr uint32_t EightDigitsValue(uint64_t word) {
  constexpr uint64_t kLowBytes = 0x000000FF000000FFull;
  word -= kOnes * '0';
  word = word * 10 + (word >> 8);  // every other byte holds a pair
  word = ((word & kLowBytes) * (100 + (1000000ull << 32)) +
          ((word >> 16) & kLowBytes) * (1 + (10000ull << 32))) >>
         32;
  return static_cast<uint32_t>(word);
}

}  // namespace base::internal

#endif  // BASE_VALUES_INTERNAL_BYTE_WORDS_H_
