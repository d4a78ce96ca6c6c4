/*
 * Encodes 8-bit text by hand, one or two bytes a character, and leaves 16-bit text to the shared
 * converter.
 */
#include "engine/heap/ref_string_utf8.h"

#include <string>

#include "base/text/utf_conversion.h"

namespace engine {

std::string RefStringToUtf8(const RefString& text) {
  std::string out;
  const uint32_t length = text.Length();
  // Also covers the null string, whose record pointer must not be followed below.
  if (length == 0) return out;
  const RefStringRecord* record = text.record();
  if (record->Is8Bit()) {
    // Latin-1: every unit is its code point.
    out.reserve(length);
    const uint8_t* units = record->Characters8();
    for (uint32_t i = 0; i < length; ++i) {
      if (units[i] < 0x80) {
        out.push_back(static_cast<char>(units[i]));
      } else {
        // For 0xE9 the top two bits give 0xC0 | 3 = 0xC3 and the low six give 0x80 | 0x29 = 0xA9.
        out.push_back(static_cast<char>(0xC0 | (units[i] >> 6)));
        out.push_back(static_cast<char>(0x80 | (units[i] & 0x3F)));
      }
    }
    return out;
  }
  base::ConvertWideToUtf8Into(record->Characters16(), length, &out);
  return out;
}

}  // namespace engine
