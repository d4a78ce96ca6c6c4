#include "runtime_base/markup/markup_text.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/check/check.h"

namespace runtime_base {

RefStringRecord* MakeMarkupRecord(const char16_t* characters, uint32_t length, bool fits_8bit) {
  if (!fits_8bit) return MakeStringRecord16(characters, length);
  uint8_t* out = nullptr;
  RefStringRecord* record = MakeUninitializedStringRecord8(length, &out);
  uint32_t i = 0;
#if defined(__SSE2__)
  // Optimization: sixteen units narrowed at once (they all fit 8 bits, so packing loses nothing).
  for (; i + 16 <= length; i += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters + i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < length; ++i) out[i] = static_cast<uint8_t>(characters[i]);
  return record;
}

RefStringRecord* MakeMarkupRecordFromUtf16(const char16_t* characters, uint32_t length) {
  uint32_t i = 0;
  char16_t all = 0;
#if defined(__SSE2__)
  // Optimization: the OR of eight units at once.
  __m128i lanes = _mm_setzero_si128();
  for (; i + 8 <= length; i += 8) {
    lanes = _mm_or_si128(lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters + i)));
  }
  alignas(16) char16_t units[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(units), lanes);
  for (char16_t unit : units) all |= unit;
#endif
  for (; i < length; ++i) all |= characters[i];
  return MakeMarkupRecord(characters, length, all < 0x100);
}

MarkupName InternMarkupName(const char16_t* characters, uint32_t length) {
  char16_t all = 0;
  for (uint32_t i = 0; i < length; ++i) all |= characters[i];
  // Optimization: a name already interned is found from its units, without a record made for
  // it first; a short name that fits 8 bits is narrowed on the stack, so that a new one is
  // interned 8-bit.
  constexpr uint32_t kNarrowedOnStack = 64;
  RefStringRecord* interned = nullptr;
  if (all >= 0x100) {
    interned = InternStringCharacters16(characters, length);
  } else if (length <= kNarrowedOnStack) {
    uint8_t narrow[kNarrowedOnStack];
    for (uint32_t i = 0; i < length; ++i) narrow[i] = static_cast<uint8_t>(characters[i]);
    interned = InternStringCharacters8(narrow, length);
  } else {
    RefStringRecord* made = MakeMarkupRecord(characters, length, true);
    interned = InternStringRecord(made);
    if (made->count-- == 1) FreeStringRecord(made);
  }
  // The intern table keeps the record alive; the reference taken here is not needed.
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
