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
// PlayStateScope, which brings the finished state up to date when it opens and, when it closes,
// stores the derived play state, settles the ready and finished promises, marks the animation
// stale when it entered or left idle and asks for its start or pause to be committed.
//
// The animation is a script-visible event target (finish and cancel events, queued on its
// document's animation-frame queue when Tick finds it finished or cancelled) and observes its
// execution context (the timeline document's): once the context is gone its promises settle no
// more and no event is queued. Collected object of the main thread.

#ifndef ENGINE_ANIMATION_ANIMATION_H_
#define ENGINE_ANIMATION_ANIMATION_H_

#include <stdint.h>

#include <limits>
#include <memory>

#include "engine/animation/compositor/platform_compositor.h"
#include "engine/animation/effects/animation_effect.h"
#include "engine/animation/timelines/animation_timeline.h"
#include "engine/bindings/callbacks/promise_handle.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/dom/events/event_target.h"
#include "engine/heap/ref_string.h"

namespace engine {

class AnimationPlaybackEvent;
class CompositorAnimationLink;
class AnimationPromiseSlot;
class Element;
class NodeScope;
class BindingErrorState;
class ScriptContextState;

enum class AnimationPlayState : int32_t {
  kUnset = 0,  // only inside a scope
  kIdle = 1,
  kPending = 2,
  kRunning = 3,
  kPaused = 4,
  kFinished = 5,
};

// The keywords script sees for the play states (the unset state reads as "").
const char* PlayStateKeyword(AnimationPlayState state);

class Animation;

// Told of every change of an animation's stored play state, after the change settled. The
// inspection layer installs one per thread; null (the default) tells nobody.
class AnimationPlayStateWatcher {
 public:
  virtual ~AnimationPlayStateWatcher() = default;
  virtual void OnPlayStateChanged(Animation& animation, AnimationPlayState old_state,
                                  AnimationPlayState new_state) = 0;
};
void SetAnimationPlayStateWatcher(AnimationPlayStateWatcher* watcher);
AnimationPlayStateWatcher* CurrentAnimationPlayStateWatcher();

// What was handed to the compositor at the last commit that started a compositor copy, so that
// the next commit can tell whether the copy still matches the animation.
struct CompositorSyncRecord {
  enum PendingAction : int32_t { kNone = 0, kPause = 1, kStart = 2, kPauseThenStart = 3 };
  double start_time = std::numeric_limits<double>::quiet_NaN();
  double hold_time = std::numeric_limits<double>::quiet_NaN();
  double playback_rate = 1;
  bool effect_changed = false;
  int32_t pending_action = kStart;
};

class Animation : public EventTargetWithStore,
                  public LifecycleObserver,
                  public CompositorAnimationDelegate,
                  public CompositorAnimationClient {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // Null without a timeline; otherwise a new animation registered with the timeline, observing
  // the execution context of the timeline's document (its context document when it has one).
  static Animation* CreateOnTimeline(AnimationEffect* effect, AnimationTimeline* timeline);

  Animation(AnimationTimeline* timeline, AnimationEffect* effect);
  ~Animation() override = default;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "Animation"; }
  ExecutionContext* GetExecutionContext() const override { return context(); }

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
  // Whether the animation's keyframe effect targets `element` and animates style property `id`.
  bool AnimatesProperty(const Element& element, int32_t id) const;
  // A style sheet of `scope` changed: the target of a keyframe effect in that scope (or the host
  // of that shadow scope) needs its style recalculated.
  void RestyleTargetForScope(NodeScope& scope);

  // One timing update: hands the current time to the effect and, on an animation frame, queues
  // the finish or cancel event once per arrival. False once the animation is finished and will
  // not change again by itself (the timeline then stops updating it).
  bool Tick(TimingRefreshReason reason);
  // Seconds until the animation next needs an update: +infinity while held or not started, 0
  // while its effect is active.
  double TimeToNextChange() const;

  // The promises of this world (made on first request); empty without a usable script state.
  PromiseHandle ReadyPromise(ScriptContextState* state);
  PromiseHandle FinishedPromise(ScriptContextState* state);
  AnimationPromiseSlot* ready_slot() const { return ready_promise_; }
  AnimationPromiseSlot* finished_slot() const { return finished_promise_; }
  // Resolves the slot with this animation now, or from a posted task while script is forbidden
  // (nothing when the slot's context is gone).
  void SettlePromiseSafely(AnimationPromiseSlot* slot);

