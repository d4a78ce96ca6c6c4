#include "engine/animation/interpolation/transition_interpolation.h"

#include <cmath>
#include <memory>

#include "engine/animation/interpolation/computed_value_snapshots.h"
#include "engine/animation/interpolation/mix_value.h"
#include "engine/animation/interpolation/test/number_test_interpolator.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "gtest/gtest.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

ConvertedValue Number(double value) { return {std::make_unique<MixNumber>(value), nullptr}; }

class TransitionValueMixTest : public testing::Test {
 protected:
  TransitionValueMixTest() { state_.SetStyle(ComputedStyle::Create()); }

  base::RefPtr<TransitionValueMix> Mix(double from, double to, SnapshotRef start = nullptr,
                                       SnapshotRef end = nullptr) {
    return TransitionValueMix::Create(key_, &interpolator_, Number(from), Number(to),
                                      std::move(start), std::move(end));
  }
  // The value Apply writes at `fraction`.
  double AppliedAt(TransitionValueMix& mix, double fraction) {
    mix.Interpolate(0, fraction);
    interpolator_.applied.clear();
    mix.Apply(state_);
    EXPECT_EQ(interpolator_.applied.size(), 1u);
    return interpolator_.applied.empty() ? std::nan("") : interpolator_.applied.back();
  }

  AnimatedPropertyKey key_ = AnimatedPropertyKey::ForProperty(kPropertyOpacity);
  NumberTestInterpolator interpolator_{key_};
  StyleResolutionState state_{nullptr, ElementStyleContext(), nullptr, nullptr};
};

TEST_F(TransitionValueMixTest, ShowsTheEndValuesAtTheEndsAndTheMixBetween) {
  auto mix = Mix(10, 20);
  struct Case {
    double fraction;
    double applied;
  } cases[] = {{0, 10}, {1, 20}, {0.25, 12.5}, {1.5, 25}, {-0.5, 5}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(AppliedAt(*mix, c.fraction), c.applied) << c.fraction;
}

// The current value is mixed once per moment: a second request for the same moment keeps it.
TEST_F(TransitionValueMixTest, ASecondRequestForTheSameMomentDoesNothing) {
  auto mix = Mix(0, 100);
  mix->Interpolate(0, 0.5);
  ASSERT_NE(mix->current(), nullptr);
  mix->current()->AsNumber().Scale(2);  // marks the mixed value
  mix->Interpolate(0, 0.5);
  EXPECT_DOUBLE_EQ(mix->current()->AsNumber().value(), 100);
  mix->Interpolate(1, 0.5);  // another iteration is another moment
  EXPECT_DOUBLE_EQ(mix->current()->AsNumber().value(), 50);
}

TEST_F(TransitionValueMixTest, TypedValueIsAnIndependentCopy) {
  auto mix = Mix(0, 8);
  mix->Interpolate(0, 0.25);
  std::unique_ptr<TypedConvertedValue> value = mix->CurrentTypedValue();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->interpolator(), &interpolator_);
  EXPECT_DOUBLE_EQ(value->value().mix->AsNumber().value(), 2);
  mix->Interpolate(0, 0.75);
  EXPECT_DOUBLE_EQ(value->value().mix->AsNumber().value(), 2);
  mix->Interpolate(0, 1);
  EXPECT_DOUBLE_EQ(mix->CurrentTypedValue()->value().mix->AsNumber().value(), 8);
}

TEST_F(TransitionValueMixTest, CompositorValueMixesSnapshotsOfOneKind) {
  SnapshotRef zero = base::MakeRefCounted<SnapshotNumber>(0);
  SnapshotRef ten = base::MakeRefCounted<SnapshotNumber>(10);
  SnapshotRef other = base::MakeRefCounted<SnapshotNumberAndFlag>(10, 1);
  auto same = Mix(0, 10, zero, ten);
  same->Interpolate(0, 0.5);
  SnapshotRef mixed = same->CurrentCompositorValue();
  ASSERT_NE(mixed.get(), nullptr);
  EXPECT_DOUBLE_EQ(static_cast<const SnapshotNumber&>(*mixed).value(), 5);

  struct Case {
    double fraction;
    bool end;
  } cases[] = {{0.49, false}, {0.5, true}, {0, false}, {1, true}, {std::nan(""), true}};
  for (const Case& c : cases) {
    auto different = Mix(0, 10, zero, other);
    different->Interpolate(0, c.fraction);
    EXPECT_EQ(different->CurrentCompositorValue().get(), c.end ? other.get() : zero.get())
        << c.fraction;
  }
  // Without snapshots there is no compositor value.
  auto bare = Mix(0, 10);
  bare->Interpolate(0, 0.5);
  EXPECT_EQ(bare->CurrentCompositorValue().get(), nullptr);
}

}  // namespace
}  // namespace engine
