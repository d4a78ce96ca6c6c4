// BasicShapeInterpolator and PathInterpolator: the interpolators of geometric values that mix only
// between compatible structures. BasicShapeInterpolator serves the clip path (105) and the float
// area shape (264) when they hold a basic shape; PathInterpolator serves the path data (d, 127).
// Also here: the reads and writes of those values in a computed style, and the guards the
// conversions append.
//
//   BasicShapeInterpolator shapes(AnimatedPropertyKey::ForProperty(kPropertyClipPath));
//   ConvertedValue circle = shapes.ConvertValue(*circle_value, &state, guards);
//   shapes.ApplyToStyle(*mixed, part, state);          // a new shape in state.style()
//
// Two shapes mix when they are of one kind (polygons also need the same fill rule and number of
// coordinates); two paths when their segments match one by one. Anything else switches at one
// half. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_SHAPE_AND_PATH_INTERPOLATORS_H_
#define ENGINE_ANIMATION_INTERPOLATION_SHAPE_AND_PATH_INTERPOLATORS_H_

#include <stdint.h>

#include "engine/animation/interpolation/basic_shape_conversions.h"
#include "engine/animation/interpolation/path_data_conversions.h"
#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

// The basic shape `property` holds in `style`: for 105 the clip path's shape and for 264 the float
// area shape, each only when it is a shape laid in no particular box; null otherwise and for other
// properties.
BasicShape* GetBasicShape(int32_t property, const ComputedStyle& style);
// Stores `shape` (null: none) as the value of `property` (105 or 264) in `style`, a style the
// caller may modify; an equal shape changes nothing. Other properties: nothing.
void SetBasicShape(int32_t property, ComputedStyle* style, base::RefPtr<BasicShape> shape);
// A new float area shape record holding `shape` in `box`.
runtime_base::StyleGroupRef<runtime_base::ShapeSpec> CreateShapeValue(
    base::RefPtr<BasicShape> shape, int32_t box);

// The path data of `style` (null: none).
const PathData* GetPathData(const ComputedStyle& style);
// Stores `path` as the path data of `style`; the paint group is taken for writing, the geometry
// record only when the path differs from the stored one.
void SetPathData(ComputedStyle* style, runtime_base::PathDataRef path);

// Holds while the underlying value's shape stays compatible with the stored part.
class UnderlyingShapeKindGuard final : public ConversionGuard {
 public:
  explicit UnderlyingShapeKindGuard(base::RefPtr<FixedPart> part) : part_(std::move(part)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  base::RefPtr<FixedPart> part_;
};

// Holds while the parent style's shape of `property` is the stored one or equal to it.
class InheritedShapeGuard final : public ConversionGuard {
 public:
  InheritedShapeGuard(int32_t property, base::RefPtr<BasicShape> shape)
      : property_(property), shape_(std::move(shape)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  base::RefPtr<BasicShape> shape_;
};

// Holds while the parent style's path data is the stored record.
class InheritedPathGuard final : public ConversionGuard {
 public:
  explicit InheritedPathGuard(runtime_base::PathDataRef path) : path_(std::move(path)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  runtime_base::PathDataRef path_;
};

class BasicShapeInterpolator final : public StylePropertyInterpolator {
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

class PathInterpolator final : public StylePropertyInterpolator {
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

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_SHAPE_AND_PATH_INTERPOLATORS_H_