  // Dispatches a queued event at the animation (forgetting it when it is the pending finish).
  void DeliverEvent(Event* event);
  DispatchResult DispatchEventInternal(Event* event) override;
  void AddedEventListener(const InternedString& type, const RegisteredListener& entry) override;
  // Counts the listener's type (a finish listener counts its own feature too).
  void OnListenerAdded(const InternedString& type);
  // Whether script must keep the animation alive: a finish event or finished promise pending, or,
  // until it finished, a finish listener.
  bool KeepsScriptAlive() const;
  bool HasPendingActivity() const override { return KeepsScriptAlive(); }
  void OnContextDestroyed() override { OnContextGone(); }
  void OnContextGone();
  AnimationPlaybackEvent* pending_finish_event() const { return pending_finish_event_; }
  AnimationPlaybackEvent* pending_cancel_event() const { return pending_cancel_event_; }

  const RefString& id() const { return id_; }
  void set_id(const RefString& id) { id_ = id; }

  // Compositor synchronisation. Every state change asks for it; the document's pending
  // animations then prepare each requesting animation before the compositor commit (cancelling
  // and/or starting its compositor copy), start the ones waiting for a start time and complete
  // each after the commit. Copies start only while the compositor runs animations on its own
  // thread; otherwise everything runs on the main thread and a pending start takes the frame's
  // time.
  void RequestCompositorSync(bool effect_changed);
  // The effect is a keyframe effect with keyframe models on the compositor.
  bool HasCompositorCopy() const;
  // Whether the animation may run on the compositor; `ids`, when given, are the elements
  // composited in this frame, which must include the target.
  bool CanRunOnCompositor(const CompositedElementIdSet* ids) const;
  // Hands the effect to the compositor; true when it runs there now.
  bool StartCompositorCopy(const CompositedElementIdSet* ids);
  void CancelCompositorCopy();
  // Makes the compositor link while the compositor runs animations and attaches the target.
  void EnsureCompositorLink();
  void DropCompositorLink();
  PlatformCompositorAnimation* CompositorAnimationOf() override;
  void OnCompositorAnimationStarted(double monotonic_time, uint32_t group) override;
  // Before a commit: false when the animation must wait for the next one (a restart while the
  // compositor has not yet reported the previous start).
  bool PrepareCommit(uint32_t group, const CompositedElementIdSet* ids = nullptr,
                     bool start_on_compositor = false);
  void AfterCommit(double timeline_time);
  void OnCompositorStarted(double timeline_time);
  bool compositor_pending() const { return compositor_pending_; }
  uint32_t compositor_group() const { return compositor_group_; }
  const CompositorSyncRecord* compositor_sync_record() const { return sync_record_.get(); }
  CompositorAnimationLink* compositor_link() const { return compositor_link_; }
  // Tests: keeps the animation off the compositor.
  void set_compositing_disabled_for_testing(bool value) {
    compositing_disabled_for_testing_ = value;
  }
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
  // Marks the animation as replaced by another one standing in for it (or clears the mark): a
  // replaced animation's effect is neither applied to its target nor run on the compositor.
  void SetEffectSuppressed(bool suppressed);
  // Takes the animation's effect off the compositor and drops its compositor link.
  void DetachFromCompositor();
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

  // The slot made on first request for the caller's context; resolved at once when `resolved`.
  AnimationPromiseSlot* EnsurePromiseSlot(AnimationPromiseSlot** slot, uint32_t kind,
                                          ScriptContextState* state, bool resolved);
  // Queues a finish or cancel event on the document's animation-frame queue.
  AnimationPlaybackEvent* QueuePlaybackEvent(const InternedString& type, double current_time);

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
  bool compositor_pending_ = false;
  bool compositing_disabled_for_testing_ = false;
  uint32_t compositor_group_ = 0;
  std::unique_ptr<CompositorSyncRecord> sync_record_;
  CompositorAnimationLink* compositor_link_ = nullptr;
  RefString id_;
  AnimationPromiseSlot* finished_promise_ = nullptr;
  AnimationPromiseSlot* ready_promise_ = nullptr;
  AnimationPlaybackEvent* pending_finish_event_ = nullptr;
  AnimationPlaybackEvent* pending_cancel_event_ = nullptr;
};

// Brackets a state change: opening brings the finished state up to date; closing stores the
// derived play state, settles or resets the promises, marks the animation stale when it entered
// or left idle and requests compositor synchronisation by the scope's change kind.
class PlayStateScope {
 public:
  enum CompositorChange : int32_t {
    kRequestSync = 0,
    kRequestSyncEffectChanged = 1,
    kLeaveCompositor = 2,
  };
  PlayStateScope(Animation* animation, TimingRefreshReason reason,
                 CompositorChange change = kRequestSync);
  ~PlayStateScope();
  PlayStateScope(const PlayStateScope&) = delete;
  PlayStateScope& operator=(const PlayStateScope&) = delete;

 private:
  Animation* animation_;
  AnimationPlayState old_state_;
  CompositorChange change_;
  bool was_updating_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_ANIMATION_H_
