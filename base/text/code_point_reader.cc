#include "base/text/code_point_reader.h"

#include "base/text/utf_conversion.h"

namespace base {

namespace {

bool IsSurrogateOrTooLarge(uint32_t code_point) {
  return (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF;
}

}  // namespace

bool ReadUtf8CodePoint(const char* bytes, int32_t length, int32_t* index, uint32_t* code_point) {
  // Note: the index is checked first, so a caller's loop can never read outside the text.
  if (*index < 0 || *index >= length) return false;
  const uint8_t lead = static_cast<uint8_t>(bytes[*index]);
  if (lead < 0x80) {
    *code_point = lead;
    return true;
  }
  if (lead <= 0xBF || lead >= 0xFE) {
    *code_point = kInvalidCodePoint;
    return false;
  }
  ++*index;  // the decoder starts after the lead byte
  *code_point = DecodeUtf8Sequence(bytes, index, length, lead);
  --*index;  // back onto the last byte used
  return !IsSurrogateOrTooLarge(*code_point);
}

bool ReadUtf16CodePoint(const char16_t* units, int32_t length, int32_t* index,
                        uint32_t* code_point) {
  if (*index < 0 || *index >= length) return false;
  const char16_t unit = units[*index];
  if (unit < 0xD800 || unit > 0xDFFF) {
    *code_point = unit;
    return true;
  }
  if (unit >= 0xDC00 || *index + 1 >= length) return false;
  const char16_t trail = units[*index + 1];
  if (trail < 0xDC00 || trail > 0xDFFF) return false;
  *code_point = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (trail - 0xDC00);
  ++*index;
  return !IsSurrogateOrTooLarge(*code_point);
}

}  // namespace base
