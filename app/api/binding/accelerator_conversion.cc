/*
 * Chains two conversions, script value to UTF-8 text and text to accelerator; the second runs only
 * if the first succeeds.
 */
#include "app/api/binding/accelerator_conversion.h"

#include <string>

#include "app/api/binding/script_value_conversion.h"

namespace app {

bool ScriptValueToAccelerator(v8::Local<v8::Value> value, runtime_base::KeyboardAccelerator* out) {
  std::string text;
  return ScriptValueToUtf8String(value, &text) && runtime_base::ParseAccelerator(text, out);
}

}  // namespace app
