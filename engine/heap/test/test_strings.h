// Small string helpers that many engine tests share: a substring check for the texts that agents
// and pages report, engine strings made from literals or UTF-8, and the infinity that timing
// values use.
#ifndef ENGINE_HEAP_TEST_TEST_STRINGS_H_
#define ENGINE_HEAP_TEST_TEST_STRINGS_H_

#include <limits>
#include <string>

#include "engine/heap/ref_string.h"

namespace engine {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// Whether `text` holds `wanted` anywhere.
inline bool Contains(const std::string& text, const std::string& wanted) {
  return text.find(wanted) != std::string::npos;
}

// An engine string holding `text`.
inline RefString Str(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}
inline RefString Str(const std::string& text) { return Str(text.c_str()); }

// An engine string holding the characters that the UTF-8 bytes `text` encode.
inline RefString FromUtf8(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

}  // namespace engine

#endif  // ENGINE_HEAP_TEST_TEST_STRINGS_H_
