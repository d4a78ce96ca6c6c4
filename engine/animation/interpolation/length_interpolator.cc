/*
 * Turns the values of a length property into the length mix form, merges and composites them
 * there, and writes the mixed length back into the style. The arithmetic is left to LengthMixing
 * and the style access to the length property functions; what is decided here is the zoom, the
 * accepted keywords and the allowed range. An empty ConvertedValue means that a source has no
 * length to animate. Methods are const and keep nothing between calls, so one instance can serve
 * many interpolations.
 */
#include "engine/animation/interpolation/length_interpolator.h"

#include <utility>

#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/length_property_access.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"

namespace engine {

namespace {

// The widths the line-width keywords stand for, in unzoomed pixels.
constexpr double kThinLineWidth = 1;
constexpr double kThickLineWidth = 5;

// For a property outside this list, thin, medium and thick do not convert.
bool TakesLineWidthKeywords(int32_t property) {
  switch (property) {
    case kPropertyBorderBottomWidth:
    case kPropertyBorderLeftWidth:
    case kPropertyBorderRightWidth:
    case kPropertyBorderTopWidth:
    case kPropertyColumnRuleWidth:
    case kPropertyOutlineWidth:
      return true;
    default:
      return false;
  }
}

ConvertedValue Pixels(double pixels) { return {LengthMixing::CreatePixels(pixels), nullptr}; }

// Keys of other kinds, such as custom properties, take the whole range, so their mixed lengths may
// be negative.
int32_t ValueRangeOf(const AnimatedPropertyKey& key) {
  if (key.kind != AnimatedPropertyKey::kStyleProperty) return kValueRangeAll;
  return LengthPropertyIsNonNegative(key.property_id()) ? kValueRangeNonNegative : kValueRangeAll;
}

}  // namespace

LengthInterpolator::LengthInterpolator(const AnimatedPropertyKey& key)
    : StylePropertyInterpolator(key), value_range_(ValueRangeOf(key)) {}

LengthInterpolator::LengthInterpolator(const AnimatedPropertyKey& key,
                                       const PropertyRegistration* registration)
    : StylePropertyInterpolator(key, registration), value_range_(ValueRangeOf(key)) {}

// Used wherever a length leaves a style, so that reading a parent, reading the underlying style
// and applying agree. A stroke width is passed on with 1 even when the style's zoom is 2.
float LengthInterpolator::EffectiveZoom(const ComputedStyle& style) const {
  return PropertyIdOfKey() == kPropertyStrokeWidth ? 1 : style.EffectiveZoom();
}

ConvertedValue LengthInterpolator::ConvertNeutral(const ConvertedValue&,
                                                  ConversionGuardList&) const {
  // The neutral length is the same whatever the underlying value is, so no guard is needed.
  return {LengthMixing::CreateNeutral(), nullptr};
}

ConvertedValue LengthInterpolator::ConvertInitial(const StyleResolutionState&,
                                                  ConversionGuardList&) const {
  runtime_base::Length length;
  if (!InitialLengthProperty(PropertyIdOfKey(), &length)) return {};
  // An initial length does not come from a zoomed style, hence the zoom of 1.
  return LengthMixing::ConvertLength(length, 1);
}

ConvertedValue LengthInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                  ConversionGuardList& guards) const {
  const ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return {};
  int32_t property = PropertyIdOfKey();
  runtime_base::Length length;
  // A parent without a length of this property gives nothing to depend on: no guard.
  if (!GetLengthProperty(property, *parent, &length)) return {};
  // The guard stores the length just as the parent keeps it, because IsStillValid reads it again
  // in that form and compares directly.
  guards.push_back(std::make_unique<InheritedLengthGuard>(property, length));
  // The length was stored at the parent's zoom, which may differ from the element's own.
  return LengthMixing::ConvertLength(length, EffectiveZoom(*parent));
}

