/*
 * Lowers A-Z in a string, first scanning for a capital so that text without one is returned as it
 * is, and otherwise filling a new record of the same character width.
 */
#include "engine/heap/ascii_case.h"

namespace engine {

bool ContainsAsciiUpperCase(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') return true;
  }
  return false;
}

RefString AsciiLowerCase(const RefString& text) {
  if (!ContainsAsciiUpperCase(text)) return text;
  uint32_t n = text.Length();
  if (text.Is8Bit()) {
    uint8_t* out = nullptr;
    RefString lower = RefString::Adopt(runtime_base::MakeUninitializedStringRecord8(n, &out));
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t c = text.record()->Characters8()[i];
      // 'Q' is 81 and becomes 113, 'q'; a byte such as 0xC0 lies outside A-Z and is copied.
      out[i] = (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
    }
    return lower;
  }
  char16_t* out = nullptr;
  RefString lower = RefString::Adopt(runtime_base::MakeUninitializedStringRecord16(n, &out));
  for (uint32_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    out[i] = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  }
  return lower;
}

}  // namespace engine
