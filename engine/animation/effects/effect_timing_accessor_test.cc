/*
 * Tests both accessors from script and from C++. The first test reads a record through script; the
 * later ones share a fixture that attaches a counting effect to a counting owner, so each write
 * can be checked for its value and for its notifications. Accepted writes must raise both counters
 * once each, and refused writes must leave the record and the counters alone.
 */
#include "engine/animation/effects/effect_timing_accessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/animation/effects/animation_effect.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

// The smallest concrete effect. Its own wrapper record can be null because the test wraps only the
// timing object, not the effect.
class PlainEffect final : public AnimationEffect {
 public:
  using AnimationEffect::AnimationEffect;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
};

using EffectTimingAccessorTest = BindingTest;

TEST_F(EffectTimingAccessorTest, ScriptsReadTheTimingAsSpecified) {
  // Each value is chosen to show a conversion: 0.5 s reads as 500, -0.25 s as -250, and the
  // infinite count as Infinity. Fill and duration keep their defaults, and both read as "auto".
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  timing.start_delay = 0.5;
  timing.end_delay = -0.25;
  timing.iteration_start = 0.5;
  timing.iteration_count = std::numeric_limits<double>::infinity();
  timing.direction = PlaybackDirection::kAlternate;
  timing.timing_function = TimingFunctionRef::Adopt(StepsEasing::Create(3, 0));
  auto* effect = MakeGarbageCollected<PlainEffect>(timing, nullptr);
  SetGlobal("t", WrapNative(effect->CreateTimingObject(), context()->Global(), isolate()));
  EXPECT_EQ(RunString("[t.delay, t.endDelay, t.fill, t.iterationStart, t.iterations, t.duration,"
                      " t.direction, t.easing].join(' ')"),
            "500 -250 auto 0.5 Infinity auto alternate steps(3, start)");
  // Read-only: a write leaves the timing alone.
  EXPECT_EQ(RunString("t.delay = 9; String(t.delay)"), "500");

  // The change goes straight to the effect, past the script object. The same `t` then reads 1250
  // and "both", which shows that getters look at the effect's current record and keep no copy.
  timing.iteration_duration = 1.25;
  timing.fill_mode = FillMode::kBoth;
  effect->SetTiming(timing);
  EXPECT_EQ(RunString("t.duration + ' ' + t.fill"), "1250 both");
  // Any other receiver is refused.
  EXPECT_EQ(RunString("const get = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(t),"
                      " 'delay').get; try { get.call({}); 'read' } catch (e) {"
                      " e instanceof TypeError ? 'refused' : 'other' }"),
            "refused");
}

// An effect that counts the timing-changed notifications, owned by a plain owner whose outdated
// marks the hooks below count.
class NotifiedEffect final : public AnimationEffect {
 public:
  using AnimationEffect::AnimationEffect;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  // Raised by the effect itself. The fixture compares it with the owner's counter to see that both
  // sides hear of a write.
  void OnTimingChanged() override { ++notifications; }
  int notifications = 0;
};

class PlainOwner final : public WrappableObject {
 public:
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  int outdated_marks = 0;
};

// Answers every query with false and ignores ticks, so that the only effect on a test is the count
// of outdated marks.
class CountingHooks final : public EffectOwnerHooks {
 public:
  bool IsOutdated(const WrappableObject&) override { return false; }
  void TickOnDemand(WrappableObject&) override {}
  bool HasStartTime(const WrappableObject&) override { return false; }
  bool IsPausedNotForTesting(const WrappableObject&) override { return false; }
  bool IsEffectSuppressed(const WrappableObject&) override { return false; }
  void MarkOutdated(WrappableObject& owner) override {
    // The cast holds because the fixture attaches its effect to a PlainOwner. An effect with
    // another kind of owner must not be used while these hooks are installed.
    ++static_cast<PlainOwner&>(owner).outdated_marks;
  }
};

class WritableTimingTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // The hooks are installed before the effect is attached, and the previous ones are kept so
    // TearDown can put them back. Without that, later tests would call into a destroyed fixture.
    previous_hooks_ = SetEffectOwnerHooks(&hooks_);
    AnimationTiming timing = AnimationTiming::DefaultRecord();
    // Count and duration differ from the values the tests write, so a write that was lost would
    // show.
    timing.iteration_count = 2;
    timing.iteration_duration = 1;
    // Uses the shared linear instance so that a later test can compare pointers and see whether
    // the function was replaced.
    timing.timing_function = TimingFunctionRef::Share(TimingFunction::SharedLinear());
    effect_ = MakeGarbageCollected<NotifiedEffect>(timing, nullptr);
    owner_ = MakeGarbageCollected<PlainOwner>();
    // Needed for the outdated marks: the hook is given the effect's owner. Attaching counts as
    // neither a notification nor a mark, as the test that expects 0 relies on.
    effect_->Attach(owner_);
    accessor_ = MakeGarbageCollected<WritableEffectTimingAccessor>(effect_);
  }
  void TearDown() override {
    SetEffectOwnerHooks(previous_hooks_);
    BindingTest::TearDown();
  }
  // Notifications and outdated marks agree: both count the successful setters.
  int Notified() const {
    // Checked on every call, so a write that reached only the effect or only its owner fails here
    // even if the returned number is right.
    EXPECT_EQ(effect_->notifications, owner_->outdated_marks);
    return effect_->notifications;
  }

  CountingHooks hooks_;
  EffectOwnerHooks* previous_hooks_ = nullptr;
  NotifiedEffect* effect_ = nullptr;
  PlainOwner* owner_ = nullptr;
  WritableEffectTimingAccessor* accessor_ = nullptr;
};

TEST_F(WritableTimingTest, SettersWriteOneMemberAndNotify) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  accessor_->SetDelay(1500);
  EXPECT_EQ(effect_->timing().start_delay, 1.5);
  accessor_->SetDelay(kInfinity);
  EXPECT_EQ(effect_->timing().start_delay, 0);
  // The end delay is already 0 and NaN gives 0 again. This write changes no value but is still
  // counted in the total below.
  accessor_->SetEndDelay(std::nan(""));
  EXPECT_EQ(effect_->timing().end_delay, 0);
  accessor_->SetEndDelay(-500);
  EXPECT_EQ(effect_->timing().end_delay, -0.5);
  accessor_->SetFill(Str("forwards"));
  EXPECT_EQ(effect_->timing().fill_mode, FillMode::kForwards);
  accessor_->SetDirection(Str("alternate"));
  EXPECT_EQ(effect_->timing().direction, PlaybackDirection::kAlternate);
  BindingErrorState errors;
  // Zero is the lowest accepted count, next to the refused -1 in the following test.
  EXPECT_TRUE(accessor_->SetIterations(0, &errors));
  EXPECT_EQ(effect_->timing().iteration_count, 0);
  EXPECT_TRUE(accessor_->SetIterationStart(0.5, &errors));
  EXPECT_EQ(effect_->timing().iteration_start, 0.5);
  EXPECT_TRUE(accessor_->SetDuration(EffectTimingDuration(Str("auto")), &errors));
  EXPECT_TRUE(std::isnan(effect_->timing().iteration_duration));
  EXPECT_TRUE(accessor_->SetEasing(Str("ease-out"), &errors));
  EXPECT_EQ(effect_->timing().timing_function->ToText(), "ease-out");
  // One error state serves all the calls above, so a single check here covers them.
  EXPECT_FALSE(errors.HadError());
  // Two writes each to the delay and end delay, then one each to fill, direction, iterations,
  // iteration start, duration and easing: 4 + 6 = 10.
  EXPECT_EQ(Notified(), 10);
  // The other members survive each write.
  EXPECT_EQ(effect_->timing().start_delay, 0);
  EXPECT_EQ(effect_->timing().end_delay, -0.5);
  EXPECT_EQ(effect_->timing().fill_mode, FillMode::kForwards);
}

