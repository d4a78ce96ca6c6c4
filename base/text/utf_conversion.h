// Conversion between UTF-8 (narrow) and UTF-16 (wide) text, ASCII and well-formedness tests,
// code point classification and cutting UTF-8 at a byte limit.
//
//   std::u16string wide = ConvertUtf8ToWide("gr\xC3\xBC\xC3\x9F");  // u"grüß"
//   std::string narrow;
//   bool valid = ConvertWideToUtf8Into(wide.data(), wide.size(), &narrow);
//
// Conversions never fail: every ill-formed piece of input becomes exactly one U+FFFD in the
// output, and the forms that fill a caller's string (ending in Into, and the Append forms) say
// whether the input was valid. All-ASCII input takes a word-at-a-time test and a copy loop. The
// Into forms replace the whole former content of the caller's string. No shared state: any
// thread may call, on different output strings.

#ifndef BASE_TEXT_UTF_CONVERSION_H_
#define BASE_TEXT_UTF_CONVERSION_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "base/text/string_span.h"

namespace base {

// What DecodeUtf8Sequence gives for an invalid sequence; every validity test rejects it.
inline constexpr uint32_t kInvalidCodePoint = 0xFFFFFFFFu;
inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Below U+D800, or U+E000 to U+10FFFF.
constexpr bool IsValidCodePoint(uint32_t code_point) {
  return code_point < 0xD800u || (code_point >= 0xE000u && code_point <= 0x10FFFFu);
}

// A valid code point that is not a non-character (U+FDD0..U+FDEF, or low 16 bits FFFE/FFFF).
constexpr bool IsInterchangeCodePoint(uint32_t code_point) {
  return IsValidCodePoint(code_point) && !(code_point >= 0xFDD0u && code_point <= 0xFDEFu) &&
         (code_point & 0xFFFEu) != 0xFFFEu;
}

// Wide to UTF-8. Unpaired surrogates become U+FFFD.
std::string ConvertWideToUtf8(const std::u16string& text);
std::string ConvertWideViewToUtf8(WideStringSpan text);
// Gives true when the input was valid UTF-16.
bool ConvertWideToUtf8Into(const char16_t* units, size_t count, std::string* out);

// UTF-8 to wide. Each rejected sequence gives one U+FFFD.
std::u16string ConvertUtf8ToWide(StringSpan text);
// Gives true when the input was valid UTF-8.
bool ConvertUtf8ToWideInto(const char* bytes, size_t length, std::u16string* out);

// Wide text already is UTF-16: plain copies. CopyWideInto always gives true.
bool CopyWideInto(const char16_t* units, size_t count, std::u16string* out);
std::u16string CopyWideString(const std::u16string& text);

// For ASCII text only; neither checks it. WidenAscii takes each byte as a signed 8-bit value
// (0x80 and above become units 0xFF80..0xFFFF); NarrowAscii keeps each unit's low 8 bits.
std::u16string WidenAscii(StringSpan text);
std::string NarrowAscii(WideStringSpan text);

// Append the converted text; true when nothing was replaced. A negative count appends nothing.
bool AppendUtf16AsUtf8(const char16_t* units, int32_t count, std::string* out);
bool AppendUtf8AsUtf16(const char* bytes, int32_t length, std::u16string* out);

// Append one valid code point; give the number of bytes (1 to 4) or units (1 or 2) written.
int AppendCodePointAsUtf8(uint32_t code_point, std::string* out);
int AppendCodePointAsUtf16(uint32_t code_point, std::u16string* out);

// Decodes the sequence whose lead byte (0xC0..0xFD) is bytes[*index - 1]; *index points just
// after the lead byte and is moved past what was consumed. Gives the code point, or
// kInvalidCodePoint (then *index has passed over at most the announced trail bytes, stopping at
// the first byte that is not a trail byte).
uint32_t DecodeUtf8Sequence(const char* bytes, int32_t* index, int32_t length, uint8_t lead);

// The well-formed two- or three-byte sequence that starts at `at` (a byte 0x80 or above; `end`
// bounds the text): gives its length with its valid code point in *code_point, or 0 for anything
// else (four-byte forms and invalid sequences alike), which DecodeUtf8Sequence then handles.
// Optimization: inline, for the loops that pass over non-ASCII text.
inline int DecodeShortUtf8Sequence(const char* at, const char* end, uint32_t* code_point) {
  const uint8_t lead = static_cast<uint8_t>(at[0]);
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (end - at < 2 || (static_cast<uint8_t>(at[1]) & 0xC0) != 0x80) return 0;
    *code_point = ((lead & 0x1Fu) << 6) | (static_cast<uint8_t>(at[1]) & 0x3Fu);
    return 2;
  }
  if ((lead & 0xF0) != 0xE0 || end - at < 3) return 0;
  const uint8_t second = static_cast<uint8_t>(at[1]);
  const uint8_t third = static_cast<uint8_t>(at[2]);
  if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return 0;
  const uint32_t value = ((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
  if (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code_point = value;
  return 3;
}

// No byte 0x80 or above / no unit 0x80 or above.
bool IsAsciiText(const char* bytes, size_t length);
inline bool IsAsciiText(StringSpan text) { return IsAsciiText(text.data(), text.size()); }
bool IsWideAscii(const char16_t* units, size_t count);
inline bool IsWideAscii(WideStringSpan text) { return IsWideAscii(text.data(), text.size()); }

// Well-formed UTF-8 made of valid characters (non-characters rejected). Empty text and NUL bytes
// are valid.
bool IsWellFormedUtf8(StringSpan text);

// The output becomes the longest prefix of the input of at most byte_limit bytes that ends after
// a complete valid character; the whole input when the limit exceeds its length. Output and input
// may be the same string.
void CutUtf8AtByteLimit(const std::string& input, size_t byte_limit, std::string* output);

}  // namespace base

#endif  // BASE_TEXT_UTF_CONVERSION_H_
