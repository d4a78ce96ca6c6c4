// Text between the engine's strings and the UTF-16 strings input methods send and read.
// Internal to engine/editing/text_input.

#ifndef ENGINE_EDITING_TEXT_INPUT_INTERNAL_TEXT_UNITS_H_
#define ENGINE_EDITING_TEXT_INPUT_INTERNAL_TEXT_UNITS_H_

#include <stdint.h>

#include <string>

#include "engine/heap/ref_string.h"

namespace engine {
namespace text_input_internal {

inline RefString ToRefString(const std::u16string& text) {
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

inline std::u16string ToU16(const RefString& text) {
  std::u16string out(text.Length(), u'\0');
  for (uint32_t i = 0; i < text.Length(); ++i) out[i] = text[i];
  return out;
}

}  // namespace text_input_internal
}  // namespace engine

#endif  // ENGINE_EDITING_TEXT_INPUT_INTERNAL_TEXT_UNITS_H_
