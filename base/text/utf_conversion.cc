#include "base/text/utf_conversion.h"

#include <string.h>

#include <limits>

#include "base/text/internal/utf8_mixed_run.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace base {

namespace {

constexpr bool IsTrailByte(uint8_t b) { return (b & 0xC0) == 0x80; }
constexpr bool IsLeadByte(uint8_t b) { return b >= 0xC0 && b <= 0xFD; }
constexpr bool IsLeadSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsTrailSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Trail bytes announced by a lead byte 0xC0..0xFD (the length rule of the original, longer UTF-8
// definition, so that five- and six-byte forms are consumed as one bad sequence).
constexpr int TrailCount(uint8_t lead) {
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  return 5;
}

// The decoder with 64-bit positions; the public form narrows them. *index is just after the
// lead byte.
uint32_t DecodeSequence(const uint8_t* bytes, size_t* index, size_t length, uint8_t lead) {
  const size_t after_lead = *index;
  const int trail_count = TrailCount(lead);
  if (trail_count > static_cast<int64_t>(length - after_lead)) {
    // Truncated: swallow the trail bytes that are there.
    while (*index < length && IsTrailByte(bytes[*index])) ++*index;
    return kInvalidCodePoint;
  }
  if (trail_count <= 3) {
    uint32_t value = lead & ((1u << (6 - trail_count)) - 1);
    bool ok = true;
    for (int k = 0; k < trail_count; ++k) {
      const uint8_t b = bytes[after_lead + k];
      if (!IsTrailByte(b)) {
        ok = false;
        break;
      }
      value = (value << 6) | (b & 0x3F);
      // Four-byte forms above U+10FFFF are known bad after their first trail byte.
      if (trail_count == 3 && k == 0 && value >= 0x110) {
        ok = false;
        break;
      }
    }
    static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (ok && value >= kMinimum[trail_count] && !(value >= 0xD800 && value <= 0xDFFF)) {
      *index = after_lead + trail_count;
      return value;
    }
  }
  // Error: step over at most the announced trail bytes, stopping at the first non-trail byte.
  *index = after_lead;
  for (int k = 0; k < trail_count && *index < length && IsTrailByte(bytes[*index]); ++k) ++*index;
  return kInvalidCodePoint;
}

inline int WriteUtf8(uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

inline int WriteUtf16(uint32_t cp, char16_t* out) {
  if (cp <= 0xFFFF) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  out[0] = static_cast<char16_t>((cp >> 10) + 0xD7C0);
  out[1] = static_cast<char16_t>((cp & 0x3FF) | 0xDC00);
  return 2;
}

inline uint64_t LoadWord(const void* at) {
  uint64_t word;
  memcpy(&word, at, sizeof(word));
  return word;
}

constexpr uint64_t kNarrowHighBits = 0x8080808080808080ull;
constexpr uint64_t kWideHighBits = 0xFF80FF80FF80FF80ull;

// Optimization: the input is converted a piece of at most kPiece units at a time. Before each
// piece the output string is grown to the most the piece can produce (three bytes per UTF-16
// unit, one UTF-16 unit per UTF-8 byte) plus kSlack, then written through a pointer with no
// bounds tests, and at the end cut back to what was written; the string keeps the capacity, which
// is reserved once. Growing by pieces writes the string's zeroes just before the conversion
// overwrites them, while they are in cache, and only about as many as the text needs (a text of
// three-byte characters gives one unit for three bytes). Pieces end where no character is parted.
// While at least kBlock input units are left, a block of ASCII is converted with one wide store
// even when only its first units are ASCII (the rest is written again). From UTF-8, text that
// mixes ASCII with two- and three-byte characters goes sixteen bytes at a time through the
// vector loop of internal/utf8_mixed_run.h where the processor has it, which takes no branch on
// where one kind of character gives way to another; without it, and for what that loop leaves
// (four-byte forms, ill-formed input), runs of two-, three- and four-byte characters each have
// their own tight loop with whole-word loads and stores; from UTF-16, eight units without
// a surrogate are written at once whatever their lengths, and surrogate pairs have their own
// loop. The last units go through the plain loop.
constexpr size_t kBlock = 16;
constexpr size_t kSlack = 8;
constexpr size_t kPiece = 8192;

inline uint32_t Load32(const void* at) {
  uint32_t word;
  memcpy(&word, at, sizeof(word));
  return word;
}

inline void Store32(void* at, uint32_t word) { memcpy(at, &word, sizeof(word)); }

// Widens the eight bytes at `from` to eight UTF-16 units; gives how many of them lead as ASCII.
[[maybe_unused]] inline size_t WidenAsciiBlock(const uint8_t* from, char16_t* to) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
  for (int k = 0; k < 8; ++k) to[k] = from[k];
#endif
  const uint64_t high = LoadWord(from) & kNarrowHighBits;
  return high == 0 ? 8 : static_cast<size_t>(__builtin_ctzll(high)) / 8;
}

// Widens the sixteen bytes at `from` to sixteen UTF-16 units; gives how many of them lead as
// ASCII.
inline size_t WidenAsciiBlock16(const uint8_t* from, char16_t* to) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
  const uint32_t high = static_cast<uint32_t>(_mm_movemask_epi8(bytes));
  return high == 0 ? 16 : static_cast<size_t>(__builtin_ctz(high));
#else
  const size_t first = WidenAsciiBlock(from, to);
  return first < 8 ? first : 8 + WidenAsciiBlock(from + 8, to + 8);
#endif
}

// Narrows the eight units at `from` to eight bytes; gives how many of them lead as ASCII (only
// those bytes are meaningful).
inline size_t NarrowAsciiBlock(const char16_t* from, char* to) {
#if defined(__SSE2__)
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(units, units));
  const __m128i ascii =
      _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(-128)), _mm_setzero_si128());
  const uint32_t not_ascii = ~static_cast<uint32_t>(_mm_movemask_epi8(ascii)) & 0xFFFF;
  return not_ascii == 0 ? 8 : static_cast<size_t>(__builtin_ctz(not_ascii)) / 2;
