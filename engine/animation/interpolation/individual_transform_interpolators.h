// The interpolators of the individual transform properties: TranslateInterpolator (translate,
// three lengths), RotateInterpolator (rotate, a fraction between two rotations that are
// interpolated spherically when applied) and ScaleInterpolator (scale, three factors that
// compose with the underlying scale by multiplying). Also the operation records these
// properties hold (RotateOperation, ScaleOperation beside TranslateOperation) and their setters.
//
//   RotateInterpolator rotate(AnimatedPropertyKey::ForProperty(kPropertyRotate));
//   // none towards "z 90deg": 45 degrees about z at one half
//
// A missing record is the keyword none. Shared by every interpolation of their property; main
// thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_INDIVIDUAL_TRANSFORM_INTERPOLATORS_H_
#define ENGINE_ANIMATION_INTERPOLATION_INDIVIDUAL_TRANSFORM_INTERPOLATORS_H_

#include <stdint.h>

#include <optional>

#include "engine/animation/interpolation/property_interpolator.h"
#include "engine/animation/interpolation/translate_operation.h"
#include "runtime_base/style/style_transform_data.h"

namespace engine {

// A rotation about an axis (which need not be of unit length) by an angle in degrees.
class RotateOperation {
 public:
  RotateOperation(float x, float y, float z, double angle,
                  runtime_base::TransformOperationKind kind)
      : x_(x), y_(y), z_(z), angle_(angle), kind_(kind) {}
  float x() const { return x_; }
  float y() const { return y_; }
  float z() const { return z_; }
  double angle() const { return angle_; }
  runtime_base::TransformOperationKind Kind() const { return kind_; }

 private:
  float x_;
  float y_;
  float z_;
  double angle_;
  runtime_base::TransformOperationKind kind_;
};

class ScaleOperation {
 public:
  static ScaleOperation Create(double x, double y, double z,
                               runtime_base::TransformOperationKind kind) {
    return ScaleOperation(x, y, z, kind);
  }
  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  runtime_base::TransformOperationKind Kind() const { return kind_; }
  // The same kind and equal factors (a NaN factor is never equal).
  bool Equals(const ScaleOperation& other) const {
    return kind_ == other.kind_ && x_ == other.x_ && y_ == other.y_ && z_ == other.z_;
  }

 private:
  ScaleOperation(double x, double y, double z, runtime_base::TransformOperationKind kind)
      : x_(x), y_(y), z_(z), kind_(kind) {}
  double x_;
  double y_;
  double z_;
  runtime_base::TransformOperationKind kind_;
};

// Store the property's record (null: none), copying the transform group only for a change.
void SetTranslateOperation(ComputedStyle* style, const TranslateOperation* operation);
void SetRotateOperation(ComputedStyle* style, const RotateOperation* operation);
void SetScaleOperation(ComputedStyle* style, const ScaleOperation* operation);

struct RotationValue {
  float x = 0;
  float y = 0;
  float z = 0;
  double angle = 0;
  bool none = false;

  static RotationValue None() { return {0, 0, 0, 0, true}; }
  // The zero rotation: no axis, no angle, the identity.
  static RotationValue Zero() { return {}; }
  bool operator==(const RotationValue& other) const = default;
};

// `first` followed by `second`, as one rotation; a none side gives the other unchanged.
RotationValue ComposeRotations(const RotationValue& first, const RotationValue& second);
// The rotation `fraction` of the way from `from` to `to` (both present): the angle of a shared
// axis mixed directly, otherwise the spherical interpolation of the two. Exactly `from` at 0 and
// `to` at 1.
RotationValue InterpolateRotations(const RotationValue& from, const RotationValue& to,
                                   double fraction);

struct ScaleValue {
  double x = 1;
  double y = 1;
  double z = 1;
  bool none = false;
  bool operator==(const ScaleValue& other) const = default;
};

class RotateFixedPart final : public FixedPart {
 public:
  RotateFixedPart(bool single, const RotationValue& start, const RotationValue& end,
                  bool start_additive, bool end_additive)
      : single_(single),
        start_(start),
        end_(end),
        start_additive_(start_additive),
        end_additive_(end_additive) {}
  // One rotation: it is the start, the end is none.
  static base::RefPtr<RotateFixedPart> Single(const RotationValue& rotation) {
    return base::MakeRefCounted<RotateFixedPart>(true, rotation, RotationValue::None(), false,
                                                 false);
  }

  bool single() const { return single_; }
  const RotationValue& start() const { return start_; }
  const RotationValue& end() const { return end_; }
  bool start_additive() const { return start_additive_; }
  bool end_additive() const { return end_additive_; }

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }

 private:
  bool single_;
  RotationValue start_;
  RotationValue end_;
  bool start_additive_;
  bool end_additive_;
};

class ScaleFixedPart final : public FixedPart {
 public:
  ScaleFixedPart(const ScaleValue& start, const ScaleValue& end, bool start_additive,
                 bool end_additive)
      : start_(start), end_(end), start_additive_(start_additive), end_additive_(end_additive) {}

  const ScaleValue& start() const { return start_; }
  const ScaleValue& end() const { return end_; }
  bool start_additive() const { return start_additive_; }
  bool end_additive() const { return end_additive_; }

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }

 private:
  ScaleValue start_;
  ScaleValue end_;
  bool start_additive_;
  bool end_additive_;
};

class TranslateInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  ConvertedValue ConvertNeutral(const ConvertedValue& underlying,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInitial(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInherit(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertValue(const StyleValue& value, const StyleResolutionState* state,
                              ConversionGuardList& guards) const override;
  ConvertedPair MergeSingles(ConvertedValue start, ConvertedValue end) const override;
  ConvertedValue ConvertStyleUnderlying(const ComputedStyle& style) const override;
  void Composite(UnderlyingSlot& slot, double underlying_fraction, const ConvertedValue& value,
                 double interpolation_fraction) const override;
  void ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                    StyleResolutionState& state) const override;
};

class RotateInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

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

class ScaleInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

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

// Holds while the parent's translation is the one the conversion took (both none, or equal).
class InheritedTranslateGuard final : public ConversionGuard {
 public:
  explicit InheritedTranslateGuard(std::optional<runtime_base::TranslateRecord> translation)
      : translation_(std::move(translation)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  std::optional<runtime_base::TranslateRecord> translation_;
};

// Holds while the parent's rotation is the one the conversion took: both none, or both present
// with equal components. A change between none and a rotation always invalidates, as the two
// convert differently.
class InheritedRotateGuard final : public ConversionGuard {
 public:
  explicit InheritedRotateGuard(const RotationValue& rotation) : rotation_(rotation) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  RotationValue rotation_;
};

// Holds while the parent's scale has the same factors and none byte.
class InheritedScaleGuard final : public ConversionGuard {
 public:
  explicit InheritedScaleGuard(const ScaleValue& scale) : scale_(scale) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  ScaleValue scale_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_INDIVIDUAL_TRANSFORM_INTERPOLATORS_H_
