/*
 * Turns UTF-8, UTF-16 or raw bytes into the body of a JSON string literal. The UTF-8 path looks
 * for stretches that need no change, copies them whole and handles only the characters between
 * them; the UTF-16 path has to convert each code point. Both send what needs an escape or a
 * replacement through AppendEscapedCodePoint, so they agree on the output. Invalid input becomes
 * U+FFFD and clears the result, but the loop goes on to the end of the text.
 */
#include "base/values/json_string_escaping.h"

#include <limits>

#include "base/check/check.h"
#include "base/text/utf_conversion.h"
#include "base/values/internal/byte_words.h"
#include "base/values/internal/json_escapes.h"

namespace base {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the six-character \u escape of a unit below 0x10000 and gives the end.
char* WriteUnicodeEscape(uint32_t unit, char* out) {
  out[0] = '\\';
  out[1] = 'u';
  // Four bits at a time from the top: '<' is 0x3C and gives the digits 0, 0, 3, C.
  out[2] = kHexDigits[(unit >> 12) & 15];
  out[3] = kHexDigits[(unit >> 8) & 15];
  out[4] = kHexDigits[(unit >> 4) & 15];
  out[5] = kHexDigits[unit & 15];
  return out + 6;
}

void AppendUnicodeEscape(uint32_t unit, std::string* out) {
  char escape[6];
  out->append(escape, static_cast<size_t>(WriteUnicodeEscape(unit, escape) - escape));
}

// The letter after the backslash of a two-character escape, or 0 for a code point without one.
char TwoCharacterEscape(uint32_t code_point) {
  return internal::EscapeLetterOfCharacter(code_point);
}

bool NeedsNoEscape(uint8_t byte) { return internal::kPlainEscapeBytes.plain[byte]; }

using internal::EscapeStopBytes;

void AppendEscapedCodePoint(uint32_t code_point, std::string* out) {
  if (EscapeSpecialCodePoint(code_point, out)) return;
  if (code_point < 32) {
    AppendUnicodeEscape(code_point, out);
  } else if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else {
    AppendCodePointAsUtf8(code_point, out);
  }
}

}  // namespace

bool EscapeSpecialCodePoint(uint32_t code_point, std::string* out) {
  const char letter = TwoCharacterEscape(code_point);
  if (letter != 0) {
    // Not null-terminated, hence the explicit length in the append.
    const char escape[2] = {'\\', letter};
    out->append(escape, 2);
    return true;
  }
  if (code_point == '<' || code_point == 0x2028 || code_point == 0x2029) {
    AppendUnicodeEscape(code_point, out);
    return true;
  }
  return false;
}

char* WriteEscapeOfStopCharacter(uint32_t code_point, char* out) {
  const char letter = TwoCharacterEscape(code_point);
  // Of the permitted code points, those without a letter take the six-byte form, which is why the
  // caller must have six bytes of room.
  if (letter == 0) return WriteUnicodeEscape(code_point, out);
  out[0] = '\\';
  out[1] = letter;
  return out + 2;
}