#else
  size_t n = 0;
  while (n < 8 && from[n] < 0x80) {
    to[n] = static_cast<char>(from[n]);
    ++n;
  }
  return n;
#endif
}

#if defined(__SSE2__)
// Lanes of `units` that are surrogates, as the bits of a byte mask (two per lane).
inline uint32_t SurrogateLanes(__m128i units) {
  const __m128i top = _mm_and_si128(units, _mm_set1_epi16(static_cast<int16_t>(0xF800)));
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi16(top, _mm_set1_epi16(static_cast<int16_t>(0xD800)))));
}

// Writes the UTF-8 forms of eight units none of which is a surrogate (one to three bytes each)
// at `to`, and up to three bytes more that later writes replace; gives the number of bytes of
// the forms. Optimization: each unit's form and its place in the output (a running sum of the
// lengths) are made for all eight lanes at once, so that text mixing ASCII with two- and
// three-byte characters takes no branch per character; the forms are then stored one by one,
// each four bytes wide, in order, so that a form's spare bytes are overwritten by the next one.
inline size_t WriteShortFormsOfBlock(__m128i units, char* to) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ascii =
      _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<int16_t>(0xFF80))), zero);
  const __m128i below_800 =
      _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<int16_t>(0xF800))), zero);
  const __m128i low_six = _mm_and_si128(units, _mm_set1_epi16(0x3F));
  // The first two bytes of each form in its lane's two bytes, the third in a lane of its own.
  const __m128i two =
      _mm_or_si128(_mm_or_si128(_mm_srli_epi16(units, 6), _mm_slli_epi16(low_six, 8)),
                   _mm_set1_epi16(static_cast<int16_t>(0x80C0)));
  const __m128i three =
      _mm_or_si128(_mm_or_si128(_mm_srli_epi16(units, 12),
                                _mm_and_si128(_mm_slli_epi16(units, 2), _mm_set1_epi16(0x3F00))),
                   _mm_set1_epi16(static_cast<int16_t>(0x80E0)));
  const __m128i multi =
      _mm_or_si128(_mm_and_si128(below_800, two), _mm_andnot_si128(below_800, three));
  const __m128i first = _mm_or_si128(_mm_and_si128(ascii, units), _mm_andnot_si128(ascii, multi));
  const __m128i third = _mm_or_si128(low_six, _mm_set1_epi16(0x80));
  // Each form's length (three, less one for each of the two masks its unit is in) and where it
  // starts.
  const __m128i length = _mm_add_epi16(_mm_add_epi16(_mm_set1_epi16(3), ascii), below_800);
  __m128i sum = _mm_add_epi16(length, _mm_slli_si128(length, 2));
  sum = _mm_add_epi16(sum, _mm_slli_si128(sum, 4));
  sum = _mm_add_epi16(sum, _mm_slli_si128(sum, 8));
  alignas(16) uint32_t forms[8];
  alignas(16) uint16_t starts[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(forms), _mm_unpacklo_epi16(first, third));
  _mm_store_si128(reinterpret_cast<__m128i*>(forms + 4), _mm_unpackhi_epi16(first, third));
  _mm_store_si128(reinterpret_cast<__m128i*>(starts), _mm_sub_epi16(sum, length));
  for (int k = 0; k < 8; ++k) Store32(to + starts[k], forms[k]);
  return static_cast<size_t>(_mm_extract_epi16(sum, 7));
}
#endif

