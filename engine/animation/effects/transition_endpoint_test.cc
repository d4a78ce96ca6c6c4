/*
 * Checks who owns the values that pass from a transition endpoint to its property keyframes, their
 * clones and the mix made from a pair. Values are plain numbers from a test interpolator, so a
 * shared or copied value shows up either as an address or as a changed number.
 */
#include "engine/animation/effects/transition_endpoint.h"

#include "engine/animation/interpolation/test/number_test_interpolator.h"
#include "engine/css/properties/style_ids.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

const AnimatedPropertyKey kOpacityKey = AnimatedPropertyKey::ForProperty(kPropertyOpacity);

// The result refers to `interpolator` by address, so each test declares it first and it outlives
// the values made with it.
std::unique_ptr<TypedConvertedValue> Number(const PropertyInterpolator* interpolator,
                                            double value) {
  return TypedConvertedValue::Create(interpolator,
                                     ConvertedValue{std::make_unique<MixNumber>(value), nullptr});
}

double NumberOf(const MixValue* mix) { return mix->AsNumber().value(); }

TEST(TransitionEndpointTest, PropertyKeyframesAndClonesOwnTheirValues) {
  NumberTestInterpolator interpolator(kOpacityKey);
  SnapshotRef snapshot = base::MakeRefCounted<SnapshotNumber>(0.25);
  auto endpoint = TransitionEndpoint::Create(kOpacityKey, Number(&interpolator, 0.25), snapshot);
  endpoint->set_offset(1);
  AnimatedPropertyKeySet properties;
  endpoint->Properties(&properties);
  EXPECT_EQ(properties.size(), 1u);

  base::RefPtr<TransitionPropertyKeyframe> keyframe = endpoint->CreatePropertySpecificKeyframe();
  EXPECT_EQ(keyframe->offset(), 1);
  EXPECT_EQ(keyframe->value()->interpolator(), &interpolator);
  // Differing addresses show that the value was cloned, while the snapshot below is the same
  // object on both sides.
  EXPECT_NE(keyframe->value()->value().mix.get(), endpoint->value()->value().mix.get());
  EXPECT_EQ(keyframe->CompositorSnapshot().get(), snapshot.get());

  // A clone at another offset has its own value: changing it leaves the source alone.
  base::RefPtr<PropertyKeyframe> clone = keyframe->CloneWithOffset(0.5);
  auto& cloned = static_cast<TransitionPropertyKeyframe&>(*clone);
  EXPECT_EQ(cloned.offset(), 0.5);
  // The value is exposed as const, so the cast is needed to change it in place: 0.25 scaled by 4
  // gives 1 in the clone, and the source must still read 0.25.
  const_cast<MixValue*>(cloned.value()->value().mix.get())->Scale(4);
  EXPECT_EQ(NumberOf(keyframe->value()->value().mix.get()), 0.25);
  EXPECT_EQ(NumberOf(cloned.value()->value().mix.get()), 1);
}

TEST(TransitionEndpointTest, AMixMergesBothValuesWithoutSnapshots) {
  NumberTestInterpolator interpolator(kOpacityKey);
  auto start = TransitionPropertyKeyframe::Create(0, TimingFunctionRef(), kCompositeReplace,
                                                  Number(&interpolator, 0.2), nullptr);
  auto end = TransitionPropertyKeyframe::Create(1, TimingFunctionRef(), kCompositeReplace,
                                                Number(&interpolator, 0.8), nullptr);
  base::RefPtr<TransitionValueMix> mix = start->CreateInterpolation(kOpacityKey, *end);
  ASSERT_NE(mix, nullptr);
  EXPECT_EQ(mix->key(), kOpacityKey);
  EXPECT_EQ(mix->start_snapshot(), nullptr);
  ASSERT_TRUE(mix->merged());
  ASSERT_NE(mix->current(), nullptr);
  EXPECT_NE(mix->current(), mix->merged().start.get());  // a clone of the merged start
  // The result is written into current(), halfway from 0.2 to 0.8, which is 0.5. Were current()
  // the merged start itself, this write would destroy the value that later fractions start from.
  mix->merged().start->Interpolate(*mix->merged().end, 0.5, *mix->current());
  EXPECT_DOUBLE_EQ(NumberOf(mix->current()), 0.5);
  EXPECT_EQ(NumberOf(start->value()->value().mix.get()), 0.2);  // the keyframe keeps its value
  // A neutral keyframe has no interpolation.
  base::RefPtr<PropertyKeyframe> neutral = start->MakeNeutral(0, TimingFunctionRef());
  EXPECT_TRUE(neutral->IsNeutral());
  // The null result is what makes a transition model fall back to the schedule's own interpolation
  // for such a pair.
  EXPECT_EQ(
      static_cast<TransitionPropertyKeyframe&>(*neutral).CreateInterpolation(kOpacityKey, *end),
      nullptr);
}

}  // namespace
}  // namespace engine
