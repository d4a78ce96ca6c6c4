#include "engine/animation/interpolation/transition_interpolation.h"

#include <utility>

#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

base::RefPtr<TransitionPropertyKeyframe> TransitionPropertyKeyframe::Create(
    double offset, TimingFunctionRef easing, int32_t composite,
    std::unique_ptr<TypedConvertedValue> value, SnapshotRef snapshot) {
  return base::MakeRefCounted<TransitionPropertyKeyframe>(offset, std::move(easing), composite,
                                                          std::move(value), std::move(snapshot));
}

TransitionPropertyKeyframe::TransitionPropertyKeyframe(double offset, TimingFunctionRef easing,
                                                       int32_t composite,
                                                       std::unique_ptr<TypedConvertedValue> value,
                                                       SnapshotRef snapshot)
    : PropertyKeyframe(offset, std::move(easing), composite),
      value_(std::move(value)),
      snapshot_(std::move(snapshot)) {}

base::RefPtr<PropertyKeyframe> TransitionPropertyKeyframe::MakeNeutral(
    double offset, TimingFunctionRef easing) const {
  return Create(offset, std::move(easing), kCompositeAdd, nullptr, nullptr);
}

base::RefPtr<PropertyKeyframe> TransitionPropertyKeyframe::CloneWithOffset(double offset) const {
  return Create(offset, EasingRef(), composite(), value_ != nullptr ? value_->Clone() : nullptr,
                snapshot_);
}

base::RefPtr<TransitionValueMix> TransitionPropertyKeyframe::CreateInterpolation(
    const AnimatedPropertyKey& key, const TransitionPropertyKeyframe& end) const {
  if (value_ == nullptr || end.value_ == nullptr) return nullptr;
  return TransitionValueMix::Create(key, value_->interpolator(), value_->value().Clone(),
                                    end.value_->value().Clone(), snapshot_, end.snapshot_);
}

base::RefPtr<TransitionValueMix> TransitionValueMix::Create(
    const AnimatedPropertyKey& key, const PropertyInterpolator* interpolator, ConvertedValue start,
    ConvertedValue end, SnapshotRef start_snapshot, SnapshotRef end_snapshot) {
  return base::MakeRefCounted<TransitionValueMix>(key, interpolator, std::move(start),
                                                  std::move(end), std::move(start_snapshot),
                                                  std::move(end_snapshot));
}

TransitionValueMix::TransitionValueMix(const AnimatedPropertyKey& key,
                                       const PropertyInterpolator* interpolator,
                                       ConvertedValue start, ConvertedValue end,
                                       SnapshotRef start_snapshot, SnapshotRef end_snapshot)
    : key_(key),
      interpolator_(interpolator),
      start_(std::move(start)),
      end_(std::move(end)),
      start_snapshot_(std::move(start_snapshot)),
      end_snapshot_(std::move(end_snapshot)) {
  AnimatedPropertyKeyTraits::Acquire(key_);
  // Both values came from one interpolator, so they are expected to merge; when they do not
  // (an empty value, values of different shapes) the mix holds no current value.
  if (interpolator_ != nullptr && start_ && end_) {
    merged_ = interpolator_->MergeSingles(start_.Clone(), end_.Clone());
  }
  if (merged_) current_ = merged_.start->Clone();
}

TransitionValueMix::~TransitionValueMix() { AnimatedPropertyKeyTraits::Release(key_); }

}  // namespace engine
