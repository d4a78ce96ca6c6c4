// Text between script strings and the data transfer's 16-bit strings.

#ifndef ENGINE_EDITING_INTERNAL_SCRIPT_TEXT_H_
#define ENGINE_EDITING_INTERNAL_SCRIPT_TEXT_H_

#include <stdint.h>
#include <v8.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/heap/ref_string.h"

namespace engine {
namespace internal {

inline std::u16string WideTextOf(const RefString& text) {
  std::u16string out(text.Length(), u'\0');
  for (uint32_t i = 0; i < text.Length(); ++i) out[i] = text[i];
  return out;
}

// The script value as a string (DOMString conversion); false with the error recorded.
inline bool ToWideText(v8::Isolate* isolate, v8::Local<v8::Value> value, std::u16string* out,
                       BindingErrorState& errors) {
  RefString text = ConvertToRefString(isolate, value, errors);
  if (errors.HadError()) return false;
  *out = WideTextOf(text);
  return true;
}

inline v8::Local<v8::String> ScriptTextOf(v8::Isolate* isolate, const std::u16string& text) {
  return v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text.data()),
                                    v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

}  // namespace internal
}  // namespace engine

#endif  // ENGINE_EDITING_INTERNAL_SCRIPT_TEXT_H_
