/*
 * Turns an effect's local time into an eased time within one iteration. Each step's result feeds
 * the next: ComputePhase, ComputeActiveTime, ComputeScaledActiveTime, ComputeIterationTime,
 * ComputeCurrentIteration, then ComputeTransformedTime, with the caller carrying the durations,
 * the start offset and the phase between them. The steps keep no state of their own. An unresolved
 * local time gives phase none and a NaN active time, which the later steps pass on.
 */
#include "engine/animation/timing/animation_timing.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Timing functions are solved to 1/200 of a millisecond of the iteration (so finer for longer
// iterations), but never finer than the solver's default tolerance.
constexpr double kAccuracyPerSecond = 200.0 * 1000.0;

// An infinite or NaN iteration has a NaN remainder, which fails both comparisons, so the two
// alternating directions then run forwards. Iteration 3 has remainder 1: reversed for alternate,
// forwards for alternate-reverse.
bool IsReversed(PlaybackDirection direction, double current_iteration) {
  switch (direction) {
    case PlaybackDirection::kNormal:
      return false;
    case PlaybackDirection::kReverse:
      return true;
    case PlaybackDirection::kAlternate:
      return SafeRemainder(current_iteration, 2) >= 1;
    case PlaybackDirection::kAlternateReverse:
      return SafeRemainder(current_iteration, 2) < 1;
  }
  return false;
}

}  // namespace

const AnimationTiming& AnimationTiming::DefaultRecord() {
  // Allocated once and not deleted, so the reference stays valid through static destruction. A
  // default-constructed record has a null timing function; the linear one is filled in here.
  static const AnimationTiming* const record = [] {
    auto* timing = new AnimationTiming();
    timing->timing_function = TimingFunctionRef::Share(TimingFunction::SharedLinear());
    return timing;
  }();
  return *record;
}

bool AnimationTiming::Equals(const AnimationTiming& a, const AnimationTiming& b) {
  // NaN differs from itself, so two auto durations need their own test.
  bool durations_equal = a.iteration_duration == b.iteration_duration ||
                         (std::isnan(a.iteration_duration) && std::isnan(b.iteration_duration));
  if (a.start_delay != b.start_delay || a.end_delay != b.end_delay || a.fill_mode != b.fill_mode ||
      a.iteration_start != b.iteration_start || a.iteration_count != b.iteration_count ||
      !durations_equal || a.playback_rate != b.playback_rate || a.direction != b.direction) {
    return false;
  }
  const TimingFunction* fa = a.timing_function.get();
  const TimingFunction* fb = b.timing_function.get();
  if (fa == fb) return true;
  return fa != nullptr && fb != nullptr && fa->Equals(*fb);
}

FillMode AnimationTiming::ResolvedFillMode(bool is_keyframe_effect) const {
  if (fill_mode != FillMode::kAuto) return fill_mode;
  return is_keyframe_effect ? FillMode::kNone : FillMode::kBoth;
}

double ZeroSafeProduct(double a, double b) { return (a == 0 || b == 0) ? 0 : a * b; }

double SafeRemainder(double value, double divisor) {
  if (std::isfinite(value) && std::isinf(divisor) && divisor > 0) return value;
  return std::fmod(value, divisor);
}

double RepeatDuration(const AnimationTiming& timing, double iteration_duration) {
  return ZeroSafeProduct(iteration_duration, timing.iteration_count);
}

double ActiveDuration(const AnimationTiming& timing, double iteration_duration) {
  // Tested before the division, which would give NaN for a zero-length effect. Otherwise duration
  // 4, count 3 and rate -2 give 12 / 2 = 6 seconds.
  if (timing.playback_rate == 0) return std::numeric_limits<double>::infinity();
  return RepeatDuration(timing, iteration_duration) / std::fabs(timing.playback_rate);
}

double EndTime(const AnimationTiming& timing, double active_duration) {
  return timing.start_delay + active_duration + timing.end_delay;
}

// Both boundaries are capped at the end time, because a negative end delay can move the end ahead
// of the active interval or even ahead of the start. With start delay 1, active duration 2 and end
// delay -4 the end is -1: times below -1 are before, the rest after, and there is no active phase.
// A time exactly on the end boundary counts as after.
EffectPhase ComputePhase(const AnimationTiming& timing, double active_duration, double local_time) {
  if (std::isnan(local_time)) return EffectPhase::kNone;
  double end_time = EndTime(timing, active_duration);
  if (local_time < std::min(timing.start_delay, end_time)) return EffectPhase::kBefore;
  if (local_time >= std::min(timing.start_delay + active_duration, end_time)) {
    return EffectPhase::kAfter;
  }
  return EffectPhase::kActive;
}

