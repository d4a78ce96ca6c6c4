/*
 * Keeps the timing of one animation against its timeline and derives its play state from a start
 * time, a hold time, a rate and a few flags. Operations that change playback open a
 * PlayStateScope, which first brings the finished state up to date and, on leaving, derives the
 * new state and settles the promises. Tick hands the current time to the effect and queues finish
 * and cancel events. For the compositor, RequestCompositorSync queues the animation with the
 * timeline, PrepareCommit starts or cancels the copy, and AfterCommit and OnCompositorStarted
 * bring the times back in line. Times are kept in seconds and cross to script in milliseconds.
 */
#include "engine/animation/animation.h"

#include <algorithm>
#include <cmath>

#include "base/callback/bind.h"
#include "base/tasks/task_runner.h"
#include "engine/animation/animation_playback_event.h"
#include "engine/animation/animation_promise_slot.h"
#include "engine/animation/compositor/compositor_animation_link.h"
#include "engine/animation/compositor/compositor_eligibility.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Stands for an unresolved time: an animation without a start time, or one whose hold time is not
// in use.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Seconds (times the rate) that a finished animation's timeline may move back before it counts
// as sought back rather than off by accumulated rounding.
constexpr double kFinishedHysteresis = 1e-6;

// The time an animation playing backwards from exactly 0 hands its effect, so that the effect
// is before its start.
constexpr double kBeforeStartTime = -1;
// Counted when a finish listener is added to an animation.
constexpr uint16_t kAnimationFinishListenerFeature = 328;
// The task type of posted promise settlements.
constexpr int32_t kPromiseTaskType = 0;

// Incremented before use, so the first animation gets 1 and later ones get larger numbers in order
// of creation.
uint32_t g_last_sequence_number = 0;

// The cast is unchecked, so the owner of an effect must be an Animation. Dropping const here lets
// one helper serve both the const and the non-const hooks.
Animation& AnimationOf(const WrappableObject& owner) {
  return const_cast<Animation&>(static_cast<const Animation&>(owner));
}

// Effects ask the animation that owns them through these.
class AnimationOwnerHooks final : public EffectOwnerHooks {
 public:
  bool IsOutdated(const WrappableObject& owner) override { return AnimationOf(owner).outdated(); }
  // Refreshes the effect between frames. Unlike Tick it opens no PlayStateScope and queues no
  // events, so an effect can ask for fresh timing without changing the play state.
  void TickOnDemand(WrappableObject& owner) override {
    Animation& animation = AnimationOf(owner);
    animation.ClearOutdated();
    if (AnimationEffect* effect = animation.effect()) {
      // A held animation stands at its hold time, a moving one follows the timeline, and an idle
      // one passes NaN, meaning no time at all.
      double time = animation.held() ? animation.hold_time() : animation.TimeFromStart();
      if (animation.play_state() == AnimationPlayState::kIdle) time = kNaN;
      effect->RefreshTiming(time, TimingRefreshReason::kOnDemand);
    }
  }
  bool HasStartTime(const WrappableObject& owner) override {
    return AnimationOf(owner).StartTimeResolved();
  }
  bool IsPausedNotForTesting(const WrappableObject& owner) override {
    const Animation& animation = AnimationOf(owner);
    return animation.paused() && !animation.paused_for_testing();
  }
  bool IsEffectSuppressed(const WrappableObject& owner) override {
    return AnimationOf(owner).effect_suppressed();
  }
  void MarkOutdated(WrappableObject& owner) override { AnimationOf(owner).MarkStale(); }
};

// The local static registers the hooks once, when the first animation is constructed. The object
// is never deleted, so effects can still call it during shutdown.
void EnsureOwnerHooks() {
  static AnimationOwnerHooks* const hooks = [] {
    auto* made = new AnimationOwnerHooks();
    SetEffectOwnerHooks(made);
    return made;
  }();
  (void)hooks;
}

