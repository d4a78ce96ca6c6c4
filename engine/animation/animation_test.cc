#include "engine/animation/animation.h"

#include <cmath>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/test/test_strings.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

class TestTimeline final : public AnimationTimeline {
 public:
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  double CurrentTime() override { return time; }
  void RequestFrame() override { ++frames; }
  void AnimationCreated(WrappableObject*) override { ++created; }
  void AnimationMarkedStale(WrappableObject*) override { ++stale; }
  void AnimationNoLongerStale(WrappableObject*) override { --stale; }
  double time = 0;
  int frames = 0;
  int created = 0;
  int stale = 0;
};

class PlainEffect final : public AnimationEffect {
 public:
  using AnimationEffect::AnimationEffect;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
};

AnimationEffect* EffectOf(double duration, double count = 1) {
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  timing.iteration_duration = duration;
  timing.iteration_count = count;
  timing.fill_mode = FillMode::kForwards;
  return MakeGarbageCollected<PlainEffect>(timing, nullptr);
}

class AnimationTest : public testing::Test {
 protected:
  Animation* Make(double duration, double count = 1) {
    return Animation::CreateOnTimeline(EffectOf(duration, count), timeline_);
  }
  TestTimeline* timeline_ = MakeGarbageCollected<TestTimeline>();
  BindingErrorState errors_;
};

TEST_F(AnimationTest, PlaysFromIdleThroughPendingToRunningAndFinished) {
  EXPECT_EQ(Animation::CreateOnTimeline(EffectOf(1), nullptr), nullptr);
  Animation* animation = Make(2);
  EXPECT_EQ(timeline_->created, 1);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kIdle);
  EXPECT_EQ(animation->hold_time(), 0);
  EXPECT_TRUE(std::isnan(animation->CurrentTime()));  // idle: null to script

  animation->Play(&errors_);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kPending);
  EXPECT_TRUE(std::isnan(animation->StartTime()));
  EXPECT_TRUE(animation->held());
  EXPECT_EQ(animation->CurrentTime(), 0);

  timeline_->time = 5;
  animation->SetStartTime(5000);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kRunning);
  timeline_->time = 6.5;
  EXPECT_EQ(animation->CurrentTime(), 1500);
  timeline_->time = 8;
  EXPECT_EQ(animation->CurrentTime(), 2000);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kFinished);
  // Setting the start time to its present value changes nothing.
  double start = animation->StartTime();
  animation->SetStartTime(start);
  EXPECT_EQ(animation->StartTime(), start);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kFinished);
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(AnimationTest, PlayingAFinishedAnimationRewinds) {
  struct Case {
    double rate;
    double expected_time;  // ms after play
  };
  // Forwards the play rewinds to 0; backwards from a current time of 0 it seeks to the end.
  const Case cases[] = {{1, 0}, {-1, 3000}};
  for (const Case& c : cases) {
    Animation* animation = Make(3);
    animation->SetPlaybackRate(c.rate);
    animation->SetCurrentTime(c.rate > 0 ? 3000 : 0);
    animation->Play(&errors_);
    EXPECT_EQ(animation->CurrentTime(), c.expected_time) << c.rate;
    EXPECT_EQ(animation->play_state(), AnimationPlayState::kPending) << c.rate;
  }
}

TEST_F(AnimationTest, CurrentTimeSetOnAnIdleAnimationPausesIt) {
  Animation* animation = Make(4);
  animation->SetCurrentTime(1000);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kPaused);
  EXPECT_EQ(animation->CurrentTime(), 1000);
  EXPECT_TRUE(std::isnan(animation->StartTime()));

  // A current time that leaves the animation finished sets the start time so that it reads back.
  Animation* running = Make(2);
  timeline_->time = 10;
  running->Play(&errors_);
  running->SetStartTime(10000);
  running->SetCurrentTime(2500);
  EXPECT_EQ(running->play_state(), AnimationPlayState::kFinished);
  EXPECT_EQ(running->StartTime(), 10000 - 2500);
  EXPECT_EQ(running->CurrentTime(), 2500);
}

