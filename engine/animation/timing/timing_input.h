// EffectTiming and ConvertTimingInput: the timing dictionary scripts give element.animate() and
// the keyframe effect constructor, and its conversion into an AnimationTiming record (times from
// milliseconds to seconds, keywords to codes, the easing text parsed).
//
//   EffectTiming input;                      // the binding has applied the dictionary defaults
//   input.duration = EffectTimingDuration(1500.0);
//   AnimationTiming timing = AnimationTiming::DefaultRecord();
//   if (!ConvertTimingInput(input, &timing, &document, &errors)) return;  // errors says why
//
// A conversion stops at the first bad member; the members already written stay written and the
// caller discards the record. Main thread (easing texts go through the style parser).

#ifndef ENGINE_ANIMATION_TIMING_TIMING_INPUT_H_
#define ENGINE_ANIMATION_TIMING_TIMING_INPUT_H_

#include <v8.h>

#include <variant>

#include "engine/animation/timing/animation_timing.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Document;

// A duration as scripts give it: a number of milliseconds or a text (only "auto" is accepted).
using EffectTimingDuration = std::variant<double, RefString>;

// The members of the script timing dictionary, defaults applied.
struct EffectTiming {
  EffectTiming();

  double delay = 0;
  RefString direction;            // "normal"
  EffectTimingDuration duration;  // "auto"
  RefString easing;               // "linear"
  double end_delay = 0;
  RefString fill;  // "auto"
  double iteration_start = 0;
  double iterations = 1;
};

// Reads the timing dictionary `value` of a script call (undefined and null give the defaults):
// the members in dictionary order, numbers unrestricted, "duration" a number or a text, "fill"
// and "direction" only keywords of their enumerations. False with the error in `errors` when the
// value is no object or a member cannot be read or converted.
[[nodiscard]] bool ReadEffectTiming(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                    BindingErrorState* errors, EffectTiming* out);

// Fills `record` from `input`; false with a type error in `errors` at the first bad member.
// `document` (may be null) is the context of the easing text.
[[nodiscard]] bool ConvertTimingInput(const EffectTiming& input, AnimationTiming* record,
                                      Document* document, BindingErrorState* errors);

// Sets the duration from either form of EffectTimingDuration.
[[nodiscard]] bool SetDurationFromInput(AnimationTiming& record,
                                        const EffectTimingDuration& duration,
                                        BindingErrorState* errors);

}  // namespace engine

#endif  // ENGINE_ANIMATION_TIMING_TIMING_INPUT_H_
