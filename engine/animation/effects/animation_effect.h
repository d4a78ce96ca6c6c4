// AnimationEffect: the base of animation effects. It keeps a timing record and caches what the
// timing model makes of its animation's current time (its inherited time): the phase, the current
// iteration, the progress and the is-current, in-effect and in-play flags.
//
//   effect->RefreshTiming(animation_time, TimingRefreshReason::kAnimationFrame);
//   const CachedEffectTiming& timing = effect->FreshTiming();
//   if (timing.is_in_effect) ... timing.progress ...
//
// The effect's owner is the animation that plays it (null while detached). The animation layer
// sits above this one, so the effect asks about its owner through EffectOwnerHooks, which that
// layer installs; without them an owner is never outdated, never started, never paused and never
// suppresses. Concrete effects (keyframe effects) derive from this class. Collected objects of the
// main thread.

#ifndef ENGINE_ANIMATION_EFFECTS_ANIMATION_EFFECT_H_
#define ENGINE_ANIMATION_EFFECTS_ANIMATION_EFFECT_H_

#include <stdint.h>

#include <limits>
#include <optional>
#include <string>

#include "engine/animation/timing/animation_timing.h"
#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class AnimationEffect;
class EffectTimingAccessor;
class Element;
class KeyframeModel;

// What an effect asks of the animation that owns it.
class EffectOwnerHooks {
 public:
  virtual ~EffectOwnerHooks() = default;
  // The owner's timing is stale: reading the effect's timing brings the owner up to date first.
  virtual bool IsOutdated(const WrappableObject& owner) = 0;
  // Brings the owner up to date with an on-demand tick.
  virtual void TickOnDemand(WrappableObject& owner) = 0;
  virtual bool HasStartTime(const WrappableObject& owner) = 0;
  // Paused, and not merely paused for testing.
  virtual bool IsPausedNotForTesting(const WrappableObject& owner) = 0;
  // Effect updates are forced while the owner suppresses its effect.
  virtual bool IsEffectSuppressed(const WrappableObject& owner) = 0;
  // The effect's timing changed: the owner's timing is stale until its next update.
  virtual void MarkOutdated(WrappableObject&) {}
};

// The installed hooks (never null: inert ones until the animation layer installs its own).
EffectOwnerHooks& CurrentEffectOwnerHooks();
// Installs `hooks` (null: the inert ones again); returns the previous hooks.
EffectOwnerHooks* SetEffectOwnerHooks(EffectOwnerHooks* hooks);

// Told of every animation-frame update of an effect (style-driven animations use it for events).
// A collected object: the effect traces it.
class EffectEventDelegate {
 public:
  virtual ~EffectEventDelegate() = default;
  // Whether the delegate reports iteration changes (the effect's time to change then stops at
  // each iteration boundary, so a frame update reaches the delegate there).
  virtual bool WantsIterationUpdates() const { return false; }
  virtual void OnTimingUpdate(AnimationEffect& effect) = 0;
  virtual void Trace(GcTracer*) const {}
};

struct CachedEffectTiming {
  EffectPhase phase = EffectPhase::kBefore;
  double current_iteration = 0;
  double progress = 0;
  bool is_current = false;
  bool is_in_effect = false;
  bool is_in_play = false;
  double local_time = 0;
  double time_to_forwards_effect_change = 0;
  double time_to_reverse_effect_change = 0;
};

// The script dictionary of an effect's computed timing; times in milliseconds. The last three
// members are absent while the effect is not in effect.
struct ComputedEffectTiming {
  double delay = 0;
  std::string direction;
  double duration = 0;
  std::string easing;
  double end_delay = 0;
  std::string fill;
  double iteration_start = 0;
  double iterations = 0;
  double active_duration = 0;
  std::optional<double> current_iteration;
  double end_time = 0;
  std::optional<double> local_time;
  std::optional<double> progress;
};