bool EscapeJsonString(StringSpan text, bool quotes, std::string* out) {
  // Positions below are 32-bit signed, so a longer text would not fit them.
  KILN_CHECK(text.size() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()),
             "text too long to escape");
  const char* bytes = text.data();
  int32_t length = static_cast<int32_t>(text.size());
  bool valid = true;
  if (quotes) out->push_back('"');
  // Optimization: runs of bytes that are written as they are (plain ASCII and well-formed
  // sequences other than U+2028 and U+2029) are appended in one piece.
  int32_t run_start = 0;
  // Bytes before run_start are already in the output; those from run_start to i are accepted as
  // they are but not yet appended.
  int32_t i = 0;
  while (i < length) {
    const uint8_t lead = static_cast<uint8_t>(bytes[i]);
    if (NeedsNoEscape(lead)) {
      ++i;
      // Optimization: plain runs eight bytes at a time, up to the first byte that may need more.
      while (length - i >= 8) {
        const uint64_t stops = EscapeStopBytes(internal::LoadWord(bytes + i));
        if (stops != 0) {
          // The lowest set bit lies in the first stopping byte: for "abc<defg" it is in byte 3, so
          // i moves on by 3 and the outer loop looks at '<'.
          i += __builtin_ctzll(stops) / 8;
          break;
        }
        i += 8;
      }
      continue;
    }
    // One byte is consumed unless the full decoder moves this further, so a stray continuation
    // byte is replaced alone and the loop always advances.
    int32_t next = i + 1;
    uint32_t code_point = lead;
    if (lead >= 0x80) {
      // Optimization: runs of two- and three-byte sequences are checked inline.
      int sequence = DecodeShortUtf8Sequence(bytes + i, bytes + length, &code_point);
      if (sequence != 0 && code_point != 0x2028 && code_point != 0x2029) {
        i += sequence;
        // Stops at the first ASCII byte, or at a sequence that the outer loop must decode again
        // and treat in full.
        while (i < length && static_cast<uint8_t>(bytes[i]) >= 0x80) {
          sequence = DecodeShortUtf8Sequence(bytes + i, bytes + length, &code_point);
          if (sequence == 0 || code_point == 0x2028 || code_point == 0x2029) break;
          i += sequence;
        }
        continue;
      }
      // Bytes 0x80 to 0xBF, 0xFE and 0xFF cannot start a sequence and skip the decoder.
      code_point = (lead >= 0xC0 && lead <= 0xFD) ? DecodeUtf8Sequence(bytes, &next, length, lead)
                                                  : kInvalidCodePoint;
      // A well-formed sequence is already its own UTF-8 form.
      if (IsValidCodePoint(code_point) && code_point != 0x2028 && code_point != 0x2029) {
        i = next;
        continue;
      }
      if (!IsValidCodePoint(code_point)) {
        code_point = kReplacementCharacter;
        valid = false;
      }
    }
    // The pending run goes out before the escape to keep the text in order; it ends at i, so the
    // character being replaced is not copied as well.
    out->append(bytes + run_start, static_cast<size_t>(i - run_start));
    AppendEscapedCodePoint(code_point, out);
    i = next;
    run_start = i;
  }
  // Appends the tail after the last escape, which is the whole text when nothing needed one.
  out->append(bytes + run_start, static_cast<size_t>(i - run_start));
  if (quotes) out->push_back('"');
  return valid;
}

size_t PlainJsonPrefixLength(StringSpan text) {
  const char* const bytes = text.data();
  const size_t length = text.size();
  size_t i = 0;
  // The index never passes length, so the unsigned difference cannot wrap.
  while (length - i >= 8) {
    const uint64_t stops = EscapeStopBytes(internal::LoadWord(bytes + i));
    if (stops != 0) {
      i += __builtin_ctzll(stops) / 8;
      return i;
    }
    i += 8;
  }
  while (i < length && NeedsNoEscape(static_cast<uint8_t>(bytes[i]))) ++i;
  return i;
}

bool EscapeJsonString16(WideStringSpan text, bool quotes, std::string* out) {
  KILN_CHECK(text.size() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()),
             "text too long to escape");
  bool valid = true;
  if (quotes) out->push_back('"');
  for (uint64_t i = 0; i < text.size(); ++i) {
    uint32_t unit = text[i];
    uint32_t code_point = unit;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      if (unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // Ten bits from each half: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // trail unit is then skipped.
        code_point = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
        ++i;
      } else {
        // Only this unit is replaced; the next one is read on its own, as it may be valid.
        code_point = kReplacementCharacter;
        valid = false;
      }
    }
    AppendEscapedCodePoint(code_point, out);
  }
  if (quotes) out->push_back('"');
  return valid;
}

std::string GetQuotedJsonString(StringSpan text) {
  std::string out;
  EscapeJsonString(text, true, &out);
  return out;
}

std::string EscapeBytesAsInvalidJsonString(StringSpan bytes, bool quotes) {
  std::string out;
  if (quotes) out.push_back('"');
  for (char c : bytes) {
    uint32_t byte = static_cast<uint8_t>(c);
    if (EscapeSpecialCodePoint(byte, &out)) continue;
    // Byte 0x7F is escaped here, although EscapeJsonString writes it as it is.
    if (byte < 32 || byte > 126) {
      AppendUnicodeEscape(byte, &out);
    } else {
      out.push_back(c);
    }
  }
  if (quotes) out.push_back('"');
  return out;
}

}  // namespace base