ConvertedValue LengthInterpolator::ConvertKeyword(int32_t keyword) const {
  int32_t property = PropertyIdOfKey();
  // Line widths are settled entirely inside this branch: a keyword other than the three gives an
  // empty value and never reaches the spacing cases.
  if (TakesLineWidthKeywords(property)) {
    switch (keyword) {
      case kKeywordThin:
        return Pixels(kThinLineWidth);
      case kKeywordMedium:
        // Shares the appliers' constant instead of repeating the number here.
        return Pixels(style_appliers::kMediumBorderWidth);
      case kKeywordThick:
        return Pixels(kThickLineWidth);
      default:
        return {};
    }
  }
  if ((property == kPropertyLetterSpacing || property == kPropertyWordSpacing) &&
      keyword == kKeywordNormal) {
    // Normal spacing acts as 0 pixels, so an animation from normal to 4px is at 2px halfway.
    return Pixels(0);
  }
  if (property == kPropertyBaselineShift && keyword == kKeywordBaseline) return Pixels(0);
  return {};
}

ConvertedValue LengthInterpolator::ConvertValue(const StyleValue& value,
                                                const StyleResolutionState*,
                                                ConversionGuardList&) const {
  // Identifiers must be sorted out before the numeric conversion. The result depends only on the
  // value and the key, so no guard is added for either route.
  if (value.IsA(StyleValueClass::kIdentifier)) {
    // The keywords below belong to particular style properties; a custom property accepts none of
    // them.
    if (key().kind != AnimatedPropertyKey::kStyleProperty) return {};
    return ConvertKeyword(static_cast<const IdentifierStyleValue&>(value).keyword());
  }
  return LengthMixing::ConvertNumeric(value);
}

ConvertedPair LengthInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  return LengthMixing::MergeSingles(std::move(start), std::move(end));
}

ConvertedValue LengthInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  runtime_base::Length length;
  // A property whose current value is not a length, auto for instance, gives an empty value.
  if (!GetLengthProperty(PropertyIdOfKey(), style, &length)) return {};
  return LengthMixing::ConvertLength(length, EffectiveZoom(style));
}

void LengthInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                   const ConvertedValue& value, double) const {
  // The slot's own value is changed in place. `value` must hold a mix, while its fixed part may be
  // null, as it is for plain pixels.
  ConvertedValue& own = UnderlyingSlot::MutableValue(slot);
  LengthMixing::CompositeItem(own.mix, own.fixed, underlying_fraction, *value.mix,
                              value.fixed.get());
}

void LengthInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                      StyleResolutionState& state) const {
  int32_t property = PropertyIdOfKey();
  // The range is enforced here, after mixing: a width going from 10px to 20px at fraction -2 comes
  // to -10 and is clamped to 0, whereas a margin may keep it.
  runtime_base::Length length =
      LengthMixing::CreateLength(mix, fixed, state.conversion_data(), value_range_);
  // True means the style took the length directly, and the slower route through a style value is
  // skipped.
  if (SetLengthProperty(property, state.style(), length)) return;
  // Properties kept in another form than a Length (packed widths, numbers) take the value
  // through their style appliers.
  ConvertedValue unzoomed = LengthMixing::ConvertLength(length, EffectiveZoom(*state.style()));
  // A length without a mix form cannot become a style value, so nothing is applied.
  if (!unzoomed) return;
  ApplyProperty(property, state,
                LengthMixing::CreateStyleValue(*unzoomed.mix, unzoomed.fixed.get()));
}

const StyleValue* LengthInterpolator::CreateStyleValue(const MixValue& mix, const FixedPart* fixed,
                                                       StyleResolutionState&) const {
  // The mix and its fixed part are enough to build the value; the resolution state is not
  // consulted.
  return LengthMixing::CreateStyleValue(mix, fixed);
}

bool InheritedLengthGuard::IsStillValid(const InterpolationContext& context,
                                        const ConvertedValue&) const {
  // Without a state or a parent there is nothing to compare with, so the guard fails and the value
  // has to be converted again.
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  if (parent == nullptr) return false;
  runtime_base::Length now;
  // A parent that had a length and now has none counts as changed.
  if (!GetLengthProperty(property_, *parent, &now)) return false;
  return now == length_;
}

}  // namespace engine
