#include "engine/animation/effects/animation_effect.h"

#include <cmath>

#include "engine/heap/gc_allocation.h"
#include "engine/heap/test/test_strings.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class TestEffect final : public AnimationEffect {
 public:
  TestEffect(const AnimationTiming& timing, bool keyframe, EffectEventDelegate* delegate = nullptr)
      : AnimationEffect(timing, delegate), keyframe_(keyframe) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  bool IsKeyframeEffect() const override { return keyframe_; }
  void UpdateChildrenAndEffects() const override { ++updates; }
  mutable int updates = 0;

 private:
  bool keyframe_;
};

AnimationTiming Timing(double duration, double count = 1, FillMode fill = FillMode::kNone) {
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  timing.iteration_duration = duration;
  timing.iteration_count = count;
  timing.fill_mode = fill;
  return timing;
}

// Equal, or both NaN.
void ExpectSame(double actual, double expected, const char* what, int row) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " in row " << row << ": " << actual;
  } else {
    EXPECT_NEAR(actual, expected, 1e-9) << what << " in row " << row;
  }
}

TEST(AnimationEffectTest, PhasesIterationsAndProgressFollowTheTimingModel) {
  auto with = [](AnimationTiming timing, auto change) {
    change(timing);
    return timing;
  };
  struct Case {
    AnimationTiming timing;
    bool keyframe;
    double local_time;
    EffectPhase phase;
    double iteration, progress;
    bool in_effect;
  };
  const Case cases[] = {
      // 0: an unresolved time is no phase at all.
      {Timing(1), false, kNaN, EffectPhase::kNone, kNaN, kNaN, false},
      // 1-3: before, inside and after one plain second without fill.
      {with(Timing(1), [](auto& t) { t.start_delay = 1; }), true, 0.5, EffectPhase::kBefore, kNaN,
       kNaN, false},
      {Timing(1, 1), true, 0.25, EffectPhase::kActive, 0, 0.25, true},
      {Timing(1, 1), true, 1.5, EffectPhase::kAfter, kNaN, kNaN, false},
      // 4: a zero duration repeated 3 times, fill forwards, ends on iteration 2 with progress 1.
      {Timing(0, 3, FillMode::kForwards), true, 0, EffectPhase::kAfter, 2, 1, true},
      // 5: count 2 at exactly 2 s holds the end of iteration 1 (progress 1, not 0).
      {Timing(1, 2, FillMode::kForwards), true, 2, EffectPhase::kAfter, 1, 1, true},
      // 6: an infinite duration takes its progress from the iteration start; the iteration is
      // whole.
      {with(Timing(kInf), [](auto& t) { t.iteration_start = 0.5; }), true, 3, EffectPhase::kActive,
       0, 0.5, true},
      // 7-8: alternate runs iteration 1 backwards; alternate-reverse runs iteration 0 backwards.
      {with(Timing(1, 3), [](auto& t) { t.direction = PlaybackDirection::kAlternate; }), true, 1.25,
       EffectPhase::kActive, 1, 0.75, true},
      {with(Timing(1, 3), [](auto& t) { t.direction = PlaybackDirection::kAlternateReverse; }),
       true, 0.25, EffectPhase::kActive, 0, 0.75, true},
      // 9-10: fill auto is none on a keyframe effect and both on any other effect.
      {Timing(1, 1, FillMode::kAuto), true, 2, EffectPhase::kAfter, kNaN, kNaN, false},
      {Timing(1, 1, FillMode::kAuto), false, 2, EffectPhase::kAfter, 0, 1, true},
      // 11: backwards fill shows the start during a positive delay.
      {with(Timing(1, 1, FillMode::kBackwards), [](auto& t) { t.start_delay = 1; }), true, 0.5,
       EffectPhase::kBefore, 0, 0, true},
      // 12: a negative delay starts inside the effect.
      {with(Timing(2), [](auto& t) { t.start_delay = -1; }), true, 0, EffectPhase::kActive, 0, 0.5,
       true},
      // 13: rate 0 lasts for ever and stays at the start offset.
      {with(Timing(1, 2), [](auto& t) { t.playback_rate = 0; }), true, 5, EffectPhase::kActive, 0,
       0, true},
      // 14: a negative effect rate plays from the end.
      {with(Timing(1), [](auto& t) { t.playback_rate = -1; }), true, 0.25, EffectPhase::kActive, 0,
       0.75, true},
      // 15: infinite iterations keep counting.
      {Timing(1, kInf), true, 7.5, EffectPhase::kActive, 7, 0.5, true},
      // 16: an end delay shorter than minus the active duration cuts the effect off before it
      // starts: the after phase at once, filled at 0.
      {with(Timing(1, 1, FillMode::kForwards), [](auto& t) { t.end_delay = -2; }), true, 0,
       EffectPhase::kAfter, 0, 0, true},
      // 17: zero iterations with fill forwards: in effect at progress 0.
      {Timing(1, 0, FillMode::kForwards), true, 0, EffectPhase::kAfter, 0, 0, true},
      // 18: a steps easing sets the progress.
      {with(Timing(1),
            [](auto& t) {
              t.timing_function = TimingFunctionRef::Adopt(StepsEasing::Create(4, 2));
            }),
       true, 0.3, EffectPhase::kActive, 0, 0.25, true},
      // 19: an overshooting curve gives progress above 1 within the iteration.
      {with(Timing(1),
            [](auto& t) {
              t.timing_function =
                  TimingFunctionRef::Adopt(CubicBezierEasing::CreateExplicit(0.5, 2, 0.5, 2));
            }),
       true, 0.5, EffectPhase::kActive, 0, 1.625, true},
      // 20: ending on a fractional iteration start reports a whole iteration.
      {with(Timing(kInf, 2, FillMode::kForwards), [](auto& t) { t.iteration_start = 1.5; }), true,
       4, EffectPhase::kActive, 2, 0.5, true},
  };
  int row = 0;
  for (const Case& c : cases) {
    auto* effect = MakeGarbageCollected<TestEffect>(c.timing, c.keyframe);
    effect->RefreshTiming(c.local_time, TimingRefreshReason::kOnDemand);
    const CachedEffectTiming& timing = effect->FreshTiming();
    EXPECT_EQ(timing.phase, c.phase) << "row " << row;
    ExpectSame(timing.current_iteration, c.iteration, "iteration", row);
    ExpectSame(timing.progress, c.progress, "progress", row);
    EXPECT_EQ(timing.is_in_effect, c.in_effect) << "row " << row;
    EXPECT_EQ(timing.is_in_play, c.phase == EffectPhase::kActive) << "row " << row;
    ++row;
  }
}