// NaN never equals itself, so a plain comparison would report a change between two unresolved
// times. Here NaN against NaN is equal, while NaN against 3 is not.
bool TimesEqual(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

// kUnset is set by methods while a scope is open, until the scope derives a real state. It has no
// keyword and gives an empty string.
const char* PlayStateKeyword(AnimationPlayState state) {
  switch (state) {
    case AnimationPlayState::kIdle:
      return "idle";
    case AnimationPlayState::kPending:
      return "pending";
    case AnimationPlayState::kRunning:
      return "running";
    case AnimationPlayState::kPaused:
      return "paused";
    case AnimationPlayState::kFinished:
      return "finished";
    case AnimationPlayState::kUnset:
      break;
  }
  return "";
}

// The old state and the flag of an enclosing scope are read before the body changes anything.
// Scopes on one animation may nest, and each restores the flag it found.
PlayStateScope::PlayStateScope(Animation* animation, TimingRefreshReason reason,
                               CompositorChange change)
    : animation_(animation),
      old_state_(animation->play_state_),
      change_(change),
      was_updating_(animation->state_being_updated_) {
  animation_->state_being_updated_ = true;
  animation_->UpdateFinishedState(reason);
}

namespace {
// Each thread has its own watcher, so it must be set on the thread that runs the animations. Only
// the pointer is kept here.
thread_local AnimationPlayStateWatcher* g_play_state_watcher = nullptr;
}  // namespace

void SetAnimationPlayStateWatcher(AnimationPlayStateWatcher* watcher) {
  g_play_state_watcher = watcher;
}

AnimationPlayStateWatcher* CurrentAnimationPlayStateWatcher() { return g_play_state_watcher; }

// Compares the state at the scope's opening with the one derived from the fields now. Callers
// therefore just change the fields and let the scope end, on early returns too. Steps between the
// two states are not seen: a method that goes from running through kUnset back to running settles
// nothing.
PlayStateScope::~PlayStateScope() {
  Animation* animation = animation_;
  AnimationPlayState old_state = old_state_;
  AnimationPlayState new_state = animation->DerivePlayState();
  animation->play_state_ = new_state;
  const bool changed = old_state != new_state;
  // The ready promise settles before the finished one.
  if (AnimationPromiseSlot* ready = animation->ready_promise_; ready != nullptr && changed) {
    // Whoever waits for a pending animation gets an abort error. The slot is then reset and
    // settled again, because an idle animation counts as ready, just as in ReadyPromise.
    if (new_state == AnimationPlayState::kIdle) {
      if (ready->state() == ScriptPromiseSlot::kPending) {
        DomException* abort = CreateErrorFromCode(kAbortErrorCode, RefString(), RefString());
        ready->Reject(abort);
      }
      ready->ResetValues();
      animation->SettlePromiseSafely(ready);
    } else if (old_state == AnimationPlayState::kPending) {
      animation->SettlePromiseSafely(ready);
    } else if (new_state == AnimationPlayState::kPending) {
      // A new pending phase needs a fresh promise, since the old one was settled when the previous
      // phase ended.
      ready->ResetValues();
    }
  }
  if (AnimationPromiseSlot* finished = animation->finished_promise_;
      finished != nullptr && changed) {
    // In contrast to the ready promise, this one is left unsettled after the reset: an idle
    // animation has not finished.
    if (new_state == AnimationPlayState::kIdle) {
      if (finished->state() == ScriptPromiseSlot::kPending) {
        finished->Reject(CreateErrorFromCode(kAbortErrorCode, RefString(), RefString()));
      }
      finished->ResetValues();
    } else if (new_state == AnimationPlayState::kFinished) {
      animation->SettlePromiseSafely(finished);
    } else if (old_state == AnimationPlayState::kFinished) {
      // The animation left its finished state, by a seek or a replay for example, so the next
      // finish needs a promise of its own.
      finished->ResetValues();
    }
  }
  // An effect gets NaN while idle and a real time otherwise, so crossing that border needs a new
  // tick even if no time value moved.
  if (changed &&
      (old_state == AnimationPlayState::kIdle || new_state == AnimationPlayState::kIdle)) {
    animation->MarkStale();
  }
  // Tick and the commit steps pass kLeaveCompositor. Without it, PrepareCommit would ask for
  // another sync from inside the commit it is serving.
  if (change_ != kLeaveCompositor) {
    animation->RequestCompositorSync(change_ == kRequestSyncEffectChanged);
  }
  // Restored before the watcher is called, so scopes that the watcher opens on this animation
  // count as outermost again.
  animation->state_being_updated_ = was_updating_;
  // Watchers hear of the outermost scope's change only, once the animation settled.
  if (changed && !was_updating_ && g_play_state_watcher != nullptr) {
    g_play_state_watcher->OnPlayStateChanged(*animation, old_state, new_state);
  }
}

// Returns null without a timeline. The timeline is told of the animation last, after its effect
// and execution context are in place.
Animation* Animation::CreateOnTimeline(AnimationEffect* effect, AnimationTimeline* timeline) {
  if (timeline == nullptr) return nullptr;
  auto* animation = MakeGarbageCollected<Animation>(timeline, effect);
  // The animation follows the execution context of its timeline's document: the context
  // document when there is one, else the document itself while it belongs to a frame.
  if (Document* document = timeline->GetDocument()) {
    Document* context = document->context_document();
    if (context == nullptr && document->frame() != nullptr) context = document;
    animation->SetContext(context);
  }
  timeline->AnimationCreated(animation);
  return animation;
}

Animation::Animation(AnimationTimeline* timeline, AnimationEffect* effect)
    : sequence_number_(++g_last_sequence_number), timeline_(timeline) {
  // The hooks must be registered before the effect is attached, since effects reach their
  // animation through them.
  EnsureOwnerHooks();
  if (effect != nullptr) AdoptEffect(effect);
  effect_ = effect;
  if (effect != nullptr) effect->Attach(this);
}

// An effect has one owner at a time. The previous owner is cancelled and then gives the effect up
// through SetEffect, which detaches it, so the caller can attach it afterwards. Nothing happens
// for an effect that is free or already belongs to this animation.
void Animation::AdoptEffect(AnimationEffect* effect) {
  WrappableObject* owner = effect->owner();
  if (owner == nullptr || owner == this) return;
  Animation& previous = AnimationOf(*owner);
  previous.Cancel();
  if (previous.effect_ == effect) previous.SetEffect(nullptr);
}

// Without an effect the end is 0, so a forward animation is at its boundary from time 0 on.
double Animation::TargetEffectEnd() const { return effect_ != nullptr ? effect_->EndTime() : 0; }

// The boundary is the side the animation moves towards. With an end of 5 s, rate 1 reaches it at 5
// and rate -1 at 0. Rate 0 has no boundary, and neither does a NaN time.
bool Animation::IsAtBoundary(double time) const {
  return (playback_rate_ < 0 && time <= 0) || (playback_rate_ > 0 && time >= TargetEffectEnd());
}

// With the timeline at 12 s, a start time of 10 s and rate 2, the result is 4 s. The value is not
// limited to the effect's length; UpdateFinishedState does that.
double Animation::TimeFromStart() const {
  if (std::isnan(start_time_) || timeline_ == nullptr) return 0;
  return (timeline_->TimeOrZero() - start_time_) * playback_rate_;
}

// The inverse of TimeFromStart: timeline 12 s, time 4 s and rate 2 give a start time of 10 s. It
// divides by the rate, so callers must have ruled out rate 0.
double Animation::StartTimeFor(double time) const {
  double timeline_time = timeline_ != nullptr ? timeline_->TimeOrZero() : 0;
  return timeline_time - time / playback_rate_;
}

// A start time is not required, so an animation still waiting for one counts as playing.
// PrepareCommit relies on that to start it.
bool Animation::IsActivelyPlaying() const {
  return play_state_ != AnimationPlayState::kIdle && !IsAtBoundary() && !paused_ &&
         !paused_for_testing_;
}

// The order of the tests matters. A paused animation whose pause is still pending reports pending.
// Idle is kept until a method overwrites play_state_, which is why Play, Pause and the setters
// store kUnset first. An unresolved start time means pending unless the rate is 0, where no start
// time is kept.
AnimationPlayState Animation::DerivePlayState() const {
  if (paused_ && !current_time_pending_) return AnimationPlayState::kPaused;
  if (play_state_ == AnimationPlayState::kIdle) return AnimationPlayState::kIdle;
  if (current_time_pending_ || (std::isnan(start_time_) && playback_rate_ != 0)) {
    return AnimationPlayState::kPending;
  }
  if (IsAtBoundary()) return AnimationPlayState::kFinished;
  return AnimationPlayState::kRunning;
}

void Animation::RequestTimelineFrame() {
  if (timeline_ != nullptr) timeline_->RequestFrame();
}

// The early return means the timeline is told once per stale period. The flag goes down again in
// Tick or when a start time is adopted.
void Animation::MarkStale() {
  if (outdated_) return;
  outdated_ = true;
  if (timeline_ != nullptr) timeline_->AnimationMarkedStale(this);
}

// Gives a waiting animation the start time that keeps its current time. At timeline time 20 s,
// current time 3 s and rate 2, the start becomes 18.5 s. Rate 0 cannot be divided by and takes the
// time as it is.
void Animation::AdoptStartTime(double time) {
  if (!IsActivelyPlaying()) return;
  double start = playback_rate_ == 0 ? time : time - CurrentTimeInternal() / playback_rate_;
  ApplyStartTime(start);
  // Releasing the hold in ApplyStartTime marks the animation stale. The mark is taken back here
  // and the timeline told, so that its record and the flag agree.
  if (outdated_) {
    outdated_ = false;
    if (timeline_ != nullptr) timeline_->AnimationNoLongerStale(this);
  }
  current_time_pending_ = false;
}

// Sets the current time by one of two means. A held animation stores it in hold_time_; a moving
// one gets a start time that yields it, and its hold time becomes NaN. With end 5 s, rate 1 and a
// resolved start, seeking to 2 s moves on from there, while seeking to 5 s holds.
void Animation::SeekTo(double time, TimingRefreshReason reason) {
  bool limited = IsAtBoundary(time);
  bool was_held = held_;
  held_ = paused_ || playback_rate_ == 0 || limited || std::isnan(start_time_);
  bool outdated = false;
  if (held_) {
    if (!was_held || !TimesEqual(hold_time_, time)) outdated = true;
    hold_time_ = time;
    // A paused or rate 0 animation has no start time that would describe it, so a new one must be
    // adopted before it moves again.
    if (paused_ || playback_rate_ == 0) {
      start_time_ = kNaN;
    } else if (limited && std::isnan(start_time_) &&
               reason == TimingRefreshReason::kAnimationFrame) {
      // An animation held at its boundary without a start time gets one on a frame. Tick queues a
      // finish event only when the start time is resolved.
      start_time_ = StartTimeFor(time);
    }
  } else {
    hold_time_ = kNaN;
    start_time_ = StartTimeFor(time);
    // Back inside the active range, so reaching the boundary again may queue another event.
    finished_ = false;
    outdated = true;
  }
  if (outdated) MarkStale();
}

void Animation::ApplyStartTime(double start_time) {
  // Both are read before the assignment, because the current time may depend on the start time.
  bool was_unresolved = std::isnan(start_time_);
  double previous_time = CurrentTimeInternal();
  start_time_ = start_time;
  if (held_ && playback_rate_ != 0) {
    // The hold is lifted so that the new start time decides the position, limited to the boundary
    // ahead. With end 5 s, rate 1, timeline 12 s and start 4 s, the raw time 8 becomes 5, and
    // SeekTo holds there again.
    held_ = false;
    double time = TimeFromStart();
    if (playback_rate_ > 0 && time > TargetEffectEnd()) time = TargetEffectEnd();
    if (playback_rate_ < 0 && time < 0) time = 0;
    SeekTo(time, TimingRefreshReason::kOnDemand);
  }
  UpdateFinishedState(TimingRefreshReason::kOnDemand);
  if (!TimesEqual(CurrentTimeInternal(), previous_time)) {
    MarkStale();
  } else if (was_unresolved) {
    // The position did not move, but the animation now has a start time and needs a frame to begin
    // ticking.
    RequestTimelineFrame();
  }
}

// Holds an animation that ran past its boundary, and lets go of one that is no longer at it. Such
// a change can come from the timeline or from the effect's length, so each PlayStateScope calls
// this on opening.
void Animation::UpdateFinishedState(TimingRefreshReason reason) {
  if (play_state_ == AnimationPlayState::kIdle) return;
  if (held_) {
    double new_time = hold_time_;
    if (play_state_ == AnimationPlayState::kFinished && StartTimeResolved() &&
        timeline_ != nullptr) {
      double calculated = TimeFromStart();
      // With end 5 s, rate 1 and start 10 s, a timeline moved back to 12 s gives 2 s, and the
      // animation resumes there. A calculated 4.9999995 s still counts as finished, since the
      // added 1e-6 s carries it over the end.
      if (!IsAtBoundary(calculated + playback_rate_ * kFinishedHysteresis)) {
        new_time = calculated;  // the timeline was sought back
      } else if (!IsAtBoundary(hold_time_)) {
        new_time = std::clamp(calculated, 0.0, std::max(0.0, TargetEffectEnd()));  // longer
      }
    }
    // SeekTo applies the holding rule to the chosen time again, which is what sets a released
    // animation moving.
    SeekTo(new_time, reason);
  } else if (IsAtBoundary(TimeFromStart())) {
    // The start time is left in place. The held branch above needs it to notice later that the
    // timeline went back.
    held_ = true;
    hold_time_ = playback_rate_ < 0 ? 0 : TargetEffectEnd();
  }
}

// Changes the rate without a jump in the current time. The start time is dropped, so the animation
// is held at the remembered time until a start time that suits the new rate is adopted.
void Animation::ChangeRate(double rate) {
  if (!IsAtBoundary() && !IsPausedProperly() && StartTimeResolved()) {
    current_time_pending_ = true;
  }
  // Read before the rate changes, since TimeFromStart multiplies by it.
  double remembered = CurrentTimeInternal();
  // Turning round or stopping makes the other boundary count, so a finish event may be queued
  // again.
  if ((playback_rate_ < 0 && rate >= 0) || (playback_rate_ > 0 && rate <= 0)) finished_ = false;
  playback_rate_ = rate;
  start_time_ = kNaN;
  SeekTo(remembered, TimingRefreshReason::kOnDemand);
}

void Animation::Play(BindingErrorState* errors) {
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  double time = CurrentTimeInternal();
  // Playing backwards from the start would rewind to the end, and an infinite end is no place to
  // seek to.
  if (playback_rate_ < 0 && time <= 0 && TargetEffectEnd() == kInfinity) {
    errors->ThrowDomException(
        kInvalidStateErrorCode,
        "An animation of endless length cannot play backwards from its start.");
    return;
  }
  // An animation that was idle, paused or at its boundary must wait for a new start time; one
  // already playing keeps its own.
  if (!IsActivelyPlaying()) start_time_ = kNaN;
  if (play_state_ == AnimationPlayState::kIdle) {
    held_ = true;
    hold_time_ = 0;
  }
  // Without this DerivePlayState would keep returning idle for a cancelled animation.
  play_state_ = AnimationPlayState::kUnset;
  finished_ = false;
  if (paused_) {
    paused_ = false;
    SeekTo(CurrentTimeInternal(), TimingRefreshReason::kOnDemand);
  }
  double end = TargetEffectEnd();
  // Rewinds when there is nothing left to play in the current direction. With end 5 s, rate 1 at 5
  // s goes to 0, and rate -1 at 0 goes to 5. Rate 1 at 0 and rate -1 at 5 stay where they are.
  if (playback_rate_ > 0 && (time < 0 || time >= end)) {
    start_time_ = kNaN;
    SeekTo(0, TimingRefreshReason::kOnDemand);
  } else if (playback_rate_ < 0 && (time <= 0 || time > end)) {
    start_time_ = kNaN;
    SeekTo(end, TimingRefreshReason::kOnDemand);
  }
}

// A second call returns before opening a scope. The animation reports pending at first;
// PrepareCommit ends that when it finds nothing to start, and the state becomes paused.
void Animation::Pause(BindingErrorState* errors) {
  if (paused_) return;
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  double new_time = CurrentTimeInternal();
  if (DerivePlayState() == AnimationPlayState::kIdle) {
    if (playback_rate_ < 0 && TargetEffectEnd() == kInfinity) {
      errors->ThrowDomException(kInvalidStateErrorCode,
                                "An idle animation of endless length cannot pause backwards.");
      return;
    }
    // An idle animation has no position, so pausing puts it where playback would begin: 0
    // forwards, the end backwards.
    new_time = playback_rate_ < 0 ? TargetEffectEnd() : 0;
  }
  play_state_ = AnimationPlayState::kUnset;
  paused_ = true;
  current_time_pending_ = true;
  SeekTo(new_time, TimingRefreshReason::kOnDemand);
}

// Continues from the held time and, unlike Play, does not rewind. SeekTo dropped the start time on
// pausing, so the animation stays held and pending until a new one is adopted.
void Animation::Resume() {
  if (!paused_) return;
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  current_time_pending_ = true;
  paused_ = false;
  SeekTo(CurrentTimeInternal(), TimingRefreshReason::kOnDemand);
}

void Animation::Finish(BindingErrorState* errors) {
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  if (playback_rate_ == 0) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              "An animation at playback rate 0 cannot finish.");
    return;
  }
  if (playback_rate_ > 0 && TargetEffectEnd() == kInfinity) {
    errors->ThrowDomException(kInvalidStateErrorCode,
                              "An animation of endless length cannot finish.");
    return;
  }
  if (DerivePlayState() == AnimationPlayState::kFinished) return;
  double new_time = playback_rate_ < 0 ? 0 : TargetEffectEnd();
  SeekTo(new_time, TimingRefreshReason::kOnDemand);
  // The pause is lifted only after the seek, which clears the start time of a paused animation.
  // The start time is then set to match the boundary: with end 6 s, rate 2 and timeline 10 s it
  // becomes 7 s, and the derived state is finished rather than pending.
  paused_ = false;
  current_time_pending_ = false;
  start_time_ = StartTimeFor(new_time);
  play_state_ = AnimationPlayState::kFinished;
  // The finish event is queued by the next Tick on a frame, not here.
  RequestTimelineFrame();
}

