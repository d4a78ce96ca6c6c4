// ClipRectInterpolator: the interpolator of the clip rectangle (clip, 104). Its four edges mix
// as lengths; which edges are auto, and whether the whole clip is auto, do not mix: two clips
// that differ there switch at one half, and an auto clip does not convert at all.
//
//   ConvertedValue value = ConvertClipBox(style.rect().clip, style.EffectiveZoom());
//   // value.mix: MixList of 4 entries, top, right, bottom, left: a length mix list, or (auto)
//   //            an empty MixList
//   // value.fixed: ClipAutoFlagsPart (auto clip, then top, right, bottom, left auto)
//
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_CLIP_RECT_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_CLIP_RECT_INTERPOLATOR_H_

#include <stdint.h>

#include <array>

#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_length.h"

namespace engine {

// Five bytes: the whole clip is auto, then the top, right, bottom and left edges are auto.
using ClipAutoFlags = std::array<uint8_t, 5>;
// The flags of a clip that is auto as a whole.
inline constexpr ClipAutoFlags kAutoClipFlags = {1, 0, 0, 0, 0};

class ClipAutoFlagsPart final : public FixedPart {
 public:
  explicit ClipAutoFlagsPart(const ClipAutoFlags& flags) : flags_(flags) {}
  static const void* Tag();
  const void* KindTag() const override { return Tag(); }
  // `part` as clip flags, or null when it is of another kind (or null).
  static const ClipAutoFlagsPart* From(const FixedPart* part);
  const ClipAutoFlags& flags() const { return flags_; }

 private:
  ClipAutoFlags flags_;
};

// The edges of a clip box (stored left, right, top, bottom) in the mix form, lengths unzoomed by
// `zoom`, with the flags of a clip that is not auto; no conversion when an edge does not convert.
ConvertedValue ConvertClipBox(const runtime_base::LengthEdges& box, float zoom);
// The flags of the clip a style holds.
ClipAutoFlags ClipAutoFlagsOfStyle(const runtime_base::ComputedStyle& style);

// Holds while the underlying value has the same clip flags.
class UnderlyingClipFlagsGuard final : public ConversionGuard {
 public:
  explicit UnderlyingClipFlagsGuard(const ClipAutoFlags& flags) : flags_(flags) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  ClipAutoFlags flags_;
};

// Holds while the parent style's clip has the same flags.
class InheritedClipFlagsGuard final : public ConversionGuard {
 public:
  explicit InheritedClipFlagsGuard(const ClipAutoFlags& flags) : flags_(flags) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  ClipAutoFlags flags_;
};

class ClipRectInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  ConvertedValue ConvertNeutral(const ConvertedValue& underlying,
                                ConversionGuardList& guards) const override;
  // The initial clip is auto, which does not convert.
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

#endif  // ENGINE_ANIMATION_INTERPOLATION_CLIP_RECT_INTERPOLATOR_H_
