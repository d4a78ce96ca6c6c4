// ConvertTimingFunction: the timing function a style value names (a timing keyword, an explicit
// cubic-bezier value, a steps value or the initial keyword).
//
//   TimingFunctionRef easing = ConvertTimingFunction(value, /*allow_middle_position=*/false);
//
// Keywords give the shared functions; explicit values always make new ones. The middle step
// position is honoured only when the caller allows it; otherwise such a value (and the
// step-middle keyword) falls back to the ease preset, as does any value that names no timing
// function.

#ifndef ENGINE_ANIMATION_TIMING_TIMING_FUNCTION_CONVERSION_H_
#define ENGINE_ANIMATION_TIMING_TIMING_FUNCTION_CONVERSION_H_

#include "engine/animation/timing/timing_function.h"

namespace engine {

class StyleValue;

// The result carries one reference for the caller.
TimingFunctionRef ConvertTimingFunction(const StyleValue& value, bool allow_middle_position);

}  // namespace engine

#endif  // ENGINE_ANIMATION_TIMING_TIMING_FUNCTION_CONVERSION_H_