class AnimationEffect : public WrappableObject {
 public:
  AnimationEffect(const AnimationTiming& timing, EffectEventDelegate* event_delegate);
  ~AnimationEffect() override = default;

  // Overridden by keyframe effects.
  virtual bool IsKeyframeEffect() const { return false; }
  // A keyframe effect's target element and keyframe model (null for other effects).
  virtual Element* EffectTarget() const { return nullptr; }
  virtual KeyframeModel* EffectKeyframeModel() const { return nullptr; }
  // Attach sets the owner, detach clears it (the animation detaches a previous owner first).
  virtual void Attach(WrappableObject* animation) { owner_ = animation; }
  virtual void Detach() { owner_ = nullptr; }
  // Runs after every timing update that changed something.
  virtual void UpdateChildrenAndEffects() const {}
  // The duration used when the timing's duration is auto.
  virtual double IntrinsicIterationDuration() const { return 0; }
  // Told after a script or inspection setter changed the timing record (the record is already
  // written and the owner marked outdated).
  virtual void OnTimingChanged() {}
  // Seconds until the effect's output can next change, going forwards or backwards from
  // `local_time`: 0 inside the active interval (the output changes continuously), the distance to
  // the interval when it lies ahead, +infinity when it lies behind.
  virtual double TimeToEffectChange(bool forwards, double local_time,
                                    double time_to_next_iteration) const;

  // The compositor side of a keyframe effect; every other effect runs on the main thread only.
  // Whether the effect may run on the compositor at `playback_rate`.
  virtual bool CompositorEligible(double playback_rate) {
    (void)playback_rate;
    return false;
  }
  // Hands the effect to the owner's compositor animation; true when it now runs there.
  virtual bool LaunchOnCompositor(uint32_t group, double start_time, double time_offset,
                                  double playback_rate) {
    (void)group, (void)start_time, (void)time_offset, (void)playback_rate;
    return false;
  }
  // Takes the effect's keyframe models off the compositor; true when any were there.
  virtual bool WithdrawFromCompositor() { return false; }
  // Whether keyframe models of the effect were handed to the compositor.
  virtual bool HasCompositorIds() const { return false; }

  // Updates the cache for `inherited_time` (seconds, NaN unresolved).
  void RefreshTiming(double inherited_time, TimingRefreshReason reason) const;
  // The cache, after bringing an outdated owner up to date.
  const CachedEffectTiming& FreshTiming() const;
  void GetComputedTiming(ComputedEffectTiming* out) const;
  // A new script object reading this effect's timing (keyframe effects override it with their
  // writable one).
  virtual EffectTimingAccessor* CreateTimingObject();

  const AnimationTiming& timing() const { return timing_; }
  // Replaces the timing record and forces the next refresh to recompute.
  void SetTiming(const AnimationTiming& timing);
  // SetTiming, then the owner is marked outdated and OnTimingChanged runs: what a change of the
  // timing from outside the effect does.
  void UpdateTiming(const AnimationTiming& timing);
  WrappableObject* owner() const { return owner_; }
  EffectEventDelegate* event_delegate() const { return event_delegate_; }

  // The timing's duration, or the intrinsic one when it is auto.
  double ResolvedIterationDuration() const;
  double RepeatDuration() const;
  double ActiveDuration() const;
  double EndTime() const;
  FillMode ResolvedFillMode() const { return timing_.ResolvedFillMode(IsKeyframeEffect()); }

  void Trace(GcTracer* tracer) const override;

 protected:
  // The next refresh recomputes whatever the inherited time.
  void MarkNeedsUpdate() const { needs_update_ = true; }
  const CachedEffectTiming& cached_timing() const { return calculated_; }

 private:
  WrappableObject* owner_ = nullptr;
  AnimationTiming timing_;
  EffectEventDelegate* event_delegate_;
  mutable CachedEffectTiming calculated_;
  mutable bool needs_update_ = true;
  mutable double last_update_time_ = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_EFFECTS_ANIMATION_EFFECT_H_