// `fill` must already be resolved: kAuto matches no branch here and would act like none. Outside
// the active phase, a NaN result means the effect does not apply.
double ComputeActiveTime(const AnimationTiming& timing, double active_duration, FillMode fill,
                         double local_time, EffectPhase phase) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  switch (phase) {
    case EffectPhase::kBefore:
      return (fill == FillMode::kBackwards || fill == FillMode::kBoth) ? 0 : kNaN;
    case EffectPhase::kActive:
      return local_time - timing.start_delay;
    case EffectPhase::kAfter:
      if (fill == FillMode::kForwards || fill == FillMode::kBoth) {
        // A negative end delay freezes the effect where it was cut off: active duration 2 and end
        // delay -0.5 hold 1.5. The outer max stops a larger cut from giving a negative time.
        return std::max(0.0, std::min(active_duration, active_duration + timing.end_delay));
      }
      return kNaN;
    case EffectPhase::kNone:
      return kNaN;
  }
  return kNaN;
}

double ComputeScaledActiveTime(const AnimationTiming& timing, double active_duration,
                               double active_time, double start_offset) {
  if (std::isnan(active_time)) return active_time;
  // Comes before the infinity test because rate 0 has an infinite active duration; the effect
  // stays at its start offset even when the active time is infinite.
  if (timing.playback_rate == 0) return start_offset;
  if (std::isinf(active_time)) return std::numeric_limits<double>::infinity();
  // A negative rate measures back from the end, so both factors are negative or zero and the
  // product is not negative. With rate -2 and active duration 2, active time 0.5 becomes (0.5 - 2)
  // x -2 = 3.
  double directed = timing.playback_rate < 0 ? active_time - active_duration : active_time;
  return ZeroSafeProduct(directed, timing.playback_rate) + start_offset;
}

double ComputeIterationTime(const AnimationTiming& timing, double iteration_duration,
                            double repeated_duration, double scaled_active_time,
                            double start_offset, EffectPhase phase) {
  if (std::isnan(scaled_active_time)) return scaled_active_time;
  if (std::isinf(scaled_active_time)) return iteration_duration;
  // The phase is not consulted, since a negative rate reaches this point at active time 0, in the
  // active phase. With duration 2, count 1.5, start 0.5 and offset 1, scaled time 4 leaves 3, the
  // repeated duration, and 1.5 + 0.5 is whole, so the result is 2 where the remainder would be 0.
  if (scaled_active_time - start_offset == repeated_duration && timing.iteration_count != 0 &&
      SafeRemainder(timing.iteration_count + timing.iteration_start, 1) == 0) {
    return iteration_duration;  // the effect ends exactly on an iteration boundary
  }
  double remainder = SafeRemainder(scaled_active_time, iteration_duration);
  // An effect cut off on an inner boundary also rests at the end of an iteration instead of
  // jumping to the start of the next. Duration 2, count 3 and end delay -2 stop at 4, whose
  // remainder 0 becomes 2.
  if (remainder == 0 && phase == EffectPhase::kAfter && repeated_duration != 0 &&
      scaled_active_time != 0) {
    return iteration_duration;
  }
  return remainder;
}

double ComputeCurrentIteration(const AnimationTiming& timing, double iteration_duration,
                               double iteration_time, double scaled_active_time) {
  if (std::isnan(scaled_active_time)) return scaled_active_time;
  // Must precede the comparison below, which a zero-length effect would also pass.
  if (scaled_active_time == 0) return 0;
  if (iteration_time == iteration_duration) {
    // The end of the last iteration. The floor keeps the count whole when the iteration start
    // is fractional (start 0.5 and 2 iterations end in iteration 1, not 1.5).
    return std::floor(timing.iteration_start + timing.iteration_count) - 1;
  }
  return std::floor(scaled_active_time / iteration_duration);
}

// The result is a fraction of the iteration: 1 second gives 1 / 200000 = 0.000005.
double EasingAccuracyFor(double iteration_duration) {
  return std::max(runtime_base::EasingCurve::kDefaultEpsilon,
                  1.0 / (kAccuracyPerSecond * iteration_duration));
}

double ComputeTransformedTime(const AnimationTiming& timing, double current_iteration,
                              double iteration_duration, double iteration_time) {
  if (std::isnan(iteration_time)) return iteration_time;
  double directed = IsReversed(timing.direction, current_iteration)
                        ? iteration_duration - iteration_time
                        : iteration_time;
  if (std::isnan(directed)) return directed;
  // Dividing by an infinite duration would lose the position, so the time is returned without
  // easing.
  if (!std::isfinite(iteration_duration)) return directed;
  const TimingFunction* easing = timing.timing_function.get();
  if (easing == nullptr) easing = TimingFunction::SharedLinear();
  double accuracy = EasingAccuracyFor(iteration_duration);
  // For a zero duration the fraction is 0 / 0; the zero-safe product still gives 0.
  return ZeroSafeProduct(iteration_duration,
                         easing->Evaluate(directed / iteration_duration, accuracy));
}

}  // namespace engine
