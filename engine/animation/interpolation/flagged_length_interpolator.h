// FlaggedLengthInterpolator: the interpolator of text-indent (290), a length with two flags,
// each-line and hanging, each switched on by its keyword beside the length. The length mixes;
// the flags do not: two values with other flags switch at one half, and the flags with them.
//
//   ConvertedValue value = interpolator.ConvertStyleUnderlying(style);
//   // value.mix: a length mix list; value.fixed: FlaggedLengthPart (the length's own part and
//   //            the two flags)
//
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_FLAGGED_LENGTH_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_FLAGGED_LENGTH_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_length.h"

namespace engine {

// The two flags of the length: first each-line, second hanging.
struct LengthFlags {
  int32_t first = 0;
  int32_t second = 0;
  bool operator==(const LengthFlags& other) const = default;
};

class FlaggedLengthPart final : public FixedPart {
 public:
  FlaggedLengthPart(base::RefPtr<FixedPart> inner, const LengthFlags& flags)
      : inner_(std::move(inner)), flags_(flags) {}
  static const void* Tag();
  const void* KindTag() const override { return Tag(); }
  // `part` as a flagged length part, or null when it is of another kind (or null).
  static const FlaggedLengthPart* From(const FixedPart* part);

  // The length's own fixed part (the percentage marker, or null).
  FixedPart* inner() const { return inner_.get(); }
  const LengthFlags& flags() const { return flags_; }

 private:
  base::RefPtr<FixedPart> inner_;
  LengthFlags flags_;
};

// The flags of text-indent in `style`.
LengthFlags FlaggedLengthFlagsOf(const runtime_base::ComputedStyle& style);
// Writes the length of text-indent into `style` (which the caller may modify) when it differs by
// the length rules.
void SetFlaggedLength(runtime_base::ComputedStyle* style, const runtime_base::Length& length);

// Holds while the underlying value has the same flags.
class UnderlyingLengthFlagsGuard final : public ConversionGuard {
 public:
  explicit UnderlyingLengthFlagsGuard(const LengthFlags& flags) : flags_(flags) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  LengthFlags flags_;
};

// Holds while the parent style has the same flags.
class InheritedLengthFlagsGuard final : public ConversionGuard {
 public:
  explicit InheritedLengthFlagsGuard(const LengthFlags& flags) : flags_(flags) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  LengthFlags flags_;
};

class FlaggedLengthInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  ConvertedValue ConvertNeutral(const ConvertedValue& underlying,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInitial(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInherit(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  // A list of the length and the keywords (a lone length counts as a list of one); the last
  // length item wins. No conversion without a length.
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

#endif  // ENGINE_ANIMATION_INTERPOLATION_FLAGGED_LENGTH_INTERPOLATOR_H_
