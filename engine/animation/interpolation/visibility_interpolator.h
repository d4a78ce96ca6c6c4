// VisibilityInterpolator: the interpolator of visibility. The three states do not mix; a pair
// that involves the visible state (0) mixes a fraction whose every value strictly between the
// ends shows the element, so fading in or out stays visible throughout. Pairs of the two other
// states (hidden, collapse) do not merge and switch at one half.
//
//   VisibilityInterpolator visibility(AnimatedPropertyKey::ForProperty(kPropertyVisibility));
//
// Shared by every interpolation of the property; main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_VISIBILITY_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_VISIBILITY_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

inline constexpr int32_t kVisibilityVisible = 0;
inline constexpr int32_t kVisibilityHidden = 1;
inline constexpr int32_t kVisibilityCollapse = 2;

class VisibilityFixedPart final : public FixedPart {
 public:
  VisibilityFixedPart(int32_t start, int32_t end, bool single)
      : start_(start), end_(end), single_(single ? 1 : 0) {}
  static base::RefPtr<VisibilityFixedPart> Create(int32_t start, int32_t end, bool single) {
    return base::MakeRefCounted<VisibilityFixedPart>(start, end, single);
  }

  int32_t start() const { return start_; }
  int32_t end() const { return end_; }
  bool single() const { return single_ != 0; }
  // The state at `fraction`: the start for a single part or at or before 0, the end at or after
  // 1, the visible state between.
  int32_t CurrentState(double fraction) const;

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }

 private:
  int32_t start_;
  int32_t end_;
  uint8_t single_;
};

class VisibilityInterpolator final : public StylePropertyInterpolator {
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
  void ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                    StyleResolutionState& state) const override;
};

// Holds while the parent's state is the one the conversion took.
class InheritedVisibilityGuard final : public ConversionGuard {
 public:
  explicit InheritedVisibilityGuard(int32_t state) : state_(state) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t state_;
};

// Holds while the underlying value's current state is the one the conversion took.
class UnderlyingVisibilityGuard final : public ConversionGuard {
 public:
  explicit UnderlyingVisibilityGuard(int32_t state) : state_(state) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t state_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_VISIBILITY_INTERPOLATOR_H_
