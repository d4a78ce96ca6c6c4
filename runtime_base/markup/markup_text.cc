#include "runtime_base/markup/markup_text.h"

#include <string.h>

#include "base/check/check.h"

namespace runtime_base {

RefStringRecord* MakeMarkupRecord(const char16_t* characters, uint32_t length, bool fits_8bit) {
  if (!fits_8bit) return MakeStringRecord16(characters, length);
  uint8_t* out = nullptr;
  RefStringRecord* record = MakeUninitializedStringRecord8(length, &out);
  for (uint32_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(characters[i]);
  return record;
}

MarkupName InternMarkupName(const char16_t* characters, uint32_t length) {
  char16_t all = 0;
  for (uint32_t i = 0; i < length; ++i) all |= characters[i];
  RefStringRecord* made = MakeMarkupRecord(characters, length, all < 0x100);
  RefStringRecord* interned = InternStringRecord(made);
  // The intern table keeps the record alive; neither reference taken here is needed.
  if (made->count-- == 1) FreeStringRecord(made);
  if (interned->count-- == 1) FreeStringRecord(interned);
  return interned;
}

MarkupName InternMarkupName(const char* text) {
  size_t length = strlen(text);
  KILN_CHECK(length < UINT32_MAX, "name too long");
  RefStringRecord* made =
      MakeStringRecord8(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(length));
  RefStringRecord* interned = InternStringRecord(made);
  if (made->count-- == 1) FreeStringRecord(made);
  if (interned->count-- == 1) FreeStringRecord(interned);
  return interned;
}

bool MarkupNameEquals(MarkupName name, const char* text) {
  RefStringSpan a{name, name->Characters(), name->length};
  RefStringSpan b{EmptyStringRecord(), text, static_cast<uint32_t>(strlen(text))};
  return StringSpansEqual(a, b);
}

}  // namespace runtime_base