TEST(AnimationEffectTest, DerivedDurationsAreZeroSafe) {
  struct Case {
    double duration, count, rate, active, end;
  };
  const Case cases[] = {
      {2, 3, 1, 6, 6},    {2, 3, -2, 3, 3},      {0, kInf, 1, 0, 0},
      {kInf, 0, 1, 0, 0}, {1, 1, 0, kInf, kInf}, {kInf, kInf, 1, kInf, kInf},
  };
  for (const Case& c : cases) {
    AnimationTiming timing = Timing(c.duration, c.count);
    timing.playback_rate = c.rate;
    auto* effect = MakeGarbageCollected<TestEffect>(timing, true);
    EXPECT_EQ(effect->ActiveDuration(), c.active) << c.duration << " x " << c.count;
    EXPECT_EQ(effect->EndTime(), c.end) << c.duration << " x " << c.count;
  }
}

TEST(AnimationEffectTest, RefreshesOnlyWhenTheTimeOrTheTimingChanged) {
  auto* effect = MakeGarbageCollected<TestEffect>(Timing(2, 3), true);
  effect->RefreshTiming(0.5, TimingRefreshReason::kOnDemand);
  EXPECT_EQ(effect->updates, 1);
  effect->RefreshTiming(0.5, TimingRefreshReason::kOnDemand);
  EXPECT_EQ(effect->updates, 1);
  effect->RefreshTiming(kNaN, TimingRefreshReason::kOnDemand);
  effect->RefreshTiming(kNaN, TimingRefreshReason::kOnDemand);  // both NaN: unchanged
  EXPECT_EQ(effect->updates, 2);
  effect->SetTiming(Timing(4, 3));
  effect->RefreshTiming(kNaN, TimingRefreshReason::kOnDemand);
  EXPECT_EQ(effect->updates, 3);

  // At 0.5 s of 2 s iterations, the next iteration is 1.5 s away; in the last iteration it lies
  // beyond the active interval and reads as infinity. Forwards the output changes now; backwards
  // too, while inside the interval.
  effect->SetTiming(Timing(2, 3));
  effect->RefreshTiming(0.5, TimingRefreshReason::kOnDemand);
  EXPECT_EQ(effect->FreshTiming().time_to_forwards_effect_change, 0);
  effect->RefreshTiming(-1, TimingRefreshReason::kOnDemand);
  EXPECT_EQ(effect->FreshTiming().time_to_forwards_effect_change, 1);
  EXPECT_EQ(effect->FreshTiming().time_to_reverse_effect_change, kInf);
}

TEST(AnimationEffectTest, ComputedTimingIsInMillisecondsAndOmitsWhatIsNotInEffect) {
  AnimationTiming timing = Timing(1.5, 2, FillMode::kAuto);
  timing.start_delay = 0.25;
  timing.end_delay = 0.5;
  timing.direction = PlaybackDirection::kAlternateReverse;
  timing.timing_function = TimingFunctionRef::Share(GetPresetCubicBezier(3));
  auto* effect = MakeGarbageCollected<TestEffect>(timing, true);
  effect->RefreshTiming(1.0, TimingRefreshReason::kOnDemand);
  ComputedEffectTiming computed;
  effect->GetComputedTiming(&computed);
  EXPECT_EQ(computed.delay, 250);
  EXPECT_EQ(computed.end_delay, 500);
  EXPECT_EQ(computed.duration, 1500);
  EXPECT_EQ(computed.active_duration, 3000);
  EXPECT_EQ(computed.end_time, 3750);
  EXPECT_EQ(computed.direction, "alternate-reverse");
  EXPECT_EQ(computed.fill, "none");  // auto on a keyframe effect
  EXPECT_EQ(computed.easing, "ease-in-out");
  ASSERT_TRUE(computed.local_time.has_value());
  EXPECT_EQ(*computed.local_time, 1000);
  EXPECT_EQ(*computed.current_iteration, 0);
  effect->RefreshTiming(10, TimingRefreshReason::kOnDemand);
  effect->GetComputedTiming(&computed);
  EXPECT_FALSE(computed.local_time.has_value());
  EXPECT_FALSE(computed.progress.has_value());
  EXPECT_FALSE(computed.current_iteration.has_value());
}