void Animation::Cancel() {
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  if (play_state_ == AnimationPlayState::kIdle) return;
  // The pause flag must go too, because DerivePlayState tests it before idle.
  paused_ = false;
  held_ = false;
  play_state_ = AnimationPlayState::kIdle;
  start_time_ = kNaN;
  current_time_pending_ = false;
  // The frame lets Tick pass NaN to the effect and queue a cancel event.
  RequestTimelineFrame();
}

void Animation::Reverse(BindingErrorState* errors) {
  if (playback_rate_ == 0) return;
  // Refuse before changing the rate: a refused reverse leaves the animation as it was.
  if (-playback_rate_ < 0 && CurrentTimeInternal() <= 0 && TargetEffectEnd() == kInfinity) {
    errors->ThrowDomException(
        kInvalidStateErrorCode,
        "An animation of endless length cannot play backwards from its start.");
    return;
  }
  // The rate changes first, so that Play rewinds for the new direction. With end 5 s, reversing
  // rate 1 at 2 s runs back from 2, while at 0 it starts from 5.
  ChangeRate(-playback_rate_);
  Play(errors);
}

void Animation::SetPlaybackRate(double rate) {
  if (!std::isfinite(rate)) return;  // scripts can pass finite rates only
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  if (rate != playback_rate_) ChangeRate(rate);
}

