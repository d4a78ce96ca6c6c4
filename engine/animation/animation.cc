#include "engine/animation/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Seconds (times the rate) that a finished animation's timeline may move back before it counts
// as sought back rather than off by accumulated rounding.
constexpr double kFinishedHysteresis = 1e-6;

uint32_t g_last_sequence_number = 0;

Animation& AnimationOf(const WrappableObject& owner) {
  return const_cast<Animation&>(static_cast<const Animation&>(owner));
}

// Effects ask the animation that owns them through these.
class AnimationOwnerHooks final : public EffectOwnerHooks {
 public:
  bool IsOutdated(const WrappableObject& owner) override { return AnimationOf(owner).outdated(); }
  void TickOnDemand(WrappableObject& owner) override {
    Animation& animation = AnimationOf(owner);
    animation.ClearOutdated();
    if (AnimationEffect* effect = animation.effect()) {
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
};

void EnsureOwnerHooks() {
  static AnimationOwnerHooks* const hooks = [] {
    auto* made = new AnimationOwnerHooks();
    SetEffectOwnerHooks(made);
    return made;
  }();
  (void)hooks;
}

bool TimesEqual(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

PlayStateScope::PlayStateScope(Animation* animation, TimingRefreshReason reason)
    : animation_(animation),
      old_state_(animation->play_state_),
      was_updating_(animation->state_being_updated_) {
  animation_->state_being_updated_ = true;
  animation_->UpdateFinishedState(reason);
}

PlayStateScope::~PlayStateScope() {
  AnimationPlayState new_state = animation_->DerivePlayState();
  animation_->play_state_ = new_state;
  if (old_state_ != new_state &&
      (old_state_ == AnimationPlayState::kIdle || new_state == AnimationPlayState::kIdle)) {
    animation_->MarkStale();
  }
  animation_->state_being_updated_ = was_updating_;
}

Animation* Animation::CreateOnTimeline(AnimationEffect* effect, AnimationTimeline* timeline) {
  if (timeline == nullptr) return nullptr;
  auto* animation = MakeGarbageCollected<Animation>(timeline, effect);
  timeline->AnimationCreated(animation);
  return animation;
}

Animation::Animation(AnimationTimeline* timeline, AnimationEffect* effect)
    : sequence_number_(++g_last_sequence_number), timeline_(timeline) {
  EnsureOwnerHooks();
  if (effect != nullptr) AdoptEffect(effect);
  effect_ = effect;
  if (effect != nullptr) effect->Attach(this);
}

void Animation::AdoptEffect(AnimationEffect* effect) {
  WrappableObject* owner = effect->owner();
  if (owner == nullptr || owner == this) return;
  Animation& previous = AnimationOf(*owner);
  previous.Cancel();
  if (previous.effect_ == effect) previous.SetEffect(nullptr);
}

double Animation::TargetEffectEnd() const { return effect_ != nullptr ? effect_->EndTime() : 0; }

bool Animation::IsAtBoundary(double time) const {
  return (playback_rate_ < 0 && time <= 0) || (playback_rate_ > 0 && time >= TargetEffectEnd());
}

double Animation::TimeFromStart() const {
  if (std::isnan(start_time_) || timeline_ == nullptr) return 0;
  return (timeline_->TimeOrZero() - start_time_) * playback_rate_;
}

double Animation::StartTimeFor(double time) const {
  double timeline_time = timeline_ != nullptr ? timeline_->TimeOrZero() : 0;
  return timeline_time - time / playback_rate_;
}

bool Animation::IsActivelyPlaying() const {
  return play_state_ != AnimationPlayState::kIdle && !IsAtBoundary() && !paused_ &&
         !paused_for_testing_;
}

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

void Animation::MarkStale() {
  if (outdated_) return;
  outdated_ = true;
  if (timeline_ != nullptr) timeline_->AnimationMarkedStale(this);
}

void Animation::AdoptStartTime(double time) {
  if (!IsActivelyPlaying()) return;
  double start = playback_rate_ == 0 ? time : time - CurrentTimeInternal() / playback_rate_;
  ApplyStartTime(start);
  if (outdated_) {
    outdated_ = false;
    if (timeline_ != nullptr) timeline_->AnimationNoLongerStale(this);
  }
  current_time_pending_ = false;
}

void Animation::SeekTo(double time, TimingRefreshReason reason) {
  bool limited = IsAtBoundary(time);
  bool was_held = held_;
  held_ = paused_ || playback_rate_ == 0 || limited || std::isnan(start_time_);
  bool outdated = false;
  if (held_) {
    if (!was_held || !TimesEqual(hold_time_, time)) outdated = true;
    hold_time_ = time;
    if (paused_ || playback_rate_ == 0) {
      start_time_ = kNaN;
    } else if (limited && std::isnan(start_time_) &&
               reason == TimingRefreshReason::kAnimationFrame) {
      start_time_ = StartTimeFor(time);
    }
  } else {
    hold_time_ = kNaN;
    start_time_ = StartTimeFor(time);
    finished_ = false;
    outdated = true;
  }
  if (outdated) MarkStale();
}

void Animation::ApplyStartTime(double start_time) {
  bool was_unresolved = std::isnan(start_time_);
  double previous_time = CurrentTimeInternal();
  start_time_ = start_time;
  if (held_ && playback_rate_ != 0) {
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
    RequestTimelineFrame();
  }
}

void Animation::UpdateFinishedState(TimingRefreshReason reason) {
  if (play_state_ == AnimationPlayState::kIdle) return;
  if (held_) {
    double new_time = hold_time_;
    if (play_state_ == AnimationPlayState::kFinished && StartTimeResolved() &&
        timeline_ != nullptr) {
      double calculated = TimeFromStart();
      if (!IsAtBoundary(calculated + playback_rate_ * kFinishedHysteresis)) {
        new_time = calculated;  // the timeline was sought back
      } else if (!IsAtBoundary(hold_time_)) {
        new_time = std::clamp(calculated, 0.0, std::max(0.0, TargetEffectEnd()));  // longer
      }
    }
    SeekTo(new_time, reason);
  } else if (IsAtBoundary(TimeFromStart())) {
    held_ = true;
    hold_time_ = playback_rate_ < 0 ? 0 : TargetEffectEnd();
  }
}

void Animation::ChangeRate(double rate) {
  if (!IsAtBoundary() && !IsPausedProperly() && StartTimeResolved()) {
    current_time_pending_ = true;
  }
  double remembered = CurrentTimeInternal();
  if ((playback_rate_ < 0 && rate >= 0) || (playback_rate_ > 0 && rate <= 0)) finished_ = false;
  playback_rate_ = rate;
  start_time_ = kNaN;
  SeekTo(remembered, TimingRefreshReason::kOnDemand);
}

void Animation::Play(BindingErrorState* errors) {
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  double time = CurrentTimeInternal();
  if (playback_rate_ < 0 && time <= 0 && TargetEffectEnd() == kInfinity) {
    errors->ThrowDomException(
        kInvalidStateErrorCode,
        "An animation of endless length cannot play backwards from its start.");
    return;
  }
  if (!IsActivelyPlaying()) start_time_ = kNaN;
  if (play_state_ == AnimationPlayState::kIdle) {
    held_ = true;
    hold_time_ = 0;
  }
  play_state_ = AnimationPlayState::kUnset;
  finished_ = false;
  if (paused_) {
    paused_ = false;
    SeekTo(CurrentTimeInternal(), TimingRefreshReason::kOnDemand);
  }
  double end = TargetEffectEnd();
  if (playback_rate_ > 0 && (time < 0 || time >= end)) {
    start_time_ = kNaN;
    SeekTo(0, TimingRefreshReason::kOnDemand);
  } else if (playback_rate_ < 0 && (time <= 0 || time > end)) {
    start_time_ = kNaN;
    SeekTo(end, TimingRefreshReason::kOnDemand);
  }
}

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
    new_time = playback_rate_ < 0 ? TargetEffectEnd() : 0;
  }
  play_state_ = AnimationPlayState::kUnset;
  paused_ = true;
  current_time_pending_ = true;
  SeekTo(new_time, TimingRefreshReason::kOnDemand);
}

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
  paused_ = false;
  current_time_pending_ = false;
  start_time_ = StartTimeFor(new_time);
  play_state_ = AnimationPlayState::kFinished;
  RequestTimelineFrame();
}

void Animation::Cancel() {
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  if (play_state_ == AnimationPlayState::kIdle) return;
  paused_ = false;
  held_ = false;
  play_state_ = AnimationPlayState::kIdle;
  start_time_ = kNaN;
  current_time_pending_ = false;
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
  ChangeRate(-playback_rate_);
  Play(errors);
}

void Animation::SetPlaybackRate(double rate) {
  if (!std::isfinite(rate)) return;  // scripts can pass finite rates only
  PlayStateScope scope(this, TimingRefreshReason::kOnDemand);
  if (rate != playback_rate_) ChangeRate(rate);
}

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
  if (play_state_ == AnimationPlayState::kIdle) paused_ = true;
  current_time_pending_ = false;
  play_state_ = AnimationPlayState::kUnset;
  SeekTo(time, TimingRefreshReason::kOnDemand);
  if (DerivePlayState() == AnimationPlayState::kFinished) start_time_ = StartTimeFor(time);
}

void Animation::SetStartTime(double milliseconds) {
  double start_time = milliseconds / 1000;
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

void Animation::Trace(GcTracer* tracer) const {
  tracer->TraceMember(effect_);
  tracer->TraceMember(timeline_);
}

}  // namespace engine