// A unit from U+0800 that is no surrogate, and its three UTF-8 bytes in the low three bytes of a
// little-endian word.
inline bool IsThreeByteUnit(uint32_t unit) { return unit >= 0x800 && (unit - 0xD800) >= 0x800; }

inline uint32_t ThreeByteForm(uint32_t unit) {
  return (0xE0 | (unit >> 12)) | ((0x80 | ((unit >> 6) & 0x3F)) << 8) |
         ((0x80 | (unit & 0x3F)) << 16);
}

// Writes the UTF-8 form of units[0, count) at `to`; returns the end of what was written and
// clears *valid when an unpaired surrogate became U+FFFD.
char* WriteUtf16AsUtf8(const char16_t* units, size_t count, char* to, bool* valid) {
  const char16_t* at = units;
  const char16_t* const end = units + count;
  const char16_t* const block_end = count >= kBlock ? end - kBlock : units;
  while (at < block_end) {
    uint32_t unit = *at;
    if (unit < 0x80) {
      size_t ascii;
      do {
        ascii = NarrowAsciiBlock(at, to);
        at += ascii;
        to += ascii;
      } while (ascii == 8 && at < block_end);
      continue;
    }
#if defined(__SSE2__)
    // Eight units with no surrogate among them, whatever their lengths (a surrogate first goes
    // to the pair loop at once).
    if (unit - 0xD800 >= 0x800) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      if (SurrogateLanes(units) == 0) {
        to += WriteShortFormsOfBlock(units, to);
        at += 8;
        continue;
      }
    }
#endif
    if (unit < 0x800) {
      do {
        const uint32_t pair = (0xC0 | (unit >> 6)) | ((0x80 | (unit & 0x3F)) << 8);
        memcpy(to, &pair, 2);
        to += 2;
        unit = *++at;
      } while (unit >= 0x80 && unit < 0x800 && at < block_end);
      continue;
    }
    if (IsThreeByteUnit(unit)) {
      // Two characters per step while both take three bytes: one eight-byte store.
      while (IsThreeByteUnit(at[1]) && at < block_end) {
        const uint64_t both = ThreeByteForm(unit) | (uint64_t{ThreeByteForm(at[1])} << 24);
        memcpy(to, &both, sizeof(both));
        to += 6;
        at += 2;
        unit = *at;
        if (!IsThreeByteUnit(unit)) break;
      }
      if (IsThreeByteUnit(unit) && at < block_end) {
        Store32(to, ThreeByteForm(unit));
        to += 3;
        ++at;
      }
      continue;
    }
    if (IsLeadSurrogate(unit) && IsTrailSurrogate(at[1])) {
      do {
        const uint32_t code_point = 0x10000 + ((unit - 0xD800) << 10) + (at[1] - 0xDC00u);
        Store32(to, (0xF0 | (code_point >> 18)) | ((0x80 | ((code_point >> 12) & 0x3F)) << 8) |
                        ((0x80 | ((code_point >> 6) & 0x3F)) << 16) |
                        ((0x80 | (code_point & 0x3F)) << 24));
        to += 4;
        at += 2;
        unit = *at;
      } while (IsLeadSurrogate(unit) && IsTrailSurrogate(at[1]) && at < block_end);
      continue;
    }
    // An unpaired surrogate; the unit after a bad lead surrogate is not consumed.
    ++at;
    to += WriteUtf8(kReplacementCharacter, to);
    *valid = false;
  }
  while (at < end) {
    const uint32_t unit = *at++;
    uint32_t code_point = unit;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      // A lead surrogate followed by a trail surrogate is one code point; anything else is
      // invalid, and the unit after a bad lead surrogate is not consumed.
      if (IsLeadSurrogate(unit) && at < end && IsTrailSurrogate(*at)) {
        code_point = 0x10000 + ((unit - 0xD800) << 10) + (*at - 0xDC00u);
        ++at;
      } else {
        code_point = kReplacementCharacter;
        *valid = false;
      }
    }
    to += WriteUtf8(code_point, to);
  }
  return to;
}

