#include "engine/animation/effects/effect_timing_accessor.h"

#include <gtest/gtest.h>

#include "engine/animation/effects/animation_effect.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

class PlainEffect final : public AnimationEffect {
 public:
  using AnimationEffect::AnimationEffect;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
};

using EffectTimingAccessorTest = BindingTest;

TEST_F(EffectTimingAccessorTest, ScriptsReadTheTimingAsSpecified) {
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

}  // namespace
}  // namespace engine
