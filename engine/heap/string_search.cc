/*
 * Finds a character with memchr in 8-bit strings and a unit-by-unit loop in 16-bit ones, returning
 * an index from the string's beginning.
 */
#include "engine/heap/string_search.h"

#include <string.h>

namespace engine {

int32_t FindChar(const RefString& string, uint8_t character, uint32_t start) {
  const uint32_t length = string.Length();
  // Also covers empty strings, and keeps `length - start` from wrapping below.
  if (start >= length) return -1;
  const RefStringSpan span = RefStringSpan::FromRefString(string);
  if (span.Is8Bit()) {
    const uint8_t* first = span.Characters8();
    const void* found = memchr(first + start, character, length - start);
    return found != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(found) - first) : -1;
  }
  const char16_t* units = span.Characters16();
  for (uint32_t i = start; i < length; ++i) {
    if (units[i] == character) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace engine
