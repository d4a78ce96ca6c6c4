#include "base/text/utf_conversion.h"

#include <string.h>

#include <limits>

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

// Optimization: output goes through a stack buffer that is flushed with one append per chunk of
// input, instead of growing the string per character; the string keeps the capacity reserved by
// the caller, so a typical text still converts without regrowing. Within a chunk the loops test
// no buffer bounds: a chunk of kChunk input units can write at most 3 x kChunk bytes (UTF-8) or
// kChunk units (UTF-16), plus one character that starts inside the chunk and ends after it.
constexpr size_t kChunk = 512;

bool AppendUtf16AsUtf8Core(const char16_t* units, size_t count, std::string* out) {
  char buffer[3 * kChunk + 8];
  bool valid = true;
  size_t i = 0;
  while (i < count) {
    const size_t chunk_end = count - i > kChunk ? i + kChunk : count;
    size_t used = 0;
    while (i < chunk_end) {
      uint32_t unit = units[i];
      // Optimization: ASCII runs are copied in a tight loop.
      while (unit < 0x80) {
        buffer[used++] = static_cast<char>(unit);
        if (++i == chunk_end) break;
        unit = units[i];
      }
      if (i == chunk_end) break;
      ++i;
      uint32_t code_point = unit;
      if (unit >= 0xD800 && unit <= 0xDFFF) {
        // A lead surrogate followed by a trail surrogate is one code point; anything else is
        // invalid, and the unit after a bad lead surrogate is not consumed.
        if (IsLeadSurrogate(unit) && i < count && IsTrailSurrogate(units[i])) {
          code_point = 0x10000 + ((unit - 0xD800) << 10) + (units[i] - 0xDC00u);
          ++i;
        } else {
          code_point = kReplacementCharacter;
          valid = false;
        }
      }
      used += WriteUtf8(code_point, buffer + used);
    }
    out->append(buffer, used);
  }
  return valid;
}

bool AppendUtf8AsUtf16Core(const char* text, size_t length, std::u16string* out) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  char16_t buffer[kChunk + 8];
  bool valid = true;
  size_t i = 0;
  while (i < length) {
    const size_t chunk_end = length - i > kChunk ? i + kChunk : length;
    size_t used = 0;
    while (i < chunk_end) {
      uint8_t lead = bytes[i];
      if (lead < 0x80) {
        // Optimization: eight ASCII bytes at a time while the run lasts, then byte by byte.
        while (i + 8 <= chunk_end && (LoadWord(bytes + i) & kNarrowHighBits) == 0) {
          for (int k = 0; k < 8; ++k) buffer[used + k] = bytes[i + k];
          used += 8;
          i += 8;
        }
        while (i < chunk_end && bytes[i] < 0x80) buffer[used++] = bytes[i++];
        if (i == chunk_end) break;
        lead = bytes[i];
      }
      ++i;
      uint32_t code_point;
      // Optimization: well-formed two-, three- and four-byte sequences are decoded inline; anything
      // else goes through the full decoder, which alone decides what is invalid and what is
      // consumed.
      if (lead >= 0xC2 && lead < 0xE0 && i < length && IsTrailByte(bytes[i])) {
        code_point = ((lead & 0x1Fu) << 6) | (bytes[i] & 0x3Fu);
        ++i;
      } else if (lead >= 0xE0 && lead < 0xF0 && i + 1 < length && IsTrailByte(bytes[i]) &&
                 IsTrailByte(bytes[i + 1]) &&
                 ((lead & 0x0F) | (bytes[i] & 0x20)) != 0 &&  // not overlong
                 !(lead == 0xED && bytes[i] >= 0xA0)) {       // not a surrogate
        code_point = ((lead & 0x0Fu) << 12) | ((bytes[i] & 0x3Fu) << 6) | (bytes[i + 1] & 0x3Fu);
        i += 2;
      } else if (lead >= 0xF0 && lead <= 0xF4 && i + 2 < length && IsTrailByte(bytes[i]) &&
                 IsTrailByte(bytes[i + 1]) && IsTrailByte(bytes[i + 2])) {
        const uint32_t value = ((lead & 0x07u) << 18) | ((bytes[i] & 0x3Fu) << 12) |
                               ((bytes[i + 1] & 0x3Fu) << 6) | (bytes[i + 2] & 0x3Fu);
        if (value >= 0x10000 && value <= 0x10FFFF) {
          code_point = value;
          i += 3;
        } else {
          code_point = DecodeSequence(bytes, &i, length, lead);
        }
      } else if (IsLeadByte(lead)) {
        code_point = DecodeSequence(bytes, &i, length, lead);
      } else {
        code_point = kInvalidCodePoint;
      }
      if (code_point == kInvalidCodePoint) {
        code_point = kReplacementCharacter;
        valid = false;
      }
      used += WriteUtf16(code_point, buffer + used);
    }
    out->append(buffer, used);
  }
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
  out->reserve(units[0] < 0x80 ? count : 3 * count);
  return AppendUtf16AsUtf8Core(units, count, out);
}

std::u16string ConvertUtf8ToWide(StringSpan text) {
  std::u16string out;
  ConvertUtf8ToWideInto(text.data(), text.size(), &out);
  return out;
}

bool ConvertUtf8ToWideInto(const char* bytes, size_t length, std::u16string* out) {
  if (IsAsciiText(bytes, length)) {
    out->resize(length);
    char16_t* to = out->data();
    for (size_t i = 0; i < length; ++i) to[i] = static_cast<unsigned char>(bytes[i]);
    return true;
  }
  out->clear();
  out->reserve(static_cast<unsigned char>(bytes[0]) < 0x80 ? length : length / 2);
  return AppendUtf8AsUtf16Core(bytes, length, out);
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