// Where the piece of units[from, count) that is converted next ends: kPiece units on, or one
// unit sooner when that would part a lead surrogate from the unit after it, which decides what
// the lead becomes.
size_t Utf16PieceEnd(const char16_t* units, size_t from, size_t count) {
  if (count - from <= kPiece) return count;
  const size_t cut = from + kPiece;
  return IsLeadSurrogate(units[cut - 1]) ? cut - 1 : cut;
}

bool AppendUtf16AsUtf8Core(const char16_t* units, size_t count, std::string* out) {
  size_t written = out->size();
  out->reserve(written + 3 * count + kSlack);
  bool valid = true;
  for (size_t from = 0; from < count;) {
    const size_t piece_end = Utf16PieceEnd(units, from, count);
    out->resize(written + 3 * (piece_end - from) + kSlack);
    char* const start = out->data() + written;
    written += static_cast<size_t>(WriteUtf16AsUtf8(units + from, piece_end - from, start, &valid) -
                                   start);
    from = piece_end;
  }
  out->resize(written);
  return valid;
}

// Well-formed sequences read from a little-endian load of the four bytes at their start: the
// lead's marker bits, trail bytes, and a value in the form's range (not overlong, no surrogate,
// at most U+10FFFF).
inline bool IsTwoByteSequence(uint32_t word) {
  return (word & 0xC0E0) == 0x80C0 && (word & 0x1E) != 0;
}

inline uint32_t TwoByteValue(uint32_t word) { return ((word & 0x1F) << 6) | ((word >> 8) & 0x3F); }

inline uint32_t ThreeByteValue(uint32_t word) {
  return ((word & 0x0F) << 12) | ((word >> 2) & 0xFC0) | ((word >> 16) & 0x3F);
}

// Overlong forms have lead E0 with a second byte below A0, surrogates lead ED with a second byte
// from A0: both show in the lead's low four bits and the second byte's 0x20 bit.
inline bool IsThreeByteSequence(uint32_t word) {
  const uint32_t range_bits = word & 0x200F;
  return (word & 0xC0C0F0) == 0x8080E0 && range_bits != 0 && range_bits != 0x200D;
}

// The values of the two three-byte sequences in the low six bytes of a little-endian word, as
// the low and high halves of a 32-bit word.
inline uint32_t TwoThreeByteValues(uint64_t word) {
  const uint64_t both = (word & 0x3F3F0F) | ((word & 0x3F3F0F000000) << 8);
  const uint64_t values = ((both & 0x0000000F0000000Full) << 12) |
                          ((both >> 2) & 0x00000FC000000FC0ull) |
                          ((both >> 16) & 0x0000003F0000003Full);
  return static_cast<uint32_t>(values) | static_cast<uint32_t>(values >> 16);
}

