// Shadow conversions: one shadow (an entry of a box or text shadow list, or the shadow of a
// drop-shadow filter) in the mix form and back. A shadow mixes as a MixList of five entries: x,
// y, blur and spread (each a length mix list, length_mixing.h) and its colour (a colour mix list
// of eight numbers: red, green and blue premultiplied by alpha, alpha, then the weights of the
// current colour, the active-link, link and text colours, resolved only when the shadow is
// built). Whether the shadow is inset does not mix: it is the shadow's ShadowStylePart, and an
// inset shadow never mixes with a normal one.
//
//   ConvertedValue value = ConvertShadowData(record, style.EffectiveZoom());
//   runtime_base::ShadowRecord back = CreateShadowData(*value.mix, *part, state);
//
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_SHADOW_CONVERSIONS_H_
#define ENGINE_ANIMATION_INTERPOLATION_SHADOW_CONVERSIONS_H_

#include <stdint.h>

#include <memory>

#include "engine/animation/interpolation/converted_value.h"
#include "runtime_base/style/style_shadow_data.h"

namespace engine {

class StyleResolutionState;
class StyleValue;

// The fixed part of one shadow: its style, 0 normal, 1 inset.
class ShadowStylePart final : public FixedPart {
 public:
  static constexpr int32_t kNormal = 0;
  static constexpr int32_t kInset = 1;

  explicit ShadowStylePart(int32_t style) : style_(style) {}
  static base::RefPtr<ShadowStylePart> Create(int32_t style) {
    return base::MakeRefCounted<ShadowStylePart>(style);
  }
  int32_t style() const { return style_; }

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }

 private:
  int32_t style_;
};

// The shadow's lengths divided by `zoom` as pixels; a current colour stays the current colour.
ConvertedValue ConvertShadowData(const runtime_base::ShadowRecord& shadow, double zoom);
// A shadow style value (class 31): its lengths (absent ones 0), its colour (absent: the current
// colour) and the inset keyword. Empty for any other value, a style keyword other than inset, a
// length that does not convert or a colour that is none.
ConvertedValue ConvertShadowValue(const StyleValue& value);
// The mix list of a shadow with no offsets, blur or spread and a transparent black colour.
std::unique_ptr<MixValue> CreateNeutralShadow();
// The shadow of a mixed entry for the style being built: lengths zoomed by the state's
// conversion, the blur never below 0, the colour resolved (never the current colour).
runtime_base::ShadowRecord CreateShadowData(const MixValue& mix, const ShadowStylePart& part,
                                            const StyleResolutionState& state);
// The start and end mix lists over the start's part when both are of one style; otherwise the
// empty pair (the list switches at one half).
ConvertedPair MergeShadowEntries(ConvertedValue start, ConvertedValue end);
// Whether two shadow parts hold the same style (null parts never match).
bool ShadowStylePartsMatch(const FixedPart* a, const FixedPart* b);
// underlying := underlying_fraction * underlying + value, entry by entry.
void CompositeShadowEntry(MixValue& underlying, double underlying_fraction, const MixList& value);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_SHADOW_CONVERSIONS_H_
