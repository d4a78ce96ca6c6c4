/*
 * Works out where an effect stands for a given inherited time and caches the answer. RefreshTiming
 * derives phase, active time, iteration and progress in that order, and skips the work when
 * neither time nor timing changed and the owner is not suppressed. Readers use FreshTiming, which
 * first lets an outdated owner tick itself. The owner is reached through replaceable process-wide
 * hooks, so nothing here depends on its concrete class. Times are seconds with NaN as unresolved,
 * and GetComputedTiming converts to milliseconds.
 */
#include "engine/animation/effects/animation_effect.h"

#include <cmath>

#include "engine/animation/effects/effect_timing_accessor.h"
#include "engine/bindings/support/animation_timing_texts.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// With these answers an effect that has an owner is never ticked on demand and sends no timing
// updates to its delegate, since the owner seems neither started nor paused.
class InertEffectOwnerHooks final : public EffectOwnerHooks {
 public:
  bool IsOutdated(const WrappableObject&) override { return false; }
  void TickOnDemand(WrappableObject&) override {}
  bool HasStartTime(const WrappableObject&) override { return false; }
  bool IsPausedNotForTesting(const WrappableObject&) override { return false; }
  bool IsEffectSuppressed(const WrappableObject&) override { return false; }
};

InertEffectOwnerHooks& InertHooks() {
  // Allocated once and never deleted, so it stays usable while other static objects are destroyed.
  static InertEffectOwnerHooks* const hooks = new InertEffectOwnerHooks();
  return *hooks;
}

EffectOwnerHooks* g_effect_owner_hooks = nullptr;

}  // namespace

EffectOwnerHooks& CurrentEffectOwnerHooks() {
  return g_effect_owner_hooks != nullptr ? *g_effect_owner_hooks : InertHooks();
}

// The hooks are not owned and must outlive their use. The previous pointer is returned so a caller
// can restore it; null brings back the inert hooks.
EffectOwnerHooks* SetEffectOwnerHooks(EffectOwnerHooks* hooks) {
  EffectOwnerHooks* previous = g_effect_owner_hooks;
  g_effect_owner_hooks = hooks;
  return previous;
}

AnimationEffect::AnimationEffect(const AnimationTiming& timing, EffectEventDelegate* event_delegate)
    : timing_(timing), event_delegate_(event_delegate) {}

// Only flags the effect for the next refresh; UpdateTiming is the variant that also tells the
// owner and the subclass.
void AnimationEffect::SetTiming(const AnimationTiming& timing) {
  timing_ = timing;
  needs_update_ = true;
}

void AnimationEffect::UpdateTiming(const AnimationTiming& timing) {
  SetTiming(timing);
  if (owner_ != nullptr) CurrentEffectOwnerHooks().MarkOutdated(*owner_);
  OnTimingChanged();
}

double AnimationEffect::ResolvedIterationDuration() const {
  // NaN stands for a duration that was not given, so the effect's intrinsic one applies.
  if (std::isnan(timing_.iteration_duration)) return IntrinsicIterationDuration();
  return timing_.iteration_duration;
}

double AnimationEffect::RepeatDuration() const {
  return engine::RepeatDuration(timing_, ResolvedIterationDuration());
}

double AnimationEffect::ActiveDuration() const {
  return engine::ActiveDuration(timing_, ResolvedIterationDuration());
}

double AnimationEffect::EndTime() const { return engine::EndTime(timing_, ActiveDuration()); }

// With a start delay of 1 and an active duration of 4, going forwards gives 0.75 at time 0.25, 0
// at time 3 and infinity from time 5 on. In reverse, time 7 gives 2, time 3 gives 0 and time 1
// gives infinity.
double AnimationEffect::TimeToEffectChange(bool forwards, double local_time, double) const {
  if (std::isnan(local_time)) return kInfinity;
  double start = timing_.start_delay;
  double end = start + ActiveDuration();
  if (forwards) {
    if (local_time < start) return start - local_time;
    return local_time < end ? 0 : kInfinity;
  }
  if (local_time > end) return local_time - end;
  return local_time > start ? 0 : kInfinity;
}