#if defined(__SSE2__)
// Whether the twelve bytes at `at` are four well-formed three-byte sequences (reads sixteen).
inline bool AreFourThreeByteSequences(const uint8_t* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // Trail bytes are -128..-65 as signed bytes.
  const uint32_t trails =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(-64))));
  const uint32_t leads = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xF0))),
                                       _mm_set1_epi8(static_cast<char>(0xE0)))));
  // A lead's low four bits with its second byte's 0x20 bit, as IsThreeByteSequence reads them.
  const __m128i range_bits =
      _mm_or_si128(_mm_and_si128(bytes, _mm_set1_epi8(0x0F)),
                   _mm_and_si128(_mm_srli_si128(bytes, 1), _mm_set1_epi8(0x20)));
  const uint32_t out_of_range = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(range_bits, _mm_setzero_si128()),
                                     _mm_cmpeq_epi8(range_bits, _mm_set1_epi8(0x2D)))));
  // Leads at 0, 3, 6 and 9, trail bytes everywhere else below 12.
  return (((trails & 0xFFF) ^ 0xDB6) | ((leads & 0x249) ^ 0x249) | (out_of_range & 0x249)) == 0;
}
#endif

inline uint32_t FourByteValue(uint32_t word) {
  return ((word & 0x07) << 18) | ((word << 4) & 0x3F000) | ((word >> 10) & 0xFC0) |
         ((word >> 24) & 0x3F);
}

inline bool IsFourByteSequence(uint32_t word) {
  if ((word & 0xC0C0C0F8) != 0x808080F0) return false;
  const uint32_t value = FourByteValue(word);
  return value >= 0x10000 && value <= 0x10FFFF;
}

// Writes the UTF-16 form of bytes[0, length) at `to`; returns the end of what was written and
// clears *valid when an ill-formed piece became U+FFFD.
char16_t* WriteUtf8AsUtf16(const uint8_t* bytes, size_t length, char16_t* to, bool* valid) {
  const uint8_t* at = bytes;
  const uint8_t* const end = bytes + length;
  const uint8_t* const block_end = length >= kBlock ? end - kBlock : bytes;
  const bool mixed_run = internal::HasMixedUtf8Run();
  while (at < end) {
    if (at < block_end) {
      if (*at < 0x80) {
        size_t ascii;
        do {
          ascii = WidenAsciiBlock16(at, to);
          at += ascii;
          to += ascii;
        } while (ascii == 16 && at < block_end);
        continue;
      }
      uint32_t word = Load32(at);
      if (mixed_run && (IsTwoByteSequence(word) || IsThreeByteSequence(word))) {
        const uint8_t* const next = internal::DecodeMixedUtf8Run(at, block_end, &to);
        if (next != at) {
          at = next;
          continue;
        }
      }
      if (IsTwoByteSequence(word)) {
        do {
          *to++ = static_cast<char16_t>(TwoByteValue(word));
          at += 2;
          word = Load32(at);
        } while (IsTwoByteSequence(word) && at < block_end);
        continue;
      }
      if (IsThreeByteSequence(word)) {
#if defined(__SSE2__)
        // Optimization: four characters per step while the next twelve bytes are four
        // three-byte sequences, checked at once, their values made two at a time from
        // eight-byte loads; the rest of the run one at a time.
        while (at < block_end && AreFourThreeByteSequences(at)) {
          Store32(to, TwoThreeByteValues(LoadWord(at)));
          Store32(to + 2, TwoThreeByteValues(LoadWord(at + 6)));
          to += 4;
          at += 12;
        }
        word = Load32(at);
#endif
        while (IsThreeByteSequence(word) && at < block_end) {
          *to++ = static_cast<char16_t>(ThreeByteValue(word));
          at += 3;
          word = Load32(at);
        }
        continue;
      }
      if (IsFourByteSequence(word)) {
        do {
          const uint32_t value = FourByteValue(word);
          to[0] = static_cast<char16_t>((value >> 10) + 0xD7C0);
          to[1] = static_cast<char16_t>((value & 0x3FF) | 0xDC00);
          to += 2;
          at += 4;
          word = Load32(at);
        } while (IsFourByteSequence(word) && at < block_end);
        continue;
      }
    }
    // The last units, and ill-formed input, one character at a time: the full decoder alone
    // decides what is invalid and what is consumed.
    const uint8_t lead = *at++;
    if (lead < 0x80) {
      *to++ = lead;
      continue;
    }
    size_t index = static_cast<size_t>(at - bytes);
    uint32_t code_point =
        IsLeadByte(lead) ? DecodeSequence(bytes, &index, length, lead) : kInvalidCodePoint;
    at = bytes + index;
    if (code_point == kInvalidCodePoint) {
      code_point = kReplacementCharacter;
      *valid = false;
    }
    to += WriteUtf16(code_point, to);
  }
  return to;
}