// Reading opens a scope, so an animation that has passed its end is held there before its time is
// reported. The read can thus change the play state and settle promises.
double Animation::CurrentTime() {
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  if (play_state_ == AnimationPlayState::kIdle || (!held_ && std::isnan(start_time_))) {
    return kNaN;
  }
  return CurrentTimeInternal() * 1000;
}

void Animation::SetCurrentTime(double milliseconds) {
  if (!std::isfinite(milliseconds)) return;
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  double time = milliseconds / 1000;
  // An idle animation given a time shows that time and stays still, instead of starting to play.
  if (play_state_ == AnimationPlayState::kIdle) paused_ = true;
  current_time_pending_ = false;
  play_state_ = AnimationPlayState::kUnset;
  SeekTo(time, TimingRefreshReason::kOnDemand);
  // The old start time would contradict the seek. With end 5 s, rate 1, start 10 s and timeline 12
  // s, seeking to 5 leaves a calculated time of 2, and UpdateFinishedState would take the
  // animation back there. A start time of 7 s agrees with 5.
  if (DerivePlayState() == AnimationPlayState::kFinished) start_time_ = StartTimeFor(time);
}

void Animation::SetStartTime(double milliseconds) {
  double start_time = milliseconds / 1000;
  // Infinite values are ignored, but NaN passes, as it stands for no start time. The equality test
  // below treats NaN given twice as no change.
  if (std::isinf(start_time)) return;
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  if (TimesEqual(start_time, start_time_)) return;
  current_time_pending_ = false;
  play_state_ = AnimationPlayState::kUnset;
  paused_ = false;
  ApplyStartTime(start_time);
}

