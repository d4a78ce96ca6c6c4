// Function names of value grammars that are not value keywords (filter functions, gradients and
// the other image functions). They get ids above the keyword range so that a FunctionStyleValue
// can carry either kind of id and print its name back.
//
//   int32_t id = StyleFunctionIdFromName(token_text, length);   // kFunctionBlur for "BLUR"
//   StyleNameText name = StyleFunctionNameText(id);              // "blur"
//
// Constant data; any thread.

#ifndef ENGINE_CSS_PROPERTIES_STYLE_FUNCTION_NAMES_H_
#define ENGINE_CSS_PROPERTIES_STYLE_FUNCTION_NAMES_H_

#include <stdint.h>

#include "engine/css/properties/style_tables.h"

namespace engine {

enum StyleFunctionId : int32_t {
  kFirstExtraFunction = 2001,
  kFunctionGrayscale = kFirstExtraFunction,
  kFunctionSepia,
  kFunctionSaturate,
  kFunctionHueRotate,
  kFunctionInvert,
  kFunctionOpacity,
  kFunctionBrightness,
  kFunctionContrast,
  kFunctionBlur,
  kFunctionDropShadow,
  kFunctionRadialGradient,
  kFunctionConicGradient,
  kFunctionRepeatingLinearGradient,
  kFunctionRepeatingRadialGradient,
  kFunctionRepeatingConicGradient,
  kFunctionWebkitLinearGradient,
  kFunctionWebkitRadialGradient,
  kFunctionWebkitRepeatingLinearGradient,
  kFunctionWebkitRepeatingRadialGradient,
  kFunctionWebkitGradient,
  kFunctionWebkitCrossFade,
  kFunctionLocal,
  kLastExtraFunction = kFunctionLocal,
};

// The id of a function name (ASCII case ignored): an extra function id, else a value keyword's
// id, else 0.
int32_t StyleFunctionIdFromName(const char16_t* characters, uint32_t length);
int32_t StyleFunctionIdFromName(const char* characters, uint32_t length);
// The name of a keyword id or an extra function id (empty for other ids): lower case, except
// the axis letters of the transform functions (translateX).
StyleNameText StyleFunctionNameText(int32_t id);

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_STYLE_FUNCTION_NAMES_H_