TEST_F(AnimationTest, ReverseAtRateZeroDoesNothingAndRateFlipsClearTheFinishedFlag) {
  Animation* animation = Make(2);
  animation->SetPlaybackRate(0);
  animation->Reverse(&errors_);
  EXPECT_EQ(animation->playback_rate(), 0);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kIdle);
  EXPECT_FALSE(errors_.HadError());

  Animation* finished = Make(1);
  finished->Finish(&errors_);
  EXPECT_EQ(finished->play_state(), AnimationPlayState::kFinished);
  double start = finished->StartTime();
  finished->Finish(&errors_);  // finishing again keeps the start time
  EXPECT_EQ(finished->StartTime(), start);
  finished->Reverse(&errors_);
  EXPECT_EQ(finished->playback_rate(), -1);
  EXPECT_FALSE(finished->finished_flag());
  EXPECT_EQ(finished->play_state(), AnimationPlayState::kPending);
  EXPECT_EQ(finished->CurrentTime(), 1000);
}

TEST_F(AnimationTest, RefusesTheFourImpossibleRequests) {
  struct Case {
    const char* what;
    double duration, count, rate;
    void (*request)(Animation*, BindingErrorState*);
  };
  const Case cases[] = {
      {"play backwards from the start of an endless effect", 1, kInf, -1,
       [](Animation* a, BindingErrorState* e) { a->Play(e); }},
      {"pause an idle endless effect backwards", 1, kInf, -1,
       [](Animation* a, BindingErrorState* e) { a->Pause(e); }},
      {"finish at rate 0", 1, 1, 0, [](Animation* a, BindingErrorState* e) { a->Finish(e); }},
      {"finish an endless effect", 1, kInf, 1,
       [](Animation* a, BindingErrorState* e) { a->Finish(e); }},
      {"reverse to backwards from the start of an endless effect", 1, kInf, 1,
       [](Animation* a, BindingErrorState* e) { a->Reverse(e); }},
  };
  for (const Case& c : cases) {
    Animation* animation = Make(c.duration, c.count);
    animation->SetPlaybackRate(c.rate);
    BindingErrorState errors;
    c.request(animation, &errors);
    EXPECT_EQ(errors.code(), kInvalidStateErrorCode) << c.what;
    // A refused request leaves the animation as it was.
    EXPECT_EQ(animation->play_state(), AnimationPlayState::kIdle) << c.what;
    EXPECT_EQ(animation->playback_rate(), c.rate) << c.what;
  }
}

TEST_F(AnimationTest, AdoptingAStartTimeKeepsTheCurrentTime) {
  Animation* animation = Make(4);
  animation->SetCurrentTime(1000);  // paused at 1 s
  animation->AdoptStartTime(9);     // not actively playing: nothing
  EXPECT_TRUE(std::isnan(animation->StartTime()));
  animation->Play(&errors_);
  int stale = timeline_->stale;
  timeline_->time = 9;
  animation->AdoptStartTime(9);
  EXPECT_EQ(animation->StartTime(), 8000);  // 9 s less the 1 s already played
  EXPECT_FALSE(animation->outdated());
  EXPECT_LE(timeline_->stale, stale);
  timeline_->time = 10;
  EXPECT_EQ(animation->CurrentTime(), 2000);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kRunning);
}

TEST_F(AnimationTest, PausesAndResumes) {
  Animation* animation = Make(10);
  timeline_->time = 1;
  animation->Play(&errors_);
  animation->SetStartTime(1000);
  timeline_->time = 3;
  animation->Pause(&errors_);
  // Pending until the pause takes effect (the current time is still to be fixed).
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kPending);
  EXPECT_EQ(animation->CurrentTime(), 2000);
  timeline_->time = 7;
  EXPECT_EQ(animation->CurrentTime(), 2000);  // held while paused
  animation->Resume();
  EXPECT_FALSE(animation->paused());
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kPending);
  EXPECT_EQ(animation->CurrentTime(), 2000);
  animation->Cancel();
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kIdle);
  EXPECT_TRUE(std::isnan(animation->CurrentTime()));
}

TEST_F(AnimationTest, AnEffectHasOneAnimation) {
  AnimationEffect* effect = EffectOf(2);
  Animation* first = Animation::CreateOnTimeline(effect, timeline_);
  first->Play(&errors_);
  Animation* second = Animation::CreateOnTimeline(effect, timeline_);
  EXPECT_EQ(effect->owner(), second);
  EXPECT_EQ(first->effect(), nullptr);
  EXPECT_EQ(first->play_state(), AnimationPlayState::kIdle);
  EXPECT_LT(first->sequence_number(), second->sequence_number());
  first->SetEffect(effect);
  EXPECT_EQ(second->effect(), nullptr);
  EXPECT_EQ(effect->owner(), first);

  // The effect reads its animation's time through the owner hooks once the animation is stale.
  first->SetCurrentTime(500);
  EXPECT_TRUE(first->outdated());
  EXPECT_EQ(effect->FreshTiming().progress, 0.25);
  EXPECT_FALSE(first->outdated());
}