void Animation::SetEffect(AnimationEffect* effect) {
  if (effect == effect_) return;
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  // The position is kept across the exchange, and the final SeekTo judges it against the new
  // effect. A time of 4 s with a new 3 s effect at rate 1 is held instead of running on.
  double remembered = CurrentTimeInternal();
  if (effect_ != nullptr) effect_->Detach();
  effect_ = effect;
  if (effect != nullptr) {
    AdoptEffect(effect);
    effect->Attach(this);
  }
  MarkStale();
  SeekTo(remembered, TimingRefreshReason::kOnDemand);
}

bool Animation::AnimatesProperty(const Element& element, int32_t id) const {
  if (effect_ == nullptr || !effect_->IsKeyframeEffect() || effect_->EffectTarget() != &element) {
    return false;
  }
  KeyframeModel* model = effect_->EffectKeyframeModel();
  return model != nullptr && model->Animates(AnimatedPropertyKey::ForProperty(id));
}

// Style sheets in a shadow tree can also style its host, which lives in another scope. The target
// is therefore restyled both when it is in the scope and when it hosts the scope's shadow root.
void Animation::RestyleTargetForScope(NodeScope& scope) {
  if (effect_ == nullptr || !effect_->IsKeyframeEffect()) return;
  Element* target = effect_->EffectTarget();
  if (target == nullptr) return;
  bool affected = target->scope() == &scope;
  if (!affected && target->FirstShadowRoot() != nullptr && scope.root_node() != nullptr &&
      scope.root_node()->IsShadowRoot()) {
    affected = static_cast<ShadowRoot*>(scope.root_node())->host() == target;
  }
  if (affected) target->MarkForStyleRecalc(kNodeLocalStyleChange, "style sheet changed");
}

// Returns whether the animation still needs ticks. It stays true until the finish or cancel has
// been dealt with, so a paused animation also returns true; after that it turns on whether a
// further change is due at a finite time.
bool Animation::Tick(TimingRefreshReason reason) {
  if (timeline_ == nullptr) return false;
  bool result;
  {
    PlayStateScope scope(this, reason, PlayStateScope::kLeaveCompositor);
    if (outdated_) {
      outdated_ = false;
      timeline_->AnimationNoLongerStale(this);
    }
    const bool idle = play_state_ == AnimationPlayState::kIdle;
    if (effect_ != nullptr) {
      double time = idle || std::isnan(timeline_->CurrentTime()) ? kNaN : CurrentTimeInternal();
      if (time == 0 && playback_rate_ < 0) time = kBeforeStartTime;
      effect_->RefreshTiming(time, reason);
    }
    // Events are queued on frames only, and once until finished_ is cleared. An on-demand tick may
    // find the animation at its end, but leaves the event to the next frame.
    if ((idle || IsAtBoundary()) && !finished_ && reason == TimingRefreshReason::kAnimationFrame &&
        (idle || StartTimeResolved())) {
      if (idle) {
        if (context() != nullptr && HasEventListeners(CancelEventType())) {
          pending_cancel_event_ = QueuePlaybackEvent(CancelEventType(), kNaN);
        }
      } else if (context() != nullptr && HasEventListeners(FinishEventType())) {
        pending_finish_event_ = QueuePlaybackEvent(FinishEventType(), CurrentTimeInternal() * 1000);
      }
      // Set with or without listeners: a listener added later gets no late event.
      finished_ = true;
    }
    result = !(finished_ && !std::isfinite(TimeToNextChange()));
  }
  return result;
}