void AnimationEffect::RefreshTiming(double inherited_time, TimingRefreshReason reason) const {
  EffectOwnerHooks& hooks = CurrentEffectOwnerHooks();
  const double t = inherited_time;
  // Two NaN times count as unchanged; a plain comparison would recompute an unresolved effect on
  // every refresh.
  bool time_changed = t != last_update_time_ && !(std::isnan(t) && std::isnan(last_update_time_));
  bool needs_update =
      needs_update_ || time_changed || (owner_ != nullptr && hooks.IsEffectSuppressed(*owner_));
  last_update_time_ = t;
  // Cleared before the delegate and subclass calls below, so a SetTiming made from within them
  // raises the flag again and is not lost.
  needs_update_ = false;
  double time_to_next_iteration = kInfinity;

  if (needs_update) {
    const AnimationTiming& timing = timing_;
    const double active_duration = ActiveDuration();
    const FillMode fill = ResolvedFillMode();
    const EffectPhase phase = ComputePhase(timing, active_duration, t);
    const double active_time = ComputeActiveTime(timing, active_duration, fill, t, phase);
    const double duration = ResolvedIterationDuration();
    double current_iteration;
    double progress;
    if (duration != 0) {
      double start_offset = ZeroSafeProduct(timing.iteration_start, duration);
      double scaled = ComputeScaledActiveTime(timing, active_duration, active_time, start_offset);
      double iteration_time =
          ComputeIterationTime(timing, duration, RepeatDuration(), scaled, start_offset, phase);
      current_iteration = ComputeCurrentIteration(timing, duration, iteration_time, scaled);
      double transformed =
          ComputeTransformedTime(timing, current_iteration, duration, iteration_time);
      // An infinite iteration never advances, so progress stays at the fractional part of the
      // iteration start: 2.25 gives 0.25.
      progress =
          std::isinf(duration) ? SafeRemainder(timing.iteration_start, 1) : transformed / duration;
      if (!std::isnan(iteration_time)) {
        // With a duration of 2, an iteration time of 0.5 and a rate of 2, the boundary is 1.5 / 2
        // = 0.75 seconds away. If less active time than that remains, the boundary is never
        // reached and infinity is stored.
        time_to_next_iteration = (duration - iteration_time) / std::fabs(timing.playback_rate);
        if (time_to_next_iteration > active_duration - active_time) {
          time_to_next_iteration = kInfinity;
        }
      }
    } else {
      // A zero-length iteration is timed as if it lasted one second, so its iteration and
      // progress still come out of the same steps.
      const double local_active_duration =
          timing.playback_rate == 0 ? kInfinity
                                    : timing.iteration_count / std::fabs(timing.playback_rate);
      // A zero-length effect has no time inside its active interval, so the time is either still
      // before the start or exactly at the end. With a delay of 1, 3 iterations and rate 2, the
      // end is 1 + 1.5 = 2.5.
      const double local_time =
          t < timing.start_delay ? t : timing.start_delay + local_active_duration;
      const EffectPhase local_phase = ComputePhase(timing, local_active_duration, local_time);
      const double local_active_time =
          ComputeActiveTime(timing, local_active_duration, fill, local_time, local_phase);
      double scaled = ComputeScaledActiveTime(timing, local_active_duration, local_active_time,
                                              timing.iteration_start);
      double iteration_time = ComputeIterationTime(timing, 1, timing.iteration_count, scaled,
                                                   timing.iteration_start, phase);
      current_iteration = ComputeCurrentIteration(timing, 1, iteration_time, scaled);
      progress = ComputeTransformedTime(timing, current_iteration, 1, iteration_time);
    }
    calculated_.current_iteration = current_iteration;
    calculated_.progress = progress;
    calculated_.phase = phase;
    // Judged from the active time of the real duration, so the one-second substitute used for
    // zero-length iterations cannot put an effect in effect.
    calculated_.is_in_effect = !std::isnan(active_time);
    calculated_.is_in_play = phase == EffectPhase::kActive;
    calculated_.is_current = phase == EffectPhase::kBefore || calculated_.is_in_play;
    calculated_.local_time = t;
  }

  // Runs after the cache is filled, so the delegate sees the new phase and iteration, and also
  // when nothing was recomputed. An owned effect reports only once its owner has a start time or
  // is paused.
  if (reason == TimingRefreshReason::kAnimationFrame && event_delegate_ != nullptr &&
      (owner_ == nullptr || hooks.HasStartTime(*owner_) || hooks.IsPausedNotForTesting(*owner_))) {
    event_delegate_->OnTimingUpdate(const_cast<AnimationEffect&>(*this));
  }

  // Tests the local value taken at the top, because the member flag has been cleared since.
  if (needs_update) {
    UpdateChildrenAndEffects();
    calculated_.time_to_forwards_effect_change =
        TimeToEffectChange(true, t, time_to_next_iteration);
    calculated_.time_to_reverse_effect_change =
        TimeToEffectChange(false, t, time_to_next_iteration);
  }
}

// The reference is to the cache itself, so a later refresh changes what the caller sees.
const CachedEffectTiming& AnimationEffect::FreshTiming() const {
  EffectOwnerHooks& hooks = CurrentEffectOwnerHooks();
  if (owner_ != nullptr && hooks.IsOutdated(*owner_)) hooks.TickOnDemand(*owner_);
  return calculated_;
}

void AnimationEffect::GetComputedTiming(ComputedEffectTiming* out) const {
  const CachedEffectTiming& calculated = FreshTiming();
  out->delay = timing_.start_delay * 1000;
  out->direction = RefStringToUtf8(DirectionKeyword(static_cast<int32_t>(timing_.direction)));
  out->duration = ResolvedIterationDuration() * 1000;
  const TimingFunction* easing = timing_.timing_function.get();
  // A missing easing means linear and is reported as such.
  out->easing = (easing != nullptr ? easing : TimingFunction::SharedLinear())->ToText();
  out->end_delay = timing_.end_delay * 1000;
  out->fill = RefStringToUtf8(FillModeKeyword(static_cast<int32_t>(ResolvedFillMode())));
  out->iteration_start = timing_.iteration_start;
  out->iterations = timing_.iteration_count;
  out->active_duration = ActiveDuration() * 1000;
  out->end_time = EndTime() * 1000;
  // Emptied first because the caller may reuse the object; outside the effect's active or filled
  // time these three stay without a value.
  out->current_iteration.reset();
  out->local_time.reset();
  out->progress.reset();
  if (calculated.is_in_effect) {
    out->current_iteration = calculated.current_iteration;
    out->local_time = calculated.local_time * 1000;
    out->progress = calculated.progress;
  }
}

EffectTimingAccessor* AnimationEffect::CreateTimingObject() {
  return MakeGarbageCollected<EffectTimingAccessor>(this);
}

void AnimationEffect::Trace(GcTracer* tracer) const {
  tracer->TraceMember(owner_);
  tracer->TraceMember(event_delegate_);
}

}  // namespace engine