// Tick on an animation frame: the finished flag is set on arrival at the end whether or not
// anyone listens (no listener, no document: no event), and a finished animation that will not
// change by itself reports no further work.
TEST_F(AnimationTest, TickMarksArrivalOnceAndStopsWhenFinished) {
  Animation* animation = Make(2);
  animation->Play(&errors_);
  animation->AdoptStartTime(0);
  timeline_->time = 1;
  EXPECT_TRUE(animation->Tick(TimingRefreshReason::kAnimationFrame));
  EXPECT_FALSE(animation->finished_flag());
  EXPECT_EQ(animation->TimeToNextChange(), 0);  // active: changes every frame

  timeline_->time = 3;
  // An on-demand tick at the end sets nothing: only animation frames mark the arrival.
  EXPECT_TRUE(animation->Tick(TimingRefreshReason::kOnDemand));
  EXPECT_FALSE(animation->finished_flag());
  EXPECT_FALSE(animation->Tick(TimingRefreshReason::kAnimationFrame));
  EXPECT_TRUE(animation->finished_flag());
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kFinished);
  EXPECT_EQ(animation->pending_finish_event(), nullptr);
  EXPECT_EQ(animation->TimeToNextChange(), kInf);  // held at the end
  EXPECT_FALSE(animation->KeepsScriptAlive());
}

TEST_F(AnimationTest, TimeToNextChangeFollowsThePhaseAndTheRate) {
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  timing.start_delay = 4;
  timing.iteration_duration = 1;
  Animation* animation = Animation::CreateOnTimeline(
      MakeGarbageCollected<PlainEffect>(timing, nullptr), timeline_);
  EXPECT_EQ(animation->TimeToNextChange(), kInf);  // idle: no start time
  animation->Play(&errors_);
  animation->AdoptStartTime(0);
  timeline_->time = 1;
  animation->Tick(TimingRefreshReason::kAnimationFrame);
  EXPECT_DOUBLE_EQ(animation->TimeToNextChange(), 3);  // before the delay ends
  animation->SetPlaybackRate(2);
  animation->AdoptStartTime(1);
  animation->Tick(TimingRefreshReason::kAnimationFrame);
  EXPECT_DOUBLE_EQ(animation->TimeToNextChange(), 1.5);
  animation->Pause(&errors_);
  EXPECT_EQ(animation->TimeToNextChange(), kInf);
}

// Playing backwards from exactly 0 hands the effect a negative time: an effect without delay is
// then before its start, shown only when it fills backwards.
TEST_F(AnimationTest, BackwardsAtZeroPutsTheEffectBeforeItsStart) {
  for (FillMode fill : {FillMode::kBackwards, FillMode::kNone}) {
    AnimationTiming timing = AnimationTiming::DefaultRecord();
    timing.iteration_duration = 1;
    timing.fill_mode = fill;
    auto* effect = MakeGarbageCollected<PlainEffect>(timing, nullptr);
    Animation* animation = Animation::CreateOnTimeline(effect, timeline_);
    animation->SetPlaybackRate(-1);
    animation->SetCurrentTime(0);
    animation->Tick(TimingRefreshReason::kAnimationFrame);
    EXPECT_EQ(effect->FreshTiming().phase, EffectPhase::kBefore);
    EXPECT_EQ(effect->FreshTiming().is_in_effect, fill == FillMode::kBackwards);
  }
}

// The main-thread commit: a play waits for the commit, which starts it at the timeline's time; a
// pause takes effect at the commit.
TEST_F(AnimationTest, CommitStartsPendingPlaysAndPauses) {
  Animation* animation = Make(10);
  animation->Play(&errors_);
  EXPECT_TRUE(animation->compositor_pending());
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kPending);
  timeline_->time = 5;
  ASSERT_TRUE(animation->PrepareCommit(7));
  EXPECT_EQ(animation->compositor_group(), 7u);
  animation->OnCompositorStarted(timeline_->time);
  animation->AfterCommit(timeline_->time);
  EXPECT_FALSE(animation->compositor_pending());
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kRunning);
  EXPECT_DOUBLE_EQ(animation->StartTime(), 5000);

  timeline_->time = 6;
  animation->Pause(&errors_);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kPending);
  ASSERT_TRUE(animation->PrepareCommit(8));
  animation->AfterCommit(timeline_->time);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kPaused);
  EXPECT_DOUBLE_EQ(animation->CurrentTime(), 1000);
}

}  // namespace
}  // namespace engine
