// ParseEasingText: the timing function an easing text from script names ("ease-in",
// "cubic-bezier(0.1, 0.7, 1, 0.1)", "steps(4, jump-both)"), parsed as one item of the
// transition timing-function list. The middle step position is honoured here.
//
//   TimingFunctionRef easing = ParseEasingText(text, &document, &errors);   // null: refused
//
// An empty text, a text that names no timing function and a list of several are type errors
// reported to the caller's error state. Main thread.

#ifndef ENGINE_ANIMATION_TIMING_EASING_TEXT_H_
#define ENGINE_ANIMATION_TIMING_EASING_TEXT_H_

#include "engine/animation/timing/timing_function.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Document;

// Features counted for refused easing texts that look like an older easing syntax.
inline constexpr uint16_t kRefusedStepsStartEasingFeature = 1295;
inline constexpr uint16_t kRefusedOtherOldEasingFeature = 1296;

// A new reference, or null (the error reported). `document` may be null.
TimingFunctionRef ParseEasingText(const RefString& text, Document* document,
                                  BindingErrorState* errors);

}  // namespace engine

#endif  // ENGINE_ANIMATION_TIMING_EASING_TEXT_H_
