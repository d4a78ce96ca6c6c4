// The timing of the i-th declared animation or transition from the computed timing lists of a
// style (runtime_base::TimingLists): each list repeats when it is shorter than the declarations.
//
//   AnimationTiming timing;
//   TimingForListIndex(style.extra().animations->delays ..., &timing, 4);
//
// With delays {1}, durations {1, 2, 3} index 4 takes the only delay and the second duration.
// Main thread only (timing functions are counted without locks).

#ifndef ENGINE_ANIMATION_TIMING_STYLE_TIMING_LISTS_H_
#define ENGINE_ANIMATION_TIMING_STYLE_TIMING_LISTS_H_

#include <stddef.h>

#include "engine/animation/timing/animation_timing.h"
#include "engine/animation/timing/timing_function.h"
#include "runtime_base/style/style_animation_data.h"

namespace engine {

// The timing function a computed easing stands for: the shared linear function, a shared cubic
// preset, a new curve of the given points, or a new step function.
TimingFunctionRef TimingFunctionFromStyle(const runtime_base::StyleTimingFunction& function);

// Resets `timing` to the style-driven defaults (no delays, fill auto, one iteration of unresolved
// duration at rate 1, normal direction, the ease curve), then takes the start delay, the duration
// and the timing function of list entry `index` modulo each list's length. An empty list leaves
// its default.
void TimingForListIndex(const runtime_base::TimingLists& lists, AnimationTiming* timing,
                        size_t index);

}  // namespace engine

#endif  // ENGINE_ANIMATION_TIMING_STYLE_TIMING_LISTS_H_