// Where the piece of bytes[from, length) that is converted next ends: at the last byte that is
// no trail byte among the six up to kPiece bytes on, so that no sequence is parted from its trail
// bytes; when all six are trail bytes, kPiece bytes on, since no lead byte before them announces
// more than five.
size_t Utf8PieceEnd(const uint8_t* bytes, size_t from, size_t length) {
  if (length - from <= kPiece) return length;
  const size_t cut = from + kPiece;
  for (size_t back = 0; back <= 5; ++back) {
    if (!IsTrailByte(bytes[cut - back])) return cut - back;
  }
  return cut;
}

bool AppendUtf8AsUtf16Core(const char* text, size_t length, std::u16string* out) {
  const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(text);
  size_t written = out->size();
  out->reserve(written + length + kSlack);
  bool valid = true;
  for (size_t from = 0; from < length;) {
    const size_t piece_end = Utf8PieceEnd(bytes, from, length);
    out->resize(written + (piece_end - from) + kSlack);
    char16_t* const start = out->data() + written;
    written += static_cast<size_t>(WriteUtf8AsUtf16(bytes + from, piece_end - from, start, &valid) -
                                   start);
    from = piece_end;
  }
  out->resize(written);
  return valid;
}

template <typename Unit>
bool IsAsciiCore(const Unit* units, size_t count, uint64_t high_bits) {
  uint64_t all = 0;
  size_t i = 0;
  while (i < count && (reinterpret_cast<uintptr_t>(units + i) & 7) != 0) all |= units[i++];
  constexpr size_t kPerWord = 8 / sizeof(Unit);
  while (count - i >= 4 * kPerWord) {
    all |= LoadWord(units + i) | LoadWord(units + i + kPerWord) |
           LoadWord(units + i + 2 * kPerWord) | LoadWord(units + i + 3 * kPerWord);
    i += 4 * kPerWord;
  }
  while (count - i >= kPerWord) {
    all |= LoadWord(units + i);
    i += kPerWord;
  }
  while (i < count) all |= units[i++];
  return (all & high_bits) == 0;
}

// Decodes one character at position i of text[0, length) as the UTF-8 to UTF-16 conversion
// would; gives the code point (kInvalidCodePoint for bytes that are no character) and sets *end.
uint32_t DecodeCharacterAt(const uint8_t* bytes, size_t i, size_t length, size_t* end) {
  const uint8_t lead = bytes[i];
  *end = i + 1;
  if (lead < 0x80) return lead;
  if (!IsLeadByte(lead)) return kInvalidCodePoint;
  return DecodeSequence(bytes, end, length, lead);
}

}  // namespace

std::string ConvertWideToUtf8(const std::u16string& text) { return ConvertWideViewToUtf8(text); }

std::string ConvertWideViewToUtf8(WideStringSpan text) {
  std::string out;
  ConvertWideToUtf8Into(text.data(), text.size(), &out);
  return out;
}

bool ConvertWideToUtf8Into(const char16_t* units, size_t count, std::string* out) {
  if (IsWideAscii(units, count)) {
    out->resize(count);
    for (size_t i = 0; i < count; ++i) (*out)[i] = static_cast<char>(units[i]);
    return true;
  }
  out->clear();
  return AppendUtf16AsUtf8Core(units, count, out);
}

std::u16string ConvertUtf8ToWide(StringSpan text) {
  std::u16string out;
  ConvertUtf8ToWideInto(text.data(), text.size(), &out);
  return out;
}

