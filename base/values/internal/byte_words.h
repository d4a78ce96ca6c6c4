// Eight- and sixteen-byte scanning helpers for the JSON reader and writer: a word of text is
// loaded at once and the bytes that end a plain run are found with a few integer operations.
//
//   const uint64_t stops = BytesEqualTo(LoadWord(at), '"') | (LoadWord(at) & kHighBits);
//   if (stops != 0) at += __builtin_ctzll(stops) / 8;   // the first such byte
//   const uint32_t others = NonSpaceMask16(at);          // bit i: at[i] is not a space
//
// The eight-byte results mark a byte with its high bit; only the lowest marked byte is exact (a
// borrow may mark bytes above it), which is all the callers use. The sixteen-byte masks are exact
// for every byte. Plain functions; any thread.

#ifndef BASE_VALUES_INTERNAL_BYTE_WORDS_H_
#define BASE_VALUES_INTERNAL_BYTE_WORDS_H_

#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Printable ASCII other than '"', '\\' and '<': the bytes a JSON string is written with as they
// are (everything else is escaped or, from 0x80 up, checked as UTF-8 first).
struct PlainEscapeByteTable {
  constexpr PlainEscapeByteTable() : plain() {
    for (int byte = 0x20; byte < 0x80; ++byte) {
      plain[byte] = byte != '"' && byte != '\\' && byte != '<';
    }
  }
  bool plain[256];
};
inline constexpr PlainEscapeByteTable kPlainEscapeBytes;

// The bytes that the table above does not call plain (exact for the lowest): control
// characters, '"', '\\', '<' and 0x80 and above.
inline __attribute__((always_inline)) uint64_t EscapeStopBytes(uint64_t word) {
  return BytesBelow(word, 0x20) | BytesEqualTo(word, '"') | BytesEqualTo(word, '\\') |
         BytesEqualTo(word, '<') | (word & kHighBits);
}

// Whether any of sixteen bytes, eight in `low` and eight in `high`, is not plain by the table
// above. The word form works everywhere; SSE2 tests all sixteen at once.
inline bool HasEscapeStopWords(uint64_t low, uint64_t high) {
  return (EscapeStopBytes(low) | EscapeStopBytes(high)) != 0;
}
#if defined(__SSE2__)
inline bool HasEscapeStop(uint64_t low, uint64_t high) {
  const __m128i bytes = _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
  // As signed bytes, control characters and the bytes from 0x80 up are the ones below 0x20.
  const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))),
                                     _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))));
  return _mm_movemask_epi8(stops) != 0;
}
#else
inline bool HasEscapeStop(uint64_t low, uint64_t high) { return HasEscapeStopWords(low, high); }
#endif

// Sixteen-byte forms: a bit mask with bit i set for byte at[i], exact for every byte (the lowest
// set bit is the first such byte). The word forms work everywhere; SSE2, where the machine has
// it, gives the same masks in fewer instructions.

// Bit i for each byte i of the word whose high bit is set in `marks` (no other bits set).
inline uint32_t CompressHighBits(uint64_t marks) {
  return static_cast<uint32_t>(((marks >> 7) * 0x0102040810204080ull) >> 56);
}

// Bit i for each byte i equal to `byte`, exact for every byte: a byte of `word ^ pattern` is zero
// when adding 0x7F to its low seven bits sets no high bit and its own high bit is clear.
inline uint32_t ExactBytesEqualTo(uint64_t word, char byte) {
  constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t x = word ^ (kOnes * static_cast<uint8_t>(byte));
  return CompressHighBits(~(((x & kLowBits) + kLowBits) | x) & kHighBits);
}

// The bytes that are not spaces.
inline uint32_t NonSpaceMask16Words(const char* at) {
  return (ExactBytesEqualTo(LoadWord(at), ' ') | (ExactBytesEqualTo(LoadWord(at + 8), ' ') << 8)) ^
         0xFFFFu;
}

// The bytes that end a plain run inside a string: a quote, a backslash or 0x80 and above.
inline uint32_t StringStopMask16Words(const char* at) {
  const auto half = [](uint64_t word) {
    return ExactBytesEqualTo(word, '"') | ExactBytesEqualTo(word, '\\') |
           CompressHighBits(word & kHighBits);
  };
  return half(LoadWord(at)) | (half(LoadWord(at + 8)) << 8);
}

// Whether the fifteen bytes at `at` are five three-byte sequences with leads E1..EC or EE and two
// continuation bytes each. Every such sequence is a well-formed character that may be
// interchanged: those leads have no overlong form, surrogate or non-character.
inline bool FiveCommonThreeByteSequencesWords(const char* at) {
  for (int i = 0; i < 15; i += 3) {
    const uint8_t lead = static_cast<uint8_t>(at[i]);
    if (!((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE)) return false;
    if ((static_cast<uint8_t>(at[i + 1]) & 0xC0) != 0x80) return false;
    if ((static_cast<uint8_t>(at[i + 2]) & 0xC0) != 0x80) return false;
  }
  return true;
}

#if defined(__SSE2__)
// Reads sixteen bytes at `at` (the sixteenth is not looked at).
inline bool FiveCommonThreeByteSequences(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // As signed bytes: continuation bytes 0x80..0xBF are below -64; leads E1..EC lie between -32
  // and -19, and EE is -18.
  const uint32_t continuations = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC0)))));
  const __m128i common_lead =
      _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE0))),
                                 _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xED)))),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xEE))));
  const uint32_t leads = static_cast<uint32_t>(_mm_movemask_epi8(common_lead));
  // Leads at 0, 3, 6, 9 and 12, continuations everywhere else below 15.
  return (continuations & 0x7FFFu) == 0x6DB6u && (leads & 0x1249u) == 0x1249u;
}
inline uint32_t NonSpaceMask16(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))) ^
         0xFFFFu;
}
inline uint32_t StringStopMask16(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                                     bytes);
  return static_cast<uint32_t>(_mm_movemask_epi8(stops));
}
#else
inline uint32_t NonSpaceMask16(const char* at) { return NonSpaceMask16Words(at); }
inline uint32_t StringStopMask16(const char* at) { return StringStopMask16Words(at); }
inline bool FiveCommonThreeByteSequences(const char* at) {
  return FiveCommonThreeByteSequencesWords(at);
}
#endif

}  // namespace base::internal

#endif  // BASE_VALUES_INTERNAL_BYTE_WORDS_H_
