/*
 * Turns fill and stroke paints into mixable colour lists and writes the mixed colour back to the
 * style. A style's paint is read through one reader, and a paint that holds no plain colour
 * becomes the empty value. The other conversions produce one entry per link state, so their
 * results can be mixed with each other. Converting an inherited paint also leaves a guard, which
 * rereads the parent through the same reader and compares the result with what was taken.
 */
#include "engine/animation/interpolation/paint_interpolator.h"

#include <utility>

#include "engine/animation/interpolation/color_interpolator.h"
#include "engine/animation/interpolation/color_property_access.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "runtime_base/style/style_groups.h"

namespace engine {

namespace {

// The paint kind of a plain colour in the style's paint records.
constexpr uint32_t kColorPaintKind = 1;

// The converted colour of a paint (both link states), or empty without a colour.
ConvertedValue ConvertPaint(const PaintColorFetch& paint) {
  if (!paint.has_color) return {};
  // The record supplies a single colour, so the same fetch is passed for both link states.
  ColorFetch fetch =
      ColorFetch::Of(paint.current_color ? runtime_base::PropertyColor::Current()
                                         : runtime_base::PropertyColor::Plain(paint.color));
  return ColorInterpolator::ConvertColorPair(fetch, fetch);
}

}  // namespace

PaintColorFetch GetPaintColor(int32_t property, const ComputedStyle& style) {
  // Stays null for a property other than fill and stroke, which then reads as having no colour.
  const runtime_base::PaintRecord* paint = nullptr;
  if (property == kPropertyFill) paint = &style.paint().fill->paint;
  if (property == kPropertyStroke) paint = &style.paint().stroke->paint;
  // FIXME: paints keep no current-colour kind yet; once they do it reads as current_color.
  if (paint == nullptr || paint->kind != kColorPaintKind) return {};
  return {true, false, paint->color};
}

ConvertedValue PaintInterpolator::ConvertNeutral(const ConvertedValue&,
                                                 ConversionGuardList&) const {
  // Built without looking at the underlying value, so the result holds for every underlying paint
  // and no guard is added.
  auto pair = std::make_unique<MixList>(2);
  pair->Set(0, ColorInterpolator::CreateChannelList(0));
  pair->Set(1, ColorInterpolator::CreateChannelList(0));
  return {std::move(pair), nullptr};
}

ConvertedValue PaintInterpolator::ConvertInitial(const StyleResolutionState&,
                                                 ConversionGuardList&) const {
  return ConvertPaint(GetPaintColor(PropertyIdOfKey(), ComputedStyle::InitialStyle()));
}

ConvertedValue PaintInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                 ConversionGuardList& guards) const {
  if (state.parent_style() == nullptr) return {};
  int32_t property = PropertyIdOfKey();
  PaintColorFetch paint = GetPaintColor(property, *state.parent_style());
  // A parent without a colour still gets a guard: a later colour parent must be noticed.
  guards.push_back(std::make_unique<InheritedPaintGuard>(property, paint));
  return ConvertPaint(paint);
}

ConvertedValue PaintInterpolator::ConvertValue(const StyleValue& value, const StyleResolutionState*,
                                               ConversionGuardList&) const {
  std::unique_ptr<MixList> list = ColorInterpolator::ConvertColorStyleValue(value);
  if (list == nullptr) return {};
  auto pair = std::make_unique<MixList>(2);
  // The clone has to come first: the next line moves the list away, and cloning after that would
  // go through a null pointer.
  pair->Set(1, list->Clone());
  pair->Set(0, std::move(list));
  return {std::move(pair), nullptr};
}

ConvertedValue PaintInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return ConvertPaint(GetPaintColor(PropertyIdOfKey(), style));
}

void PaintInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart*,
                                     StyleResolutionState& state) const {
  // Only entry 0 is resolved and written; entry 1 takes part in mixing but is not read here.
  uint32_t color = ColorInterpolator::ResolveColor(mix.AsList().Get(0), state, false, false);
  SetPaintColorProperty(PropertyIdOfKey(), state.style(), color);
}

bool InheritedPaintGuard::IsStillValid(const InterpolationContext& context,
                                       const ConvertedValue&) const {
  // A missing state or parent counts as a paint without a colour, so a guard taken on a colour
  // fails then, while one taken on a colourless parent still holds.
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  PaintColorFetch now = parent != nullptr ? GetPaintColor(property_, *parent) : PaintColorFetch{};
  if (now.has_color != fetch_.has_color) return false;
  if (!now.has_color) return true;
  // Two current-colour paints match whatever their colour fields hold, and a current-colour paint
  // never matches a plain one, even when the numbers are equal.
  if (now.current_color || fetch_.current_color) return now.current_color == fetch_.current_color;
  return now.color == fetch_.color;
}

}  // namespace engine