// An owner that records what the effect asks of it.
class RecordingOwner final : public WrappableObject {
 public:
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  bool outdated = false;
  bool started = false;
  bool paused = false;
  bool suppressed = false;
  int ticks = 0;
};

class RecordingHooks final : public EffectOwnerHooks {
 public:
  static RecordingOwner& Of(const WrappableObject& owner) {
    return const_cast<RecordingOwner&>(static_cast<const RecordingOwner&>(owner));
  }
  bool IsOutdated(const WrappableObject& owner) override { return Of(owner).outdated; }
  void TickOnDemand(WrappableObject& owner) override {
    Of(owner).outdated = false;
    ++Of(owner).ticks;
  }
  bool HasStartTime(const WrappableObject& owner) override { return Of(owner).started; }
  bool IsPausedNotForTesting(const WrappableObject& owner) override { return Of(owner).paused; }
  bool IsEffectSuppressed(const WrappableObject& owner) override { return Of(owner).suppressed; }
};

class CountingDelegate final : public EffectEventDelegate {
 public:
  void OnTimingUpdate(AnimationEffect&) override { ++calls; }
  int calls = 0;
};

TEST(AnimationEffectTest, AsksItsOwnerThroughTheHooks) {
  RecordingHooks hooks;
  EffectOwnerHooks* previous = SetEffectOwnerHooks(&hooks);
  auto* owner = MakeGarbageCollected<RecordingOwner>();
  auto* delegate = MakeGarbageCollected<CountingDelegate>();
  auto* effect = MakeGarbageCollected<TestEffect>(Timing(1), true, delegate);

  // Frame updates reach the delegate without an owner, and with one only once it has started
  // or is paused.
  effect->RefreshTiming(0.1, TimingRefreshReason::kAnimationFrame);
  EXPECT_EQ(delegate->calls, 1);
  effect->Attach(owner);
  effect->RefreshTiming(0.2, TimingRefreshReason::kAnimationFrame);
  EXPECT_EQ(delegate->calls, 1);
  owner->paused = true;
  effect->RefreshTiming(0.3, TimingRefreshReason::kAnimationFrame);
  effect->RefreshTiming(0.3, TimingRefreshReason::kOnDemand);
  EXPECT_EQ(delegate->calls, 2);

  // A suppressing owner forces an update at an unchanged time.
  int updates = effect->updates;
  owner->suppressed = true;
  effect->RefreshTiming(0.3, TimingRefreshReason::kOnDemand);
  EXPECT_EQ(effect->updates, updates + 1);

  // An outdated owner is brought up to date before its effect's timing is read.
  owner->outdated = true;
  effect->FreshTiming();
  EXPECT_EQ(owner->ticks, 1);
  effect->FreshTiming();
  EXPECT_EQ(owner->ticks, 1);
  effect->Detach();
  EXPECT_EQ(effect->owner(), nullptr);
  SetEffectOwnerHooks(previous);
}

TEST(AnimationTimingTest, EqualityAndDefaults) {
  const AnimationTiming& defaults = AnimationTiming::DefaultRecord();
  EXPECT_EQ(defaults.fill_mode, FillMode::kAuto);
  EXPECT_TRUE(std::isnan(defaults.iteration_duration));
  EXPECT_EQ(defaults.timing_function.get(), TimingFunction::SharedLinear());
  AnimationTiming copy = defaults;
  EXPECT_TRUE(AnimationTiming::Equals(copy, defaults));  // NaN durations are equal
  copy.timing_function = TimingFunctionRef::Adopt(StepsEasing::Create(1, 2));
  AnimationTiming other = defaults;
  other.timing_function = TimingFunctionRef::Share(StepsEasing::Shared(2));
  EXPECT_TRUE(AnimationTiming::Equals(copy, other));  // equal functions, not the same object
  other.timing_function = TimingFunctionRef();
  EXPECT_FALSE(AnimationTiming::Equals(copy, other));
  copy = defaults;
  copy.iteration_duration = 1;
  EXPECT_FALSE(AnimationTiming::Equals(copy, defaults));
  EXPECT_EQ(SafeRemainder(5, kInf), 5);
  EXPECT_EQ(SafeRemainder(-2.5, 2), -0.5);
}

}  // namespace
}  // namespace engine
