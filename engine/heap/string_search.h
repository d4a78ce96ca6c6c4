// Character search in engine strings, and the element count of a vector that may be absent.
//
//   int32_t slash = FindChar(url, '/', 8);     // -1 when there is none at or after 8
//   uint32_t n = VectorSizeOrZero(maybe_list);  // 0 for null
//
// FindChar compares 16-bit code units with the character's 8-bit value; a start at or past the
// length finds nothing.

#ifndef ENGINE_HEAP_STRING_SEARCH_H_
#define ENGINE_HEAP_STRING_SEARCH_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

int32_t FindChar(const RefString& string, uint8_t character, uint32_t start = 0);

template <typename Vector>
uint32_t VectorSizeOrZero(const Vector* vector) {
  return vector != nullptr ? static_cast<uint32_t>(vector->size()) : 0;
}

}  // namespace engine

#endif  // ENGINE_HEAP_STRING_SEARCH_H_
