/*
 * Converts colours into pairs of eight-number lists, one for unvisited and one for visited links,
 * and resolves mixed lists back into packed colours. Plain colours become premultiplied channels
 * at conversion time, while the current colour and the document's colours stay as weights until
 * ResolveColor can look them up in the style being built. Conversions from values, parents and
 * styles all end in the same list form, so any two can be mixed. ApplyToStyle resolves each list
 * with its own link state, and InheritedColorGuard reports when a colour taken from the parent no
 * longer matches.
 */
#include "engine/animation/interpolation/color_interpolator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/document_link_colors.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "runtime_base/page/page_preferences.h"

namespace engine {

namespace {

// Keyword ids that may name a colour: the menu colour and the ranges of named, system and
// document colours.
bool IsColorKeyword(int32_t keyword) {
  return keyword == kKeywordMenu || (keyword >= 88 && keyword <= 142) ||
         (keyword >= 681 && keyword <= 810);
}

// Expects a list that reaches `index` and holds a number there; neither is checked.
double Entry(const MixValue& list, int index) {
  return list.AsList().Get(index).AsNumber().value();
}

// Two lists, the second a copy of the first (one colour for both link states).
ConvertedValue BothStates(std::unique_ptr<MixList> list) {
  // Passes a failed colour conversion on as an empty value, so callers need no null check of their
  // own.
  if (list == nullptr) return {};
  auto pair = std::make_unique<MixList>(2);
  // The copy is taken first, because the move on the next step leaves `list` null.
  pair->Set(1, list->Clone());
  pair->Set(0, std::move(list));
  return {std::move(pair), nullptr};
}

std::unique_ptr<MixList> ListOfFetch(const ColorFetch& fetch) {
  // Kept as a weight and not looked up here, so it follows the colour of the style it is finally
  // applied to.
  if (fetch.color.current_color) return ColorInterpolator::CreateKeywordList(kColorMixCurrentColor);
  return ColorInterpolator::CreateChannelList(fetch.color.color);
}

ColorFetch FetchOf(int32_t property, const ComputedStyle& style, bool visited) {
  return visited ? GetVisitedColorProperty(property, style) : GetColorProperty(property, style);
}

// The colour the current-colour weight stands for in the style being built.
uint32_t CurrentColorOf(const ComputedStyle* style, bool visited, bool alternate) {
  // Returns transparent black when there is no style, or when the style's own colour is invalid or
  // is itself the current colour, so the lookup cannot go round in circles.
  if (style == nullptr) return 0;
  if (alternate) {
    ColorFetch fill = FetchOf(kPropertyWebkitTextFillColor, *style, visited);
    // A text fill colour that is invalid or only points to the current colour is passed over in
    // favour of the colour property below.
    if (!fill.invalid && !fill.color.current_color) return fill.color.color;
  }
  ColorFetch color = FetchOf(kPropertyColor, *style, visited);
  return color.invalid || color.color.current_color ? 0 : color.color.color;
}

// Adds `weight` of the plain colour `argb` to the premultiplied sums.
void AddWeighted(uint32_t argb, double weight, double sums[4]) {
  // The channels are multiplied by alpha to match the entries of CreateChannelList. Half of opaque
  // blue adds 255 * 0.5 * 255 = 32512.5 to the blue sum and 127.5 to the alpha sum.
  double alpha = (argb >> 24) & 0xFF;
  sums[0] += ((argb >> 16) & 0xFF) * weight * alpha;
  sums[1] += ((argb >> 8) & 0xFF) * weight * alpha;
  sums[2] += (argb & 0xFF) * weight * alpha;
  sums[3] += alpha * weight;
}

// Packs rounded channels; values outside 0..255 (extrapolating easings) are held at the ends.
uint32_t MakeColor(double red, double green, double blue, double alpha) {
  auto channel = [](double value) -> uint32_t {
    // Written as a negated comparison so that NaN also gives 0 and does not reach the rounding.
    if (!(value > 0)) return 0;
    if (value >= 255) return 255;
    return static_cast<uint32_t>(std::lround(value));
  };
  return (channel(alpha) << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

// Properties whose two link states share one stored colour.
bool KeepsOneColorForBothLinkStates(int32_t property) {
  return property == kPropertyFloodColor || property == kPropertyLightingColor ||
         property == kPropertyStopColor;
}

}  // namespace

// The four channel entries stay 0, alpha included, so the list carries no colour until its weight
// is resolved. For the current colour it is [0, 0, 0, 0, 1, 0, 0, 0].
std::unique_ptr<MixList> ColorInterpolator::CreateKeywordList(int index) {
  auto list = std::make_unique<MixList>(kColorMixListSize);
  for (int i = 0; i < kColorMixListSize; ++i) {
    list->Set(i, std::make_unique<MixNumber>(i == index ? 1 : 0));
  }
  return list;
}

// For 0x80FF0000 alpha is 128 and red is 255 * 128 = 32640, giving [32640, 0, 0, 128, 0, 0, 0, 0].
// A colour with alpha 0 becomes all zeros, whatever its channels were.
std::unique_ptr<MixList> ColorInterpolator::CreateChannelList(uint32_t argb) {
  double alpha = (argb >> 24) & 0xFF;
  const double values[kColorMixListSize] = {((argb >> 16) & 0xFF) * alpha,
                                            ((argb >> 8) & 0xFF) * alpha,
                                            (argb & 0xFF) * alpha,
                                            alpha,
                                            0,
                                            0,
                                            0,
                                            0};
  auto list = std::make_unique<MixList>(kColorMixListSize);
  for (int i = 0; i < kColorMixListSize; ++i) list->Set(i, std::make_unique<MixNumber>(values[i]));
  return list;
}

std::unique_ptr<MixList> ColorInterpolator::ConvertColorKeyword(int32_t keyword) {
  switch (keyword) {
    case kKeywordWebkitLink:
      return CreateKeywordList(kColorMixLinkColor);
    case kKeywordWebkitActivelink:
      return CreateKeywordList(kColorMixActiveLinkColor);
    case kKeywordCurrentcolor:
      return CreateKeywordList(kColorMixCurrentColor);
    case kKeywordWebkitText:
      return CreateKeywordList(kColorMixTextColor);
    case kKeywordWebkitFocusRingColor:
      // Read at conversion time and stored as plain channels, so unlike the four keywords above it
      // does not follow a later change of the setting.
      return CreateChannelList(runtime_base::GetDisplayParameters().focus_ring_color);
    default:
      break;
  }
  // Named colours first, then the desktop's system colours.
  uint32_t color = 0;
  if (!StyleColorFromKeyword(keyword, &color)) return nullptr;
  return CreateChannelList(color);
}

ConvertedValue ColorInterpolator::ConvertColorPair(const ColorFetch& unvisited,
                                                   const ColorFetch& visited) {
  // Either state failing drops the pair, since application reads both entries.
  if (unvisited.invalid || visited.invalid) return {};
  auto pair = std::make_unique<MixList>(2);
  pair->Set(0, ListOfFetch(unvisited));
  pair->Set(1, ListOfFetch(visited));
  return {std::move(pair), nullptr};
}

std::unique_ptr<MixList> ColorInterpolator::ConvertColorStyleValue(const StyleValue& value) {
  if (value.IsA(StyleValueClass::kColor)) {
    return CreateChannelList(static_cast<const ColorStyleValue&>(value).color());
  }
  if (value.IsA(StyleValueClass::kIdentifier)) {
    int32_t keyword = static_cast<const IdentifierStyleValue&>(value).keyword();
    // Filters out identifiers that are not colours before the lookup; they fall through to null.
    if (IsColorKeyword(keyword)) return ConvertColorKeyword(keyword);
  }
  return nullptr;
}

// Keyword weights are turned into premultiplied sums before the single division at the end. Half
// opaque red mixed with half of a current colour that is opaque blue gives red 32512.5, blue
// 32512.5 and alpha 127.5 + 127.5 = 255; dividing gives 127.5 each, rounded to 128, so the result
// is 0xFF800080.
uint32_t ColorInterpolator::ResolveColor(const MixValue& list, const StyleResolutionState& state,
                                         bool visited, bool alternate_current_color) {
  double sums[4] = {Entry(list, 0), Entry(list, 1), Entry(list, 2), Entry(list, 3)};
  // Keyword weights: a NaN weight counts as present, like any weight other than 0.
  double current = Entry(list, kColorMixCurrentColor);
  if (current != 0) {
    AddWeighted(CurrentColorOf(state.style(), visited, alternate_current_color), current, sums);
  }
  double active = Entry(list, kColorMixActiveLinkColor);
  double link = Entry(list, kColorMixLinkColor);
  double text = Entry(list, kColorMixTextColor);
  // The document is consulted only when one of its colours has a weight. Without a document, the
  // values of a default-constructed DocumentLinkColors are used.
  if (active != 0 || link != 0 || text != 0) {
    DocumentLinkColors colors;
    if (state.document() != nullptr) colors = DocumentLinkColors::Of(*state.document());
    if (active != 0) AddWeighted(colors.active_link_color, active, sums);
    // The one document colour that depends on the link state, so the same list can resolve
    // differently for its two states.
    if (link != 0) AddWeighted(visited ? colors.visited_link_color : colors.link_color, link, sums);
    if (text != 0) AddWeighted(colors.text_color, text, sums);
  }
  // The channels are divided by the capped alpha, so they can exceed 255 when the sum did;
  // MakeColor then holds them at 255.
  double alpha = sums[3] >= 255 ? 255 : std::max(0.0, sums[3]);
  // Note: a NaN alpha fails both comparisons above and is treated as transparent here.
  if (!(alpha > 0)) return 0;
  // Undoes the premultiplication: a red sum of 32640 over alpha 128 gives back 255.
  return MakeColor(sums[0] / alpha, sums[1] / alpha, sums[2] / alpha, alpha);
}

ConvertedValue ColorInterpolator::ConvertNeutral(const ConvertedValue&,
                                                 ConversionGuardList&) const {
  // All zeros add nothing to any underlying colour, so the result does not depend on what lies
  // underneath and needs no guard.
  auto pair = std::make_unique<MixList>(2);
  pair->Set(0, CreateChannelList(0));
  pair->Set(1, CreateChannelList(0));
  return {std::move(pair), nullptr};
}

ConvertedValue ColorInterpolator::ConvertInitial(const StyleResolutionState&,
                                                 ConversionGuardList&) const {
  // One fetch serves both link states, as the initial style is asked only for its unvisited
  // colour.
  ColorFetch fetch = GetColorProperty(PropertyIdOfKey(), ComputedStyle::InitialStyle());
  return ConvertColorPair(fetch, fetch);
}

ConvertedValue ColorInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                 ConversionGuardList& guards) const {
  if (state.parent_style() == nullptr) return {};
  int32_t property = PropertyIdOfKey();
  ColorFetch fetch = GetColorProperty(property, *state.parent_style());
  // Added before the conversion, so that an invalid parent colour, which converts to nothing, is
  // guarded as well. Both states then start from the parent's unvisited colour, the one the guard
  // watches.
  guards.push_back(std::make_unique<InheritedColorGuard>(property, fetch));
  return ConvertColorPair(fetch, fetch);
}

ConvertedValue ColorInterpolator::ConvertValue(const StyleValue& value,
                                               const StyleResolutionState* state,
                                               ConversionGuardList& guards) const {
  // The current colour of the colour property itself is the parent's colour.
  if (key().kind == AnimatedPropertyKey::kStyleProperty && PropertyIdOfKey() == kPropertyColor &&
      value.IsA(StyleValueClass::kIdentifier) &&
      static_cast<const IdentifierStyleValue&>(value).keyword() == kKeywordCurrentcolor) {
    // Taking the parent's colour needs a state. Left as a weight, the keyword would be resolved
    // against the very property that is being animated.
    if (state == nullptr) return {};
    return ConvertInherit(*state, guards);
  }
  return BothStates(ConvertColorStyleValue(value));
}

ConvertedValue ColorInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  int32_t property = PropertyIdOfKey();
  // Here the two states are fetched separately, so a style whose visited colour differs keeps that
  // difference in the mix.
  return ConvertColorPair(GetColorProperty(property, style),
                          GetVisitedColorProperty(property, style));
}

void ColorInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart*,
                                     StyleResolutionState& state) const {
  int32_t property = PropertyIdOfKey();
  // Text decorations resolve the current colour through the text fill colour first; other
  // properties use the colour property directly.
  bool alternate = property == kPropertyTextDecorationColor;
  const MixList& states = mix.AsList();
  SetColorProperty(property, state.style(), ResolveColor(states.Get(0), state, false, alternate));
  // A property with one colour for both link states keeps the unvisited result: writing the
  // visited one over it would show the visited-link colour on every style.
  if (KeepsOneColorForBothLinkStates(property)) return;
  SetVisitedColorProperty(property, state.style(),
                          ResolveColor(states.Get(1), state, true, alternate));
}

const StyleValue* ColorInterpolator::CreateStyleValue(const MixValue& mix, const FixedPart*,
                                                      StyleResolutionState& state) const {
  // A style value holds one colour, so only the unvisited entry is resolved, without the text fill
  // lookup that ApplyToStyle makes for decorations.
  return StyleValuePool::Instance().GetColorStyleValue(
      ResolveColor(mix.AsList().Get(0), state, false, false));
}

bool InheritedColorGuard::IsStillValid(const InterpolationContext& context,
                                       const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  // A missing parent counts as an invalid colour, so the check below fails if the conversion had
  // taken a valid one.
  ColorFetch now = parent != nullptr ? GetColorProperty(property_, *parent) : ColorFetch::Invalid();
  if (now.invalid != fetch_.invalid) return false;
  // When both are the current colour, the stored channels are not compared, because the conversion
  // used only the weight.
  if (fetch_.color.current_color) return now.color.current_color;
  if (now.color.current_color) return false;
  return now.color.color == fetch_.color.color;
}

}  // namespace engine
