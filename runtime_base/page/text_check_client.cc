/*
 * Copies a string record of either character width into UTF-16; null gives an empty string.
 */
#include "runtime_base/page/text_check_client.h"

namespace runtime_base {

std::u16string RefStringRecordToUtf16(const RefStringRecord* text) {
  if (text == nullptr) return std::u16string();
  if (!text->Is8Bit()) return std::u16string(text->Characters16(), text->length);
  const uint8_t* bytes = text->Characters8();
  // Each unsigned byte widens to the code unit of equal value: 0xE9 becomes U+00E9.
  return std::u16string(bytes, bytes + text->length);
}

}  // namespace runtime_base
