// Transition keyframes and their interpolation: a style-driven transition carries its two values
// already converted (the value before the change, perhaps a running animation's current value,
// and the new computed value), so its property keyframes hold TypedConvertedValues rather than
// style values, and the interpolation between them (TransitionValueMix) merges the two once.
//
//   auto start = TransitionPropertyKeyframe::Create(0, easing, kCompositeReplace,
//                                                   std::move(from), from_snapshot);
//   auto end = TransitionPropertyKeyframe::Create(1, easing, kCompositeReplace, std::move(to),
//                                                 to_snapshot);
//   base::RefPtr<TransitionValueMix> mix = start->CreateInterpolation(key, *end);
//
// Keyframes are immutable; a mix changes only its current MixValue and its two cached members.
// Snapshots may be null (the converted values still interpolate). Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_TRANSITION_INTERPOLATION_H_
#define ENGINE_ANIMATION_INTERPOLATION_TRANSITION_INTERPOLATION_H_

#include <stdint.h>

#include <memory>

#include "engine/animation/interpolation/computed_value_snapshots.h"
#include "engine/animation/interpolation/converted_value.h"
#include "engine/animation/interpolation/keyframe_pair_interpolation.h"
#include "engine/animation/interpolation/property_keyframe.h"

namespace engine {

class StyleResolutionState;
class TransitionValueMix;

class TransitionPropertyKeyframe final : public PropertyKeyframe {
 public:
  // The easing, value and snapshot are moved in. A null value makes a neutral keyframe.
  static base::RefPtr<TransitionPropertyKeyframe> Create(double offset, TimingFunctionRef easing,
                                                         int32_t composite,
                                                         std::unique_ptr<TypedConvertedValue> value,
                                                         SnapshotRef snapshot);
  TransitionPropertyKeyframe(double offset, TimingFunctionRef easing, int32_t composite,
                             std::unique_ptr<TypedConvertedValue> value, SnapshotRef snapshot);

  const TypedConvertedValue* value() const { return value_.get(); }
  // The snapshot with one more reference (may be null).
  SnapshotRef CompositorSnapshot() const override { return snapshot_; }

  bool IsNeutral() const override { return value_ == nullptr; }
  base::RefPtr<PropertyKeyframe> MakeNeutral(double offset,
                                             TimingFunctionRef easing) const override;
  // A keyframe at `offset` with the same easing and composite mode, its own clone of the value
  // and the same snapshot.
  base::RefPtr<PropertyKeyframe> CloneWithOffset(double offset) const override;

  // The interpolation from this keyframe to `end`, through this keyframe's interpolator, over
  // clones of both values; null when either keyframe is neutral.
  base::RefPtr<TransitionValueMix> CreateInterpolation(const AnimatedPropertyKey& key,
                                                       const TransitionPropertyKeyframe& end) const;

 private:
  TimingFunctionRef EasingRef() const { return TimingFunctionRef::Share(easing()); }

  std::unique_ptr<TypedConvertedValue> value_;
  SnapshotRef snapshot_;
};

class TransitionValueMix final : public Interpolation {
 public:
  // Merges clones of `start` and `end` with the interpolator's MergeSingles; the current value
  // starts as a clone of the merged start (none when the two did not merge).
  static base::RefPtr<TransitionValueMix> Create(const AnimatedPropertyKey& key,
                                                 const PropertyInterpolator* interpolator,
                                                 ConvertedValue start, ConvertedValue end,
                                                 SnapshotRef start_snapshot,
                                                 SnapshotRef end_snapshot);
  TransitionValueMix(const AnimatedPropertyKey& key, const PropertyInterpolator* interpolator,
                     ConvertedValue start, ConvertedValue end, SnapshotRef start_snapshot,
                     SnapshotRef end_snapshot);
  ~TransitionValueMix() override;

  const AnimatedPropertyKey& key() const override { return key_; }
  // Mixes the merged values at `fraction` (skipped when asked again for the same moment, and at
  // 0 and 1, where the end values themselves are shown).
  void Interpolate(int32_t iteration, double fraction) override;
  // Applies the value shown at the cached fraction to the style `state` builds.
  void Apply(StyleResolutionState& state) const;
  // A copy of the value shown, with its interpolator (null when there is none).
  std::unique_ptr<TypedConvertedValue> CurrentTypedValue() const;
  // The compositor's value at the cached fraction: the snapshots mixed when both are of one
  // kind, else the start below one half and the end from one half on (null without them).
  SnapshotRef CurrentCompositorValue() const;
  double cached_fraction() const { return cached_fraction_; }

  const PropertyInterpolator* interpolator() const { return interpolator_; }
  const ConvertedValue& start() const { return start_; }
  const ConvertedValue& end() const { return end_; }
  const ConvertedPair& merged() const { return merged_; }
  const ComputedValueSnapshot* start_snapshot() const { return start_snapshot_.get(); }
  const ComputedValueSnapshot* end_snapshot() const { return end_snapshot_.get(); }
  // The value mixed so far (null when the values did not merge).
  MixValue* current() const { return current_.get(); }

 private:
  AnimatedPropertyKey key_;
  const PropertyInterpolator* interpolator_;
  ConvertedValue start_;
  ConvertedValue end_;
  ConvertedPair merged_;
  SnapshotRef start_snapshot_;
  SnapshotRef end_snapshot_;
  // The interpolable and fixed parts shown at the cached fraction.
  const MixValue* ShownMix() const;
  const FixedPart* ShownFixed() const;

  double cached_fraction_ = 0;
  int32_t cached_iteration_ = 0;
  std::unique_ptr<MixValue> current_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_TRANSITION_INTERPOLATION_H_
