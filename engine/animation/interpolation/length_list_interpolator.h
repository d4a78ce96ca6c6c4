// LengthListInterpolator: the interpolator of style properties whose value is a list of Lengths
// (the stroke's dash lengths, and the base of the position, radius and origin interpolators).
// Each entry mixes in the length mix form; lists of different lengths mix by repeating both to
// the least common multiple of their lengths. Also here: the conversions of whole lists of
// lengths into that form.
//
//   LengthListInterpolator dashes(AnimatedPropertyKey::ForProperty(kPropertyStrokeDasharray));
//   // "2px 4px" towards "1px 2px 3px" mixes six entries
//
// Shared by every interpolation of its property; main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_LENGTH_LIST_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_LENGTH_LIST_INTERPOLATOR_H_

#include <stddef.h>
#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {

class StyleValueList;

// `count` neutral (zero) lengths.
ConvertedValue CreateNeutralLengthList(size_t count);
// The first `count` lengths of `vector`, unzoomed by `zoom`; empty when one does not convert.
ConvertedValue ConvertLengthVector(size_t count, const runtime_base::LengthVector& vector,
                                   float zoom);
// The first `count` items of `list` as lengths; empty when one does not convert.
ConvertedValue ConvertLengthValueList(size_t count, const StyleValueList& list);

class LengthListInterpolator : public StylePropertyInterpolator {
 public:
  explicit LengthListInterpolator(const AnimatedPropertyKey& key) : StylePropertyInterpolator(key) {
    Construct();
  }

  // 1 (non-negative) for the corner radii and the dash lengths, 0 for every other list.
  int32_t value_range() const { return value_range_; }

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

 private:
  // Chooses the value range from the property id.
  void Construct();

  int32_t value_range_ = 0;
};

// Holds while the parent's list has the same lengths.
class InheritedLengthListGuard final : public ConversionGuard {
 public:
  InheritedLengthListGuard(int32_t property, const runtime_base::LengthVector& lengths)
      : property_(property), lengths_(runtime_base::LengthVector::Copy(lengths)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  runtime_base::LengthVector lengths_;
};

// Holds while the underlying list has the number of entries the conversion took.
class UnderlyingLengthCountGuard final : public ConversionGuard {
 public:
  explicit UnderlyingLengthCountGuard(size_t count) : count_(count) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  size_t count_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_LENGTH_LIST_INTERPOLATOR_H_