bool ConvertUtf8ToWideInto(const char* bytes, size_t length, std::u16string* out) {
  // Optimization: the leading ASCII is widened sixteen bytes at a time as it is checked, in one
  // pass; the rest, from the first byte above 0x7F, is decoded.
  out->resize(length);
  const auto* from = reinterpret_cast<const uint8_t*>(bytes);
  char16_t* to = out->data();
  size_t ascii = 0;
  while (length - ascii >= 16) {
    const size_t leading = WidenAsciiBlock16(from + ascii, to + ascii);
    ascii += leading;
    if (leading < 16) break;
  }
  while (ascii < length && from[ascii] < 0x80) {
    to[ascii] = from[ascii];
    ++ascii;
  }
  if (ascii == length) return true;
  out->resize(ascii);
  return AppendUtf8AsUtf16Core(bytes + ascii, length - ascii, out);
}

bool CopyWideInto(const char16_t* units, size_t count, std::u16string* out) {
  if (count == 0) {
    out->clear();
  } else {
    out->assign(units, count);
  }
  return true;
}

std::u16string CopyWideString(const std::u16string& text) { return text; }

std::u16string WidenAscii(StringSpan text) {
  std::u16string out(text.size(), u'\0');
  for (uint64_t i = 0; i < text.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[i])));
  }
  return out;
}

std::string NarrowAscii(WideStringSpan text) {
  std::string out(text.size(), '\0');
  for (uint64_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  return out;
}

bool AppendUtf16AsUtf8(const char16_t* units, int32_t count, std::string* out) {
  if (count <= 0) return true;
  return AppendUtf16AsUtf8Core(units, static_cast<size_t>(count), out);
}

bool AppendUtf8AsUtf16(const char* bytes, int32_t length, std::u16string* out) {
  if (length <= 0) return true;
  return AppendUtf8AsUtf16Core(bytes, static_cast<size_t>(length), out);
}

int AppendCodePointAsUtf8(uint32_t code_point, std::string* out) {
  char bytes[4];
  const int written = WriteUtf8(code_point, bytes);
  out->append(bytes, static_cast<size_t>(written));
  return written;
}

int AppendCodePointAsUtf16(uint32_t code_point, std::u16string* out) {
  char16_t units[2];
  const int written = WriteUtf16(code_point, units);
  out->append(units, static_cast<size_t>(written));
  return written;
}

uint32_t DecodeUtf8Sequence(const char* bytes, int32_t* index, int32_t length, uint8_t lead) {
  if (*index < 0 || length < *index) return kInvalidCodePoint;
  size_t at = static_cast<size_t>(*index);
  const uint32_t result = DecodeSequence(reinterpret_cast<const uint8_t*>(bytes), &at,
                                         static_cast<size_t>(length), lead);
  *index = static_cast<int32_t>(at);
  return result;
}

bool IsAsciiText(const char* bytes, size_t length) {
  return IsAsciiCore(reinterpret_cast<const uint8_t*>(bytes), length, kNarrowHighBits);
}

bool IsWideAscii(const char16_t* units, size_t count) {
  return IsAsciiCore(units, count, kWideHighBits);
}

bool IsWellFormedUtf8(StringSpan text) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t length = text.size();
  size_t i = 0;
  while (i < length) {
    size_t end;
    const uint32_t code_point = DecodeCharacterAt(bytes, i, length, &end);
    if (!IsInterchangeCodePoint(code_point)) return false;
    i = end;
  }
  return true;
}

void CutUtf8AtByteLimit(const std::string& input, size_t byte_limit, std::string* output) {
  if (byte_limit > input.size()) {
    if (output != &input) *output = input;
    return;
  }
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input.data());
  for (size_t pos = byte_limit; pos-- > 0;) {
    size_t end;
    if (IsInterchangeCodePoint(DecodeCharacterAt(bytes, pos, byte_limit, &end))) {
      if (output == &input) {
        output->resize(end);
      } else {
        output->assign(input, 0, end);
      }
      return;
    }
  }
  output->clear();
}

}  // namespace base