// A refused value leaves the whole record alone and notifies nobody.
TEST_F(WritableTimingTest, ARefusedValueChangesNothingAndNotifiesNobody) {
  // The lambdas capture nothing, so they convert to plain function pointers and the cases fit in a
  // table. Each returns the setter's result.
  struct Case {
    const char* name;
    bool (*set)(WritableEffectTimingAccessor&, BindingErrorState*);
  } cases[] = {
      {"iterations -1", [](WritableEffectTimingAccessor& a,
                           BindingErrorState* e) { return a.SetIterations(-1, e); }},
      {"iterations NaN", [](WritableEffectTimingAccessor& a,
                            BindingErrorState* e) { return a.SetIterations(std::nan(""), e); }},
      {"iteration start -1", [](WritableEffectTimingAccessor& a,
                                BindingErrorState* e) { return a.SetIterationStart(-1, e); }},
      {"duration -5",
       [](WritableEffectTimingAccessor& a, BindingErrorState* e) {
         return a.SetDuration(EffectTimingDuration(-5.0), e);
       }},
      {"duration 1s",
       [](WritableEffectTimingAccessor& a, BindingErrorState* e) {
         return a.SetDuration(EffectTimingDuration(Str("1s")), e);
       }},
      {"two easings",
       [](WritableEffectTimingAccessor& a, BindingErrorState* e) {
         return a.SetEasing(Str("ease-in, ease-out"), e);
       }},
      {"empty easing", [](WritableEffectTimingAccessor& a,
                          BindingErrorState* e) { return a.SetEasing(Str(""), e); }},
  };
  // A copy, not a reference, since a reference could follow the very change the loop is looking
  // for.
  const AnimationTiming before = effect_->timing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case, so an error left by one case cannot make the next one pass.
    BindingErrorState errors;
    EXPECT_FALSE(c.set(*accessor_, &errors));
    EXPECT_EQ(errors.code(), kTypeErrorCode);
    EXPECT_TRUE(AnimationTiming::Equals(effect_->timing(), before));
    // Compares the pointer as well, so replacing the timing function with another object would
    // also be noticed.
    EXPECT_EQ(effect_->timing().timing_function.get(), TimingFunction::SharedLinear());
  }
  EXPECT_EQ(Notified(), 0);
}

TEST_F(WritableTimingTest, ScriptsWriteTheTiming) {
  // Both script objects stand for the same effect, one writable and one read-only, so their
  // prototypes can be compared at the end.
  SetGlobal("t", WrapNative(accessor_, context()->Global(), isolate()));
  SetGlobal("ro", WrapNative(effect_->CreateTimingObject(), context()->Global(), isolate()));
  // The infinite end delay reads back as 0, while the infinite iteration count is kept. The seven
  // assignments give the seven notifications expected next.
  EXPECT_EQ(RunString("t.delay = 1500; t.endDelay = Infinity; t.fill = 'both';"
                      " t.direction = 'reverse'; t.iterations = Infinity; t.duration = 250;"
                      " t.easing = 'steps(2)';"
                      " [t.delay, t.endDelay, t.fill, t.direction, t.iterations, t.duration,"
                      "  t.easing].join(' ')"),
            "1500 0 both reverse Infinity 250 steps(2)");
  EXPECT_EQ(Notified(), 7);
  // Texts outside an enumeration are ignored; refused numbers and texts throw type errors.
  EXPECT_EQ(RunString("t.fill = 'sideways'; t.direction = 'up'; t.fill + ' ' + t.direction"),
            "both reverse");
  // All six assignments must throw, and the iterations and duration set earlier must survive,
  // hence the closing "Infinity 250".
  EXPECT_EQ(RunString("const out = [];"
                      " for (const [k, v] of [['iterations', -1], ['iterations', NaN],"
                      "   ['duration', '1s'], ['duration', -1], ['easing', 'ease, linear'],"
                      "   ['iterationStart', -2]]) {"
                      "   try { t[k] = v; out.push('kept'); }"
                      "   catch (e) { out.push(e instanceof TypeError ? 'type' : 'other'); } }"
                      " out.join(' ') + ' ' + t.iterations + ' ' + t.duration"),
            "type type type type type type Infinity 250");
  EXPECT_EQ(RunString("t.duration = 'auto'; t.duration"), "auto");
  // The earlier 7 plus the write of "auto". The two ignored keywords and the six refused values
  // add nothing.
  EXPECT_EQ(Notified(), 8);
  // The read-only accessor's members stay read-only; the writable one inherits from it.
  EXPECT_EQ(RunString("Object.getPrototypeOf(Object.getPrototypeOf(t)) ==="
                      " Object.getPrototypeOf(ro) ? 'inherits' : 'separate'"),
            "inherits");
}

}  // namespace
}  // namespace engine