// The event is delivered later with the document's frame events. Tick, the caller, has checked
// that there is a timeline and keeps the event in a pending member until DeliverEvent clears it.
AnimationPlaybackEvent* Animation::QueuePlaybackEvent(const InternedString& type,
                                                      double current_time) {
  double timeline_time = timeline_->CurrentTime() * 1000;
  AnimationPlaybackEvent* event =
      AnimationPlaybackEvent::Create(type.string(), current_time, timeline_time);
  HeapWriteBarrier(this, event);
  event->SetTarget(this);
  event->SetCurrentTarget(this);
  if (Document* document = timeline_->GetDocument()) document->EnqueueAnimationFrameEvent(event);
  return event;
}

double Animation::TimeToNextChange() const {
  if (!StartTimeResolved() || held_) return kInfinity;
  if (effect_ == nullptr) return -(TimeFromStart() / playback_rate_);
  // The effect reports changes in its own time, and dividing by the rate turns them into timeline
  // time: 4 s ahead at rate 2 is 2 s.
  const CachedEffectTiming& timing = effect_->FreshTiming();
  double change = playback_rate_ > 0
                      ? timing.time_to_forwards_effect_change / playback_rate_
                      : timing.time_to_reverse_effect_change / std::fabs(playback_rate_);
  // An active effect changes every frame unless a compositor copy runs it.
  if (HasCompositorCopy() || timing.phase != EffectPhase::kActive) return change;
  return 0;
}

// Slots are made on the first request. The scope's destructor skips a slot that does not exist, so
// a transition that already happened must be made good here by resolving at once.
AnimationPromiseSlot* Animation::EnsurePromiseSlot(AnimationPromiseSlot** slot, uint32_t kind,
                                                   ScriptContextState* state, bool resolved) {
  if (*slot == nullptr) {
    ExecutionContext* caller = context();
    (void)state;
    *slot = MakeGarbageCollected<AnimationPromiseSlot>(caller, kind, this);
    HeapWriteBarrier(this, *slot);
    if (resolved) AnimationPromiseSlot::Resolve(*slot, this);
  }
  return *slot;
}

PromiseHandle Animation::ReadyPromise(ScriptContextState* state) {
  if (state == nullptr) return PromiseHandle();
  AnimationPromiseSlot* slot =
      EnsurePromiseSlot(&ready_promise_, ScriptPromiseSlot::kAnimationReady, state,
                        play_state_ != AnimationPlayState::kPending);
  return slot->Promise(state->world());
}

PromiseHandle Animation::FinishedPromise(ScriptContextState* state) {
  if (state == nullptr) return PromiseHandle();
  AnimationPromiseSlot* slot =
      EnsurePromiseSlot(&finished_promise_, ScriptPromiseSlot::kAnimationFinished, state,
                        play_state_ == AnimationPlayState::kFinished);
  return slot->Promise(state->world());
}

// Resolving a promise can run script, so it happens at once only where script is allowed.
void Animation::SettlePromiseSafely(AnimationPromiseSlot* slot) {
  if (!ScriptForbiddenCounter::IsScriptForbidden()) {
    AnimationPromiseSlot::Resolve(slot, this);
    return;
  }
  // Script may not run now: the settlement waits for a task. It goes to the runner of the
  // context document's frame; a document without a frame (detached) falls back to its context's
  // own runner, and a context that is gone settles nothing.
  ExecutionContext* owner = context();
  if (owner == nullptr || owner->IsContextDestroyed()) return;
  base::RefPtr<base::TaskRunner> runner;
  if (owner->IsDocument()) {
    auto* document = static_cast<Document*>(owner);
    if (document->frame() != nullptr) {
      runner = DomServices::Current().html->TaskRunnerFor(*document, kPromiseTaskType);
    }
  }
  if (runner == nullptr && notifier() != nullptr) runner = notifier()->TaskRunner();
  if (runner == nullptr) return;
  // The root handles keep the slot and the animation from being collected until the task has run.
  runner->PostTask(KILN_FROM_HERE,
                   base::BindOnce(
                       [](GcRootHandle<AnimationPromiseSlot> kept, GcRootHandle<Animation> holder) {
                         AnimationPromiseSlot::Resolve(kept.Get(), holder.Get());
                       },
                       GcRootHandle<AnimationPromiseSlot>(slot), GcRootHandle<Animation>(this)));
}

DispatchResult Animation::DispatchEventInternal(Event* event) {
  DeliverEvent(event);
  return DispatchResultOf(*event);
}

// The pending member is cleared before dispatch, so a listener already sees the animation without
// a queued event, and KeepsScriptAlive no longer counts it.
void Animation::DeliverEvent(Event* event) {
  if (event == pending_finish_event_) pending_finish_event_ = nullptr;
  if (event == pending_cancel_event_) pending_cancel_event_ = nullptr;
  DispatchAtTarget(event);
}

void Animation::AddedEventListener(const InternedString& type, const RegisteredListener& entry) {
  EventTargetWithStore::AddedEventListener(type, entry);
  OnListenerAdded(type);
}

void Animation::OnListenerAdded(const InternedString& type) {
  CountListenerTypeFeature(this, type);
  if (type == FinishEventType() && context() != nullptr) {
    context()->CountFeature(kAnimationFinishListenerFeature);
  }
}

// Script must be kept while it can still hear of the finish: through a queued event, an unsettled
// finished promise, or a listener whose event has not been queued yet. Once finished_ is set, a
// listener alone no longer counts.
bool Animation::KeepsScriptAlive() const {
  if (pending_finish_event_ != nullptr) return true;
  if (finished_promise_ != nullptr && finished_promise_->state() == ScriptPromiseSlot::kPending) {
    return true;
  }
  if (finished_) return false;
  return HasEventListeners(FinishEventType());
}

// With finished_ set, Tick queues no event and a finish listener alone no longer keeps the
// animation alive.
void Animation::OnContextGone() {
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  finished_ = true;
  pending_finish_event_ = nullptr;
}

// Compositor synchronisation.
// ----------------------------------------------------------------------

