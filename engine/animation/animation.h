// Animation: plays one effect on one timeline. It owns the playback rate, the start time and the
// hold time, derives its current time from them and the timeline's time, and runs the play,
// pause, finish, cancel and reverse procedures together with seeking and rate changes.
//
//   Animation* animation = Animation::CreateOnTimeline(effect, timeline);
//   BindingErrorState errors;
//   animation->Play(&errors);          // pending until its start time is resolved
//   animation->SetStartTime(0);        // running from the timeline's zero
//   animation->Pause(&errors);
//
// Times are seconds inside, milliseconds at the script-facing operations (CurrentTime,
// SetCurrentTime, StartTime, SetStartTime). Every state-changing operation runs inside a
// PlayStateScope, which brings the finished state up to date when it opens and stores the derived
// play state when it closes. Collected object of the main thread.

#ifndef ENGINE_ANIMATION_ANIMATION_H_
#define ENGINE_ANIMATION_ANIMATION_H_

#include <stdint.h>

#include <limits>

#include "engine/animation/effects/animation_effect.h"
#include "engine/animation/timelines/animation_timeline.h"
#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class BindingErrorState;

enum class AnimationPlayState : int32_t {
  kUnset = 0,  // only inside a scope
  kIdle = 1,
  kPending = 2,
  kRunning = 3,
  kPaused = 4,
  kFinished = 5,
};

class Animation : public WrappableObject {
 public:
  // Null without a timeline; otherwise a new animation registered with the timeline.
  static Animation* CreateOnTimeline(AnimationEffect* effect, AnimationTimeline* timeline);

  Animation(AnimationTimeline* timeline, AnimationEffect* effect);
  ~Animation() override = default;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }

  void Play(BindingErrorState* errors);
  void Pause(BindingErrorState* errors);
  void Resume();
  void Finish(BindingErrorState* errors);
  void Cancel();
  void Reverse(BindingErrorState* errors);
  void SetPlaybackRate(double rate);
  void SetEffect(AnimationEffect* effect);

  // Milliseconds; NaN (null to script) while idle, or neither held nor started.
  double CurrentTime();
  void SetCurrentTime(double milliseconds);
  // Milliseconds; NaN when unresolved. Reads the field only.
  double StartTime() const { return start_time_ * 1000; }
  void SetStartTime(double milliseconds);

  // Registers the animation with its timeline for a timing update, once until it is serviced.
  void MarkStale();
  // Starts a pending animation at timeline time `time` (seconds), keeping its current time;
  // nothing unless it is actively playing. The caller's scope stores the play state.
  void AdoptStartTime(double time);

  AnimationPlayState play_state() const { return play_state_; }
  double playback_rate() const { return playback_rate_; }
  double start_time_seconds() const { return start_time_; }
  double hold_time() const { return hold_time_; }
  uint32_t sequence_number() const { return sequence_number_; }
  AnimationEffect* effect() const { return effect_; }
  AnimationTimeline* timeline() const { return timeline_; }
  bool paused() const { return paused_; }
  bool held() const { return held_; }
  bool outdated() const { return outdated_; }
  bool finished_flag() const { return finished_; }
  bool current_time_pending() const { return current_time_pending_; }
  bool effect_suppressed() const { return effect_suppressed_; }
  bool paused_for_testing() const { return paused_for_testing_; }
  // The timeline serviced the animation.
  void ClearOutdated() { outdated_ = false; }

  // Derived values (seconds).
  double TargetEffectEnd() const;
  bool IsAtBoundary(double time) const;
  bool IsAtBoundary() const { return IsAtBoundary(CurrentTimeInternal()); }
  double TimeFromStart() const;
  double StartTimeFor(double time) const;
  bool StartTimeResolved() const { return !std::isnan(start_time_); }
  bool IsActivelyPlaying() const;
  AnimationPlayState DerivePlayState() const;

  void Trace(GcTracer* tracer) const override;

 private:
  friend class PlayStateScope;

  double CurrentTimeInternal() const { return held_ ? hold_time_ : TimeFromStart(); }
  // Paused in the standard's sense: paused, and not merely for testing.
  bool IsPausedProperly() const { return paused_ && !paused_for_testing_; }
  void SeekTo(double time, TimingRefreshReason reason);
  void ApplyStartTime(double start_time);
  void UpdateFinishedState(TimingRefreshReason reason);
  void ChangeRate(double rate);
  void RequestTimelineFrame();
  // Hands the effect to this animation, taking it from another animation first.
  void AdoptEffect(AnimationEffect* effect);

  AnimationPlayState play_state_ = AnimationPlayState::kIdle;
  double playback_rate_ = 1;
  double start_time_ = std::numeric_limits<double>::quiet_NaN();
  double hold_time_ = 0;
  uint32_t sequence_number_;
  AnimationEffect* effect_ = nullptr;
  AnimationTimeline* timeline_;
  bool paused_ = false;
  bool held_ = false;
  bool paused_for_testing_ = false;
  bool outdated_ = false;
  bool finished_ = true;
  bool current_time_pending_ = false;
  bool state_being_updated_ = false;
  bool effect_suppressed_ = false;
};

// Brackets a state change: opening brings the finished state up to date, closing stores the
// derived play state and marks the animation stale when it entered or left idle.
class PlayStateScope {
 public:
  PlayStateScope(Animation* animation, TimingRefreshReason reason);
  ~PlayStateScope();
  PlayStateScope(const PlayStateScope&) = delete;
  PlayStateScope& operator=(const PlayStateScope&) = delete;

 private:
  Animation* animation_;
  AnimationPlayState old_state_;
  bool was_updating_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_ANIMATION_H_
