/*
 * Maps function names to ids and back, joining a small table of extra names with the general
 * keyword table. Lookup lowers ASCII letters, tries the extra table first and then falls back to
 * the keywords. The 8-bit overload widens its text and hands it to the 16-bit one, so both follow
 * the same rules.
 */
#include "engine/css/properties/style_function_names.h"

#include <string.h>

namespace engine {

namespace {

// In the order of StyleFunctionId.
constexpr const char* kExtraFunctionNames[] = {
    "grayscale",
    "sepia",
    "saturate",
    "hue-rotate",
    "invert",
    "opacity",
    "brightness",
    "contrast",
    "blur",
    "drop-shadow",
    "radial-gradient",
    "conic-gradient",
    "repeating-linear-gradient",
    "repeating-radial-gradient",
    "repeating-conic-gradient",
    "-webkit-linear-gradient",
    "-webkit-radial-gradient",
    "-webkit-repeating-linear-gradient",
    "-webkit-repeating-radial-gradient",
    "-webkit-gradient",
    "-webkit-cross-fade",
    "local",
};
// A name's place is its id less 2001, so "blur" at index 8 is 2009. This catches an entry missing
// from the table or the enum, but not two entries in a different order.
static_assert(sizeof(kExtraFunctionNames) / sizeof(kExtraFunctionNames[0]) ==
              kLastExtraFunction - kFirstExtraFunction + 1);

constexpr uint32_t kLongestName = 48;

char16_t LowerAscii(char16_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

int32_t StyleFunctionIdFromName(const char16_t* characters, uint32_t length) {
  if (length < 2 || length > kLongestName) return 0;
  char lowered[kLongestName];
  for (uint32_t i = 0; i < length; ++i) {
    char16_t c = LowerAscii(characters[i]);
    // Refusing zero and everything above 126 makes the narrowing to char below lossless.
    if (c == 0 || c > 126) return 0;
    lowered[i] = static_cast<char>(c);
  }
  for (int32_t id = kFirstExtraFunction; id <= kLastExtraFunction; ++id) {
    const char* name = kExtraFunctionNames[id - kFirstExtraFunction];
    // The lowered text has no terminator, so the lengths are compared first; memcmp then stays
    // within both strings.
    if (strlen(name) == length && memcmp(name, lowered, length) == 0) return id;
  }
  // The longest extra name has 33 characters, so the earlier limit of 48 does not cut any off; the
  // keyword lookup has this tighter one.
  if (length > 42) return 0;
  return StyleKeywordIdFromName(lowered, length);
}

int32_t StyleFunctionIdFromName(const char* characters, uint32_t length) {
  char16_t wide[kLongestName];
  // Must precede the loop, which would otherwise write past the 48 units of the array.
  if (length > kLongestName) return 0;
  // The cast through unsigned char turns byte 0x80 into 128 and not a sign-extended unit; the
  // other overload then refuses it.
  for (uint32_t i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(characters[i]);
  return StyleFunctionIdFromName(wide, length);
}

StyleNameText StyleFunctionNameText(int32_t id) {
  // Transform functions are written with their axis letter in capitals, as they are defined.
  switch (id) {
    case kKeywordRotatex:
      return {"rotateX", 7};
    case kKeywordRotatey:
      return {"rotateY", 7};
    case kKeywordRotatez:
      return {"rotateZ", 7};
    case kKeywordScalex:
      return {"scaleX", 6};
    case kKeywordScaley:
      return {"scaleY", 6};
    case kKeywordScalez:
      return {"scaleZ", 6};
    case kKeywordSkewx:
      return {"skewX", 5};
    case kKeywordSkewy:
      return {"skewY", 5};
    case kKeywordTranslatex:
      return {"translateX", 10};
    case kKeywordTranslatey:
      return {"translateY", 10};
    case kKeywordTranslatez:
      return {"translateZ", 10};
    default:
      break;
  }
  if (id >= kFirstExtraFunction && id <= kLastExtraFunction) {
    const char* name = kExtraFunctionNames[id - kFirstExtraFunction];
    return {name, static_cast<uint32_t>(strlen(name))};
  }
  if (id >= 1 && id <= kKeywordCount) return KeywordNameText(id);
  // Zero, negative ids and ids outside both ranges end here with an empty text, not a null
  // pointer.
  return {"", 0};
}

}  // namespace engine
