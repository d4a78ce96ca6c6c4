// AnimationTiming: the timing record every animation effect carries, and the steps of the effect
// timing model that turn an effect's local time into a phase, an active time, an iteration and a
// progress.
//
//   AnimationTiming timing = AnimationTiming::DefaultRecord();
//   timing.iteration_duration = 2.0;
//   timing.fill_mode = FillMode::kForwards;
//   EffectPhase phase = ComputePhase(timing, active_duration, local_time);
//   double active = ComputeActiveTime(timing, active_duration, FillMode::kForwards, local_time,
//                                     phase);
//
// Times are seconds. NaN is an unresolved time throughout. Products that may meet an infinity
// use ZeroSafeProduct, so 0 x infinity is 0 (a zero-length effect repeated for ever lasts 0 s).
// Plain values; the record holds one reference on its timing function.

#ifndef ENGINE_ANIMATION_TIMING_ANIMATION_TIMING_H_
#define ENGINE_ANIMATION_TIMING_ANIMATION_TIMING_H_

#include <stdint.h>

#include <limits>

#include "engine/animation/timing/timing_function.h"

namespace engine {

class BindingErrorState;
class Document;
class RefString;

enum class FillMode : int32_t { kNone = 0, kForwards = 1, kBackwards = 2, kBoth = 3, kAuto = 4 };
enum class PlaybackDirection : int32_t {
  kNormal = 0,
  kReverse = 1,
  kAlternate = 2,
  kAlternateReverse = 3,
};
enum class EffectPhase : int32_t { kBefore = 0, kActive = 1, kAfter = 2, kNone = 3 };
// Why an effect's timing is refreshed: a script read or write, or an animation frame.
enum class TimingRefreshReason : int32_t { kOnDemand = 0, kAnimationFrame = 1 };

struct AnimationTiming {
  double start_delay = 0;
  double end_delay = 0;
  FillMode fill_mode = FillMode::kAuto;
  double iteration_start = 0;
  double iteration_count = 1;
  // NaN: auto (the effect's intrinsic duration).
  double iteration_duration = std::numeric_limits<double>::quiet_NaN();
  double playback_rate = 1;
  PlaybackDirection direction = PlaybackDirection::kNormal;
  // Null reads as linear.
  TimingFunctionRef timing_function;

  // The process-wide defaults: no delays, fill auto, one iteration of auto duration at rate 1,
  // normal direction, linear easing.
  static const AnimationTiming& DefaultRecord();

  // Equal fields (durations both NaN count as equal) and the same or equal timing functions.
  static bool Equals(const AnimationTiming& a, const AnimationTiming& b);

  // Fill auto resolves to none for keyframe effects and to both for any other effect.
  FillMode ResolvedFillMode(bool is_keyframe_effect) const;

  // Setters of single members from script values (times in milliseconds), defined with the
  // timing input conversion (timing_input.cc). The keyword setters take "none", "forwards",
  // "backwards", "both" and "reverse", "alternate", "alternate-reverse"; any other text gives the
  // default record's fill mode or direction.
  static void SetFillFromKeyword(AnimationTiming& record, const RefString& text);
  static void SetDirectionFromKeyword(AnimationTiming& record, const RefString& text);
  // NaN or a negative count is a type error and leaves the record alone; +infinity is allowed.
  [[nodiscard]] static bool SetIterationCount(AnimationTiming& record, double value,
                                              BindingErrorState* errors);
  // A number of milliseconds (NaN or negative: a type error) or the text "auto" (the default
  // record's auto duration); any other text is the same type error.
  [[nodiscard]] static bool SetDuration(AnimationTiming& record, double milliseconds,
                                        BindingErrorState* errors);
  [[nodiscard]] static bool SetDuration(AnimationTiming& record, const RefString& text,
                                        BindingErrorState* errors);
  // A value that is not finite stores the default rate (1).
  static void SetPlaybackRate(AnimationTiming& record, double value);
  // Parses `text` as an easing in the context of `document` (may be null); false (the error
  // reported, the timing function kept) when it names no single timing function.
  [[nodiscard]] static bool SetEasing(AnimationTiming& record, const RefString& text,
                                      Document* document, BindingErrorState* errors);
};

// The accuracy an easing is solved to within an iteration of `iteration_duration` seconds: finer
// for longer iterations, never below the curve solver's own tolerance.
double EasingAccuracyFor(double iteration_duration);

// 0 whenever either factor is 0, so that 0 x infinity is 0 and not NaN.
double ZeroSafeProduct(double a, double b);
// The floating-point remainder with the sign of the dividend; a finite value modulo +infinity is
// the value itself.
double SafeRemainder(double value, double divisor);

// The repeated duration: duration x count, exactly 0 when either is 0.
double RepeatDuration(const AnimationTiming& timing, double iteration_duration);
// The active duration: the repeated duration over |rate|, +infinity at rate 0.
double ActiveDuration(const AnimationTiming& timing, double iteration_duration);
double EndTime(const AnimationTiming& timing, double active_duration);

EffectPhase ComputePhase(const AnimationTiming& timing, double active_duration, double local_time);
double ComputeActiveTime(const AnimationTiming& timing, double active_duration, FillMode fill,
                         double local_time, EffectPhase phase);
double ComputeScaledActiveTime(const AnimationTiming& timing, double active_duration,
                               double active_time, double start_offset);
double ComputeIterationTime(const AnimationTiming& timing, double iteration_duration,
                            double repeated_duration, double scaled_active_time,
                            double start_offset, EffectPhase phase);
double ComputeCurrentIteration(const AnimationTiming& timing, double iteration_duration,
                               double iteration_time, double scaled_active_time);
double ComputeTransformedTime(const AnimationTiming& timing, double current_iteration,
                              double iteration_duration, double iteration_time);

}  // namespace engine

#endif  // ENGINE_ANIMATION_TIMING_ANIMATION_TIMING_H_
