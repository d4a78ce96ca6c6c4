// ColorInterpolator: the interpolator of the colour-valued style properties. A colour converts
// into eight mixable numbers, the ColorMixList: the premultiplied channels red·alpha, green·alpha,
// blue·alpha (channels and alpha 0..255, not divided), the alpha, and four weights of the colour
// keywords that only the element being styled can resolve (entry 4 the current colour, 5 the
// document's active-link colour, 6 its link colour or, for the visited state, its visited-link
// colour, 7 its text colour). A converted colour is a MixList of two ColorMixLists, the colour for
// unvisited links (and everything else) and the one for visited links; no fixed part.
//
//   std::unique_ptr<MixList> red = ColorInterpolator::CreateChannelList(0xFFFF0000);
//   // red: [65025, 0, 0, 255, 0, 0, 0, 0]
//   uint32_t argb = ColorInterpolator::ResolveColor(mixed, state, false, false);
//
// Mixing premultiplied numbers keeps a transparent colour from greying the other one; keyword
// weights stay fractional until application resolves them. The static conversions are shared
// with the paint interpolator and the shadow conversions. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_COLOR_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_COLOR_INTERPOLATOR_H_

#include <stdint.h>

#include <memory>

#include "engine/animation/interpolation/color_property_access.h"
#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

// The entries of a ColorMixList.
inline constexpr int kColorMixListSize = 8;
inline constexpr int kColorMixCurrentColor = 4;
inline constexpr int kColorMixActiveLinkColor = 5;
inline constexpr int kColorMixLinkColor = 6;
inline constexpr int kColorMixTextColor = 7;

// A MixList of kColorMixListSize MixNumbers (see the header comment).
using ColorMixList = MixList;

class ColorInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  // Eight zeros with 1 at `index`.
  static std::unique_ptr<MixList> CreateKeywordList(int index);
  // [r·a, g·a, b·a, a, 0, 0, 0, 0] of a 0xAARRGGBB colour.
  static std::unique_ptr<MixList> CreateChannelList(uint32_t argb);
  // The list of a colour keyword; null for a keyword that names no colour.
  static std::unique_ptr<MixList> ConvertColorKeyword(int32_t keyword);
  // Both states' lists (current-colour fetches as the current-colour weight); empty when either
  // fetch is invalid.
  static ConvertedValue ConvertColorPair(const ColorFetch& unvisited, const ColorFetch& visited);
  // The list of a colour value (class 2) or a colour keyword (class 1); null for anything else.
  static std::unique_ptr<MixList> ConvertColorStyleValue(const StyleValue& value);
  // The colour one ColorMixList stands for in the style `state` builds: the keyword weights are
  // resolved against the style's colour (or, with `alternate_current_color`, its text fill
  // colour unless that is the current colour itself) and the document's colours. A mixed alpha
  // at or below 0 gives transparent black; above 255 it counts as 255.
  static uint32_t ResolveColor(const MixValue& list, const StyleResolutionState& state,
                               bool visited, bool alternate_current_color);

  ConvertedValue ConvertNeutral(const ConvertedValue& underlying,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInitial(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInherit(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertValue(const StyleValue& value, const StyleResolutionState* state,
                              ConversionGuardList& guards) const override;
  ConvertedValue ConvertStyleUnderlying(const ComputedStyle& style) const override;
  void ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                    StyleResolutionState& state) const override;
  const StyleValue* CreateStyleValue(const MixValue& mix, const FixedPart* fixed,
                                     StyleResolutionState& state) const override;
};

// Holds while the parent's unvisited colour of the property is the one the conversion took.
class InheritedColorGuard final : public ConversionGuard {
 public:
  InheritedColorGuard(int32_t property, const ColorFetch& fetch)
      : property_(property), fetch_(fetch) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  ColorFetch fetch_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_COLOR_INTERPOLATOR_H_