bool Animation::HasCompositorCopy() const {
  return effect_ != nullptr && effect_->IsKeyframeEffect() && effect_->HasCompositorIds();
}

void Animation::RequestCompositorSync(bool effect_changed) {
  // Without a copy the link and the record describe nothing, and a record left behind could
  // wrongly match below.
  if (!HasCompositorCopy()) {
    DropCompositorLink();
    sync_record_.reset();
  }
  if (effect_changed && sync_record_ != nullptr) sync_record_->effect_changed = true;
  // AfterCommit clears the pending flag, so several requests before one commit add the animation
  // to the timeline once.
  if (compositor_pending_ || paused_for_testing_) return;
  // A copy that still matches needs no commit (an unresolved start time never matches).
  if (sync_record_ != nullptr && !sync_record_->effect_changed &&
      sync_record_->playback_rate == playback_rate_ && sync_record_->start_time == start_time_) {
    return;
  }
  compositor_pending_ = true;
  if (timeline_ != nullptr) timeline_->AddPendingAnimation(this);
}

static CompositorElementId CompositorElementIdOf(Element* element) {
  return CompositorElementId{NodeIdRegistry::Get().IdForNode(element), 0};
}

bool Animation::CanRunOnCompositor(const CompositedElementIdSet* ids) const {
  if (compositing_disabled_for_testing_ || effect_suppressed_ || playback_rate_ == 0) return false;
  if (TargetEffectEnd() == kInfinity && playback_rate_ < 0) return false;
  if (timeline_ == nullptr || timeline_->TimelinePlaybackRate() != 1) return false;
  if (effect_ == nullptr || !effect_->IsKeyframeEffect()) return false;
  // A null set skips the check of the target's element id.
  if (ids != nullptr) {
    Element* target = effect_->EffectTarget();
    if (target == nullptr || !ids->Contains(CompositorElementIdOf(target))) return false;
  }
  return IsActivelyPlaying();
}

bool Animation::StartCompositorCopy(const CompositedElementIdSet* ids) {
  if (!CanRunOnCompositor(ids)) return false;
  // The compositor's clock counts from the timeline's origin. An unresolved start time stays NaN
  // through this sum and the next step.
  double start = start_time_ + timeline_->OriginTime();
  // A backwards copy starts from the end. With rate -2, end 6 s and start time 10 s, the animation
  // was at 6 s when the clock showed 7, which is 10 minus 6 / 2.
  if (playback_rate_ < 0) start -= TargetEffectEnd() / std::fabs(playback_rate_);
  double offset = 0;
  // With no start time, the copy is told how far it has already run. With rate -2, end 6 s and
  // current time 4 s, that is 1 s.
  if (std::isnan(start)) {
    const double time = CurrentTimeInternal();
    offset = (playback_rate_ < 0 ? TargetEffectEnd() - time : time) / std::fabs(playback_rate_);
  }
  return effect_->LaunchOnCompositor(compositor_group_, start, offset, playback_rate_);
}

void Animation::SetEffectSuppressed(bool suppressed) {
  if (effect_suppressed_ == suppressed) return;
  effect_suppressed_ = suppressed;
  // The next timing update applies the effect again or takes its sample away.
  if (effect_ != nullptr) effect_->SetTiming(AnimationTiming(effect_->timing()));
  MarkStale();
  RequestTimelineFrame();
}

void Animation::DetachFromCompositor() { CancelCompositorCopy(); }

// The copy is withdrawn while the link still exists, because CompositorAnimationOf returns null
// once the link is dropped.
void Animation::CancelCompositorCopy() {
  if (HasCompositorCopy()) effect_->WithdrawFromCompositor();
  DropCompositorLink();
}

void Animation::EnsureCompositorLink() {
  if (PlatformCompositor::Get().RunsOnCompositorThread() && compositor_link_ == nullptr) {
    compositor_link_ = MakeGarbageCollected<CompositorAnimationLink>(this);
    HeapWriteBarrier(this, compositor_link_);
    if (timeline_ != nullptr) {
      if (PlatformCompositorTimeline* compositor_timeline = timeline_->CompositorTimeline()) {
        compositor_timeline->AddAnimation(this);
      }
    }
  }
  // The link may exist without an element attached. Attaching needs a target whose layout box has
  // a layer, and also a composited platform layer unless the platform allows attaching without
  // one.
  if (compositor_link_ == nullptr || compositor_link_->compositor_animation() == nullptr) return;
  Element* target = effect_ != nullptr ? effect_->EffectTarget() : nullptr;
  if (target == nullptr) return;
  CompositorLayoutQueries& layout = CurrentCompositorLayoutQueries();
  if (!layout.HasLayoutObject(*target) || !layout.HasBoxWithLayer(*target)) return;
  if (!PlatformCompositor::Get().LayerlessAttachAllowed() &&
      (!layout.CompositingStateQueryable(*target) || !layout.HasCompositedPlatformLayer(*target))) {
    return;
  }
  compositor_link_->compositor_animation()->AttachElement(CompositorElementIdOf(target));
}

// Takes down what EnsureCompositorLink built: the element is detached, the timeline lets go, and
// the compositor animation is destroyed. The member is cleared last, so CompositorAnimationOf
// still answers while the timeline removes the animation.
void Animation::DropCompositorLink() {
  CompositorAnimationLink* link = compositor_link_;
  if (link == nullptr) return;
  PlatformCompositorAnimation* compositor_animation = link->compositor_animation();
  if (compositor_animation != nullptr && compositor_animation->IsElementAttached()) {
    compositor_animation->DetachElement();
  }
  if (timeline_ != nullptr) {
    if (PlatformCompositorTimeline* compositor_timeline = timeline_->CompositorTimeline()) {
      compositor_timeline->RemoveAnimation(this);
    }
  }
  link->ForgetAnimation();
  link->DestroyCompositorAnimation();
  compositor_link_ = nullptr;
}

