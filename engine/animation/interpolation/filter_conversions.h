// Filter operation conversions: one entry of a filter list in the mix form and back. The amount
// functions (kinds 1 to 8: grayscale, sepia, saturate, hue-rotate, invert, opacity, brightness,
// contrast) mix as one MixNumber, the blur (9) as a length mix list, the drop shadow (10) as a
// shadow mix list (shadow_conversions.h). Every entry's fixed part is a FilterEntryPart naming
// its kind, so entries of different kinds never mix; url() references (kind 0) do not convert.
//
//   ConvertedValue entry = ConvertFilterValue(*function_value);    // e.g. brightness(50%)
//   runtime_base::FilterOperation operation;
//   if (CreateFilterOperation(*entry.mix, *part, state, &operation)) ...
//
// The default amounts of functions written without an argument are the style engine's
// (runtime_base::DefaultFilterAmount), so a keyframe and a style sheet read them alike.
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_FILTER_CONVERSIONS_H_
#define ENGINE_ANIMATION_INTERPOLATION_FILTER_CONVERSIONS_H_

#include <stdint.h>

#include <memory>

#include "engine/animation/interpolation/converted_value.h"
#include "runtime_base/style/style_filter_data.h"

namespace engine {

class StyleResolutionState;
class StyleValue;

// The fixed part of one filter entry: its kind and the part of what it holds (the blur's length
// part, the drop shadow's ShadowStylePart; null for the amounts).
class FilterEntryPart final : public FixedPart {
 public:
  FilterEntryPart(int32_t kind, base::RefPtr<FixedPart> inner)
      : kind_(kind), inner_(std::move(inner)) {}
  static base::RefPtr<FilterEntryPart> Create(int32_t kind, base::RefPtr<FixedPart> inner) {
    return base::MakeRefCounted<FilterEntryPart>(kind, std::move(inner));
  }
  int32_t kind() const { return kind_; }
  const FixedPart* inner() const { return inner_.get(); }

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }

 private:
  int32_t kind_;
  base::RefPtr<FixedPart> inner_;
};

// The largest amount saturate, brightness and contrast are built with.
inline constexpr double kLargestFilterAmount = 3.4e38;

// `amount` held to what an operation of `kind` takes: 0 to 1 for grayscale, sepia, invert and
// opacity, 0 to kLargestFilterAmount for saturate, brightness and contrast; a hue rotation as it
// is; 0 for the kinds without an amount. A NaN amount stays NaN.
double ClampFilterAmount(double amount, int32_t kind);

// A filter function style value; empty for a url() reference, a function that is no filter, an
// argument of the wrong kind or a shadow that does not convert.
ConvertedValue ConvertFilterValue(const StyleValue& value);
// An operation of a computed style, its lengths divided by `zoom`; empty for references.
ConvertedValue ConvertFilterOperation(const runtime_base::FilterOperation& operation, double zoom);
// The entry that changes nothing, of the part's kind: amount 1 for saturate, opacity,
// brightness and contrast, 0 for the others, a zero blur, a transparent shadow. Null for a part
// of no filter kind.
std::unique_ptr<MixValue> CreateNeutralFilterEntry(const FilterEntryPart& part);
// The operation of a mixed entry for the style being built: amounts clamped, the blur never
// below 0, a shadow resolved. False (and `out` unchanged) for a part of no filter kind.
[[nodiscard]] bool CreateFilterOperation(const MixValue& mix, const FilterEntryPart& part,
                                         const StyleResolutionState& state,
                                         runtime_base::FilterOperation* out);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_FILTER_CONVERSIONS_H_
