/*
 * Decides whether a string can name a custom element, in one pass over its UTF-16 units. Cheap
 * rejections come first, then each code point is tested against the allowed ranges, and the
 * reserved list is searched last.
 */
#include "engine/dom/names/custom_element_name.h"

#include <string.h>

namespace engine {

bool IsPotentialCustomElementNameChar(uint32_t c) {
  if (c == '-' || c == '.' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
    return true;
  }
  // The gaps matter: 0xD7, 0xF7 and 0x37E are refused, as are ASCII capitals, so "my-Widget"
  // fails.
  return c == 0xB7 || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) ||
         (c >= 0xF8 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         c == 0x203F || c == 0x2040 || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsReservedCustomElementName(const RefString& name) {
  static const char* const kReserved[] = {"annotation-xml", "color-profile", "font-face",
                                          "font-face-src",  "font-face-uri", "font-face-format",
                                          "font-face-name", "missing-glyph"};
  for (const char* reserved : kReserved) {
    if (name.EqualsCString(reserved)) return true;
  }
  return false;
}

bool IsValidCustomElementName(const RefString& name) {
  uint32_t length = name.Length();
  if (length == 0) return false;
  if (name[0] < 'a' || name[0] > 'z') return false;
  // Optimization: a valid name has a hyphen; an 8-bit name without one (every built-in tag) is
  // turned down without reading it character by character.
  if (name.Is8Bit() && memchr(name.record()->Characters8(), '-', length) == nullptr) return false;
  bool hyphen = false;
  for (uint32_t i = 1; i < length; ++i) {
    uint32_t c = name[i];
    // Joins a surrogate pair: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired
    // surrogate stays as it is, lies in no allowed range and fails the name.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && name[i + 1] >= 0xDC00 &&
        name[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    }
    if (c == '-') hyphen = true;
    if (!IsPotentialCustomElementNameChar(c)) return false;
  }
  // Reserved names such as "font-face" pass every character test, so only this lookup stops them.
  return hyphen && !IsReservedCustomElementName(name);
}

}  // namespace engine
