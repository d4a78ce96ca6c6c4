// TransformListInterpolator: the interpolator of transform. Operation lists do not mix number by
// number: the TransformListPart keeps the lists themselves (one, or a start and an end) and the
// mixable part is the single fraction between them; the operations blend when the value is used.
// Additive keyframes append their operations to the underlying list. A keyframe whose lengths
// depend on the font or the viewport (em, vw, ...) is converted again when one unit of them
// measures differently, through a LengthUnitsGuard.
//
//   TransformListInterpolator transform(AnimatedPropertyKey::ForProperty(kPropertyTransform));
//
// Shared by every interpolation of the property; main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_TRANSFORM_LIST_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_TRANSFORM_LIST_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/style_transform_data.h"

namespace engine {

// The operations `fraction` of the way from `from` to `to`: exactly `from` at 0 and `to` at 1;
// lists whose operations pair up by kind (an empty list pairs with the identity of each of the
// other's operations) mix operation by operation; any other pair switches at one half.
runtime_base::TransformOperationList BlendTransformOperations(
    const runtime_base::TransformOperationList& from,
    const runtime_base::TransformOperationList& to, double fraction);

class TransformListPart final : public FixedPart {
 public:
  TransformListPart(bool single, runtime_base::TransformOperationList start,
                    runtime_base::TransformOperationList end, bool start_additive,
                    bool end_additive)
      : single_(single),
        start_(std::move(start)),
        end_(std::move(end)),
        start_additive_(start_additive),
        end_additive_(end_additive) {}

  bool single() const { return single_; }
  const runtime_base::TransformOperationList& start() const { return start_; }
  const runtime_base::TransformOperationList& end() const { return end_; }
  bool start_additive() const { return start_additive_; }
  bool end_additive() const { return end_additive_; }
  // The operations the part stands for at `fraction` (the start list of a single part).
  runtime_base::TransformOperationList At(double fraction) const;

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }

 private:
  bool single_;
  runtime_base::TransformOperationList start_;
  runtime_base::TransformOperationList end_;
  bool start_additive_;
  bool end_additive_;
};

class TransformListInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  // (MixNumber 0, a single part holding a copy of `list`).
  static ConvertedValue FromList(const runtime_base::TransformOperationList& list);

  ConvertedValue ConvertNeutral(const ConvertedValue& underlying,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInitial(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInherit(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertValue(const StyleValue& value, const StyleResolutionState* state,
                              ConversionGuardList& guards) const override;
  void PrepareAdditive(ConvertedValue& value) const override;
  ConvertedPair MergeSingles(ConvertedValue start, ConvertedValue end) const override;
  ConvertedValue ConvertStyleUnderlying(const ComputedStyle& style) const override;
  void Composite(UnderlyingSlot& slot, double underlying_fraction, const ConvertedValue& value,
                 double interpolation_fraction) const override;
  void ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                    StyleResolutionState& state) const override;
};

// Holds while the parent's operation list equals the one the conversion took.
class InheritedTransformGuard final : public ConversionGuard {
 public:
  explicit InheritedTransformGuard(runtime_base::TransformOperationList list)
      : list_(std::move(list)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  runtime_base::TransformOperationList list_;
};

// Holds while one unit of each recorded length component (percentages aside) measures the same
// number of pixels in the style being built.
class LengthUnitsGuard final : public ConversionGuard {
 public:
  LengthUnitsGuard() = default;
  // Records the pixels of one unit of `component` under `data`.
  void Record(int component, const LengthConversionData& data);
  bool HasRecords() const { return recorded_ != 0; }
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  double pixels_[LengthComponentCount] = {};
  uint16_t recorded_ = 0;
  int highest_ = -1;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_TRANSFORM_LIST_INTERPOLATOR_H_