PlatformCompositorAnimation* Animation::CompositorAnimationOf() {
  return compositor_link_ != nullptr ? compositor_link_->compositor_animation() : nullptr;
}

// The report is not applied to this animation directly. It goes, with its group number, to the
// pending animations of the document's timeline.
void Animation::OnCompositorAnimationStarted(double monotonic_time, uint32_t group) {
  if (timeline_ == nullptr) return;
  if (Document* document = timeline_->GetDocument()) {
    if (DocumentTimeline* timeline = DocumentTimeline::Of(*document)) {
      timeline->pending_animations().NotifyCompositorStarted(monotonic_time, group);
    }
  }
}

// Compares the animation with the record of its running copy. A rate change from 1 to 2 while
// playing cancels and starts again, a pause only cancels, a playing animation without a record
// only starts, and no difference does neither. False means the commit has to be tried again later.
bool Animation::PrepareCommit(uint32_t group, const CompositedElementIdSet* ids,
                              bool start_on_compositor) {
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand, PlayStateScope::kLeaveCompositor);
  CompositorSyncRecord* record = sync_record_.get();
  const bool soft_change =
      record != nullptr && (IsPausedProperly() || record->playback_rate != playback_rate_);
  const bool hard_change =
      record != nullptr && (record->effect_changed || !TimesEqual(record->start_time, start_time_));
  const bool changed = soft_change || hard_change;
  const bool actively_playing = IsActivelyPlaying();
  const bool cancel = (record != nullptr && !actively_playing) || changed;
  const bool start = actively_playing && (record == nullptr || changed);

  // A restart while the compositor has not yet reported the previous start waits.
  if (start_on_compositor && cancel && start && record != nullptr &&
      record->pending_action == CompositorSyncRecord::kStart) {
    return false;
  }
  if (cancel) {
    CancelCompositorCopy();
    // The local record pointer is dangling from here on, so the code below must not read it.
    sync_record_.reset();
  }
  // With nothing to start, no start time will be reported either, so the wait ends here. This is
  // what turns a pending pause into a paused state.
  if (!start) current_time_pending_ = false;
  if (start) {
    compositor_group_ = group;
    if (start_on_compositor) {
      if (CanRunOnCompositor(ids) && effect_->CompositorEligible(playback_rate_)) {
        EnsureCompositorLink();
      }
      if (StartCompositorCopy(ids)) {
        // A snapshot of what the copy was launched with. RequestCompositorSync and the next
        // PrepareCommit compare against it to tell whether the copy is still current.
        auto made = std::make_unique<CompositorSyncRecord>();
        made->start_time = start_time_;
        made->hold_time = hold_time_;
        made->playback_rate = playback_rate_;
        sync_record_ = std::move(made);
      } else if (effect_ != nullptr && effect_->IsKeyframeEffect() &&
                 effect_->EffectTarget() != nullptr && effect_->owner() != nullptr &&
                 effect_->EffectKeyframeModel() != nullptr) {
        CancelIncompatibleCompositorAnimations(*effect_->EffectTarget(), *this,
                                               *effect_->EffectKeyframeModel());
      }
    }
  }
  return true;
}

void Animation::AfterCommit(double timeline_time) {
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand, PlayStateScope::kLeaveCompositor);
  // Cleared before the early return, since otherwise an animation without a copy could never
  // request another sync.
  compositor_pending_ = false;
  CompositorSyncRecord* record = sync_record_.get();
  if (record == nullptr) return;
  switch (record->pending_action) {
    case CompositorSyncRecord::kPause:
    case CompositorSyncRecord::kPauseThenStart:
      record->pending_action = CompositorSyncRecord::kNone;
      // The time at which the copy stopped: with start 10 s, commit at 13 s and rate 2 it is 6 s.
      SeekTo((timeline_time - record->start_time) * playback_rate_,
             TimingRefreshReason::kAnimationFrame);
      current_time_pending_ = false;
      break;
    case CompositorSyncRecord::kStart:
      // A copy launched with a known start time is settled by the commit. One launched without it
      // stays marked until OnCompositorStarted.
      if (!std::isnan(record->start_time)) record->pending_action = CompositorSyncRecord::kNone;
      break;
    default:
      break;
  }
}

void Animation::OnCompositorStarted(double timeline_time) {
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand, PlayStateScope::kLeaveCompositor);
  CompositorSyncRecord* record = sync_record_.get();
  // Without a compositor copy there is nothing to reconcile, and the reported time simply becomes
  // the basis for the start time.
  if (record == nullptr) {
    AdoptStartTime(timeline_time);
    return;
  }
  const double hold = record->hold_time;
  record->pending_action = CompositorSyncRecord::kNone;
  // The same calculation as in AdoptStartTime, so after adoption the record matches start_time_
  // and no further commit is requested.
  record->start_time = timeline_time - CurrentTimeInternal() / playback_rate_;
  if (start_time_ == timeline_time) {
    current_time_pending_ = false;
    return;
  }
  // Adopting is right only if the animation still waits at the position the copy was launched
  // from.
  if (std::isnan(start_time_) && TimesEqual(CurrentTimeInternal(), hold)) {
    AdoptStartTime(timeline_time);
  } else {
    // Script set a new start or current time while the compositor was starting the copy.
    RequestCompositorSync(true);
  }
}

// Members on the collected heap must be traced here, or they could be freed while in use.
// sync_record_ has its own unique owner and is left out.
void Animation::Trace(GcTracer* tracer) const {
  tracer->TraceMember(effect_);
  tracer->TraceMember(timeline_);
  tracer->TraceMember(pending_finish_event_);
  tracer->TraceMember(pending_cancel_event_);
  tracer->TraceMember(finished_promise_);
  tracer->TraceMember(ready_promise_);
  tracer->TraceMember(compositor_link_);
  EventTargetWithStore::Trace(tracer);
}

}  // namespace engine
