// ASCII case folding of engine strings: the lower-case form of a RefString (A-Z only; every other
// character, non-ASCII ones included, is kept), as markup and style names need it.
//
//   RefString lower = AsciiLowerCase(name);   // the same record when nothing changes
//
// Runs on the thread that owns the strings.

#ifndef ENGINE_HEAP_ASCII_CASE_H_
#define ENGINE_HEAP_ASCII_CASE_H_

#include "engine/heap/ref_string.h"

namespace engine {

// Whether the text holds one of A-Z.
bool ContainsAsciiUpperCase(const RefString& text);
// The text with A-Z lowered; the same string (no copy) when it has none.
RefString AsciiLowerCase(const RefString& text);

}  // namespace engine

#endif  // ENGINE_HEAP_ASCII_CASE_H_
