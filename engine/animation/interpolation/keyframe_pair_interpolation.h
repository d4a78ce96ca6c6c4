// KeyframePairInterpolation: the interpolation one pair of neighbouring keyframes contributes for
// one property. It converts its keyframes through the property's interpolator list, caches the
// conversion with the ConversionGuards that say when it must be redone, mixes it at the current
// fraction, and takes part in composing the property's stack onto the underlying value
// (ApplyStack) before the result is written to the style under construction.
//
// Between the endpoints the cache holds a ResolvedInterpolation: a PairwiseResolvedInterpolation
// mixes the pair's numbers; a FlipResolvedInterpolation, used when no interpolator merges the
// pair, switches between the two whole values at one half. At fractions 0 and 1 single
// conversions are used.
//
//   auto interpolation = KeyframePairInterpolation::Create(key, start, end);
//   interpolation->SetFraction(0.25);
//   std::vector<base::RefPtr<Interpolation>> stack = {interpolation};
//   KeyframePairInterpolation::ApplyStack(stack, context);
//
// Counted; main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_KEYFRAME_PAIR_INTERPOLATION_H_
#define ENGINE_ANIMATION_INTERPOLATION_KEYFRAME_PAIR_INTERPOLATION_H_

#include <limits>
#include <memory>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/animation/interpolation/animated_property_key.h"
#include "engine/animation/interpolation/property_interpolator.h"
#include "engine/animation/interpolation/property_keyframe.h"

namespace engine {

class UnderlyingSlot;

// An interpolation of the effect stack: what an effect sample holds for one property.
class Interpolation : public base::RefCountedObject {
 public:
  virtual const AnimatedPropertyKey& key() const = 0;
  virtual bool IsKeyframePair() const { return false; }
  // Whether the value at the current fraction needs the underlying value.
  virtual bool DependsOnUnderlying() const { return false; }
  // Moves the interpolation to `fraction` of iteration `iteration`.
  virtual void Interpolate(int32_t iteration, double fraction) = 0;
};

using InterpolationVector = std::vector<base::RefPtr<Interpolation>>;

class ResolvedInterpolation {
 public:
  virtual ~ResolvedInterpolation() = default;
  // Refreshes `result` to the value at `fraction`.
  virtual void Interpolate(double fraction, std::unique_ptr<TypedConvertedValue>& result) = 0;
  virtual double UnderlyingFraction(int start_composite, int end_composite,
                                    double fraction) const = 0;
  virtual bool IsFlip() const = 0;
};

class PairwiseResolvedInterpolation final : public ResolvedInterpolation {
 public:
  PairwiseResolvedInterpolation(const PropertyInterpolator* interpolator, ConvertedPair pair)
      : interpolator_(interpolator),
        start_(std::move(pair.start)),
        end_(std::move(pair.end)),
        fixed_(std::move(pair.fixed)) {}

  const PropertyInterpolator* interpolator() const { return interpolator_; }
  const MixValue& start() const { return *start_; }
  const base::RefPtr<FixedPart>& fixed() const { return fixed_; }

  void Interpolate(double fraction, std::unique_ptr<TypedConvertedValue>& result) override;
  double UnderlyingFraction(int start_composite, int end_composite,
                            double fraction) const override {
    return start_composite + (end_composite - start_composite) * fraction;
  }
  bool IsFlip() const override { return false; }

 private:
  const PropertyInterpolator* interpolator_;
  std::unique_ptr<MixValue> start_;
  std::unique_ptr<MixValue> end_;
  base::RefPtr<FixedPart> fixed_;
};

class FlipResolvedInterpolation final : public ResolvedInterpolation {
 public:
  FlipResolvedInterpolation(std::unique_ptr<TypedConvertedValue> start,
                            std::unique_ptr<TypedConvertedValue> end)
      : start_(std::move(start)), end_(std::move(end)) {}

  void Interpolate(double fraction, std::unique_ptr<TypedConvertedValue>& result) override;
  double UnderlyingFraction(int start_composite, int end_composite,
                            double fraction) const override {
    return fraction < 0.5 ? start_composite : end_composite;
  }
  bool IsFlip() const override { return true; }

 private:
  std::unique_ptr<TypedConvertedValue> start_;
  std::unique_ptr<TypedConvertedValue> end_;
  double last_fraction_ = std::numeric_limits<double>::quiet_NaN();
};

class KeyframePairInterpolation final : public Interpolation {
 public:
  static base::RefPtr<KeyframePairInterpolation> Create(const AnimatedPropertyKey& key,
                                                        base::RefPtr<PropertyKeyframe> start,
                                                        base::RefPtr<PropertyKeyframe> end);
  KeyframePairInterpolation(const AnimatedPropertyKey& key, base::RefPtr<PropertyKeyframe> start,
                            base::RefPtr<PropertyKeyframe> end);
  ~KeyframePairInterpolation() override;

  const AnimatedPropertyKey& key() const override { return key_; }
  bool IsKeyframePair() const override { return true; }
  bool DependsOnUnderlying() const override;

  double fraction() const { return fraction_; }
  void SetFraction(double fraction);
  void Interpolate(int32_t iteration, double fraction) override {
    (void)iteration;
    SetFraction(fraction);
  }
  void UpdateInterpolatorList(const InterpolationContext& context);
  double UnderlyingFraction() const;
  // The value at the current fraction, converted again when the cache is stale (may be null).
  const TypedConvertedValue* EnsureValidConversion(const InterpolationContext& context,
                                                   const UnderlyingSlot& slot);
  void MarkExplicitInherit(const InterpolationContext& context) const;

  // Composes and applies the ordered interpolations of one property (at least one: an empty
  // stack stops the program).
  static void ApplyStack(const InterpolationVector& interpolations,
                         const InterpolationContext& context);

  // For tests: whether the cache is marked valid and what it holds.
  bool cache_valid() const { return cache_valid_; }
  const ResolvedInterpolation* cached_resolved() const { return cached_resolved_.get(); }

 private:
  void ClearConversionCache();
  bool IsConversionCacheValid(const InterpolationContext& context,
                              const UnderlyingSlot& slot) const;
  std::unique_ptr<TypedConvertedValue> ConvertSingleOverList(const PropertyKeyframe& keyframe,
                                                             const InterpolationContext& context,
                                                             const UnderlyingSlot& slot);
  std::unique_ptr<PairwiseResolvedInterpolation> ConvertPairOverList(
      const InterpolationContext& context, const UnderlyingSlot& slot);
  std::unique_ptr<TypedConvertedValue> ConvertUnderlyingOverList(
      const InterpolationContext& context) const;
  // Whether `interpolator` may convert given the keyframes' neutrality and the slot.
  static bool IsAllowed(bool neutral, const PropertyInterpolator* interpolator,
                        const UnderlyingSlot& slot);

  AnimatedPropertyKey key_;
  const InterpolatorList* interpolators_ = nullptr;
  const void* registry_version_ = nullptr;
  base::RefPtr<PropertyKeyframe> start_;
  base::RefPtr<PropertyKeyframe> end_;
  double fraction_ = 0;
  bool cache_valid_ = false;
  std::unique_ptr<ResolvedInterpolation> cached_resolved_;
  ConversionGuardList guards_;
  std::unique_ptr<TypedConvertedValue> cached_value_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_KEYFRAME_PAIR_INTERPOLATION_H_
