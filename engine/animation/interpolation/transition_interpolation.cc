/*
 * Runs a transition between two property values that are already converted. A
 * TransitionPropertyKeyframe owns one such value and may hold a snapshot; CreateInterpolation
 * clones the values of two keyframes into a TransitionValueMix, which merges them once, in its
 * constructor. Interpolate then records the fraction and updates the current mix. Apply,
 * CurrentTypedValue and CurrentCompositorValue read what the last Interpolate left, so it has to
 * run before them for each new fraction.
 */
#include "engine/animation/interpolation/transition_interpolation.h"

#include <utility>

#include "engine/animation/interpolation/interpolation_handler_registry.h"
#include "engine/animation/interpolation/property_interpolator.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/resolver/style_resolution_state.h"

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
  // A neutral keyframe has neither value nor snapshot and adds to what lies beneath.
  // CreateInterpolation returns null for a pair containing one.
  return Create(offset, std::move(easing), kCompositeAdd, nullptr, nullptr);
}

base::RefPtr<PropertyKeyframe> TransitionPropertyKeyframe::CloneWithOffset(double offset) const {
  // The value has a single owner and must be cloned, while the snapshot is shared by reference.
  return Create(offset, EasingRef(), composite(), value_ != nullptr ? value_->Clone() : nullptr,
                snapshot_);
}

base::RefPtr<TransitionValueMix> TransitionPropertyKeyframe::CreateInterpolation(
    const AnimatedPropertyKey& key, const TransitionPropertyKeyframe& end) const {
  if (value_ == nullptr || end.value_ == nullptr) return nullptr;
  // The start's interpolator serves both values. They are cloned, so the mix does not depend on
  // the keyframes' own copies.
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
  // Paired with the Release in the destructor; the key stays acquired for the lifetime of the mix.
  AnimatedPropertyKeyTraits::Acquire(key_);
  // Both values came from one interpolator, so they are expected to merge; when they do not
  // (an empty value, values of different shapes) the mix holds no current value.
  if (interpolator_ != nullptr && start_ && end_) {
    // MergeSingles consumes its arguments, so it gets clones: the unmerged `start_` and `end_` are
    // still needed, as they are what is shown at 0 and 1.
    merged_ = interpolator_->MergeSingles(start_.Clone(), end_.Clone());
  }
  // Cloning the start gives a buffer of the right shape for Interpolate to overwrite.
  if (merged_) current_ = merged_.start->Clone();
}

TransitionValueMix::~TransitionValueMix() { AnimatedPropertyKeyTraits::Release(key_); }

void TransitionValueMix::Interpolate(int32_t iteration, double fraction) {
  if (fraction == cached_fraction_ && iteration == cached_iteration_) return;
  // At exactly 0 or 1 the end values are shown directly, so `current_` keeps its older content.
  // Fractions such as 1.1 are still mixed.
  if (fraction != 0 && fraction != 1 && merged_ && current_ != nullptr) {
    merged_.start->Interpolate(*merged_.end, fraction, *current_);
  }
  cached_fraction_ = fraction;
  cached_iteration_ = iteration;
}

const MixValue* TransitionValueMix::ShownMix() const {
  if (cached_fraction_ == 0) return start_.mix.get();
  if (cached_fraction_ == 1) return end_.mix.get();
  // Null when the values did not merge, so between the ends there is nothing to show.
  return current_.get();
}

// Must choose by the same fractions as ShownMix, since a mix is only meaningful with the fixed
// part that belongs to it.
const FixedPart* TransitionValueMix::ShownFixed() const {
  if (cached_fraction_ == 0) return start_.fixed.get();
  if (cached_fraction_ == 1) return end_.fixed.get();
  return merged_.fixed.get();
}

void TransitionValueMix::Apply(StyleResolutionState& state) const {
  const MixValue* mix = ShownMix();
  // With nothing to show, the style is left as it is.
  if (interpolator_ == nullptr || mix == nullptr) return;
  // The registry lives on the stack and the context points to it, so the context must not be kept
  // beyond this call.
  InterpolationHandlerRegistry registry(PropertyRegistry::OfDocument(state.document()));
  InterpolationContext context{&registry, &state, state.style()};
  interpolator_->Apply(*mix, ShownFixed(), context);
}

std::unique_ptr<TypedConvertedValue> TransitionValueMix::CurrentTypedValue() const {
  const MixValue* mix = ShownMix();
  if (mix == nullptr) return nullptr;
  // The mix is cloned because the next Interpolate may overwrite `current_`. The fixed part is
  // shared instead, and the cast is there because the reference pointer takes a non-const object.
  return TypedConvertedValue::Create(
      interpolator_,
      ConvertedValue{mix->Clone(), base::RefPtr<FixedPart>(const_cast<FixedPart*>(ShownFixed()))});
}

SnapshotRef TransitionValueMix::CurrentCompositorValue() const {
  if (!start_snapshot_ || !end_snapshot_) {
    // With one snapshot missing the result switches at one half and may be null: given just an end
    // snapshot, 0.3 yields null and 0.7 yields the end.
    return cached_fraction_ < 0.5 ? start_snapshot_ : end_snapshot_;
  }
  return InterpolateSnapshots(start_snapshot_, end_snapshot_, cached_fraction_);
}

}  // namespace engine
