// RefStringToUtf8: the engine's text as UTF-8, for the places that hand it to UTF-8 interfaces
// (the style parser, the markup tables, logs).
//
//   std::string bytes = engine::RefStringToUtf8(name);   // "caf\xC3\xA9" for Latin-1 "café"
//
// 8-bit records are Latin-1; in 16-bit records a surrogate pair is one code point and an
// unpaired surrogate becomes U+FFFD, so the result is always valid UTF-8.

#ifndef ENGINE_HEAP_REF_STRING_UTF8_H_
#define ENGINE_HEAP_REF_STRING_UTF8_H_

#include <string>

#include "engine/heap/ref_string.h"

namespace engine {

std::string RefStringToUtf8(const RefString& text);

}  // namespace engine

#endif  // ENGINE_HEAP_REF_STRING_UTF8_H_
