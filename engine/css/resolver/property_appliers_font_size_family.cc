// The appliers of the font's size, family and weight, which the font assembly turns into the
// computed font.

#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/check/check.h"
#include "engine/css/resolver/pending_style_resources.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/computed_image.h"
#include "engine/css/values/document_link_colors.h"

namespace engine {
namespace style_appliers {

// Lengths of font-size measure the parent's font: em and ex against its specified size and
// face, rem against the root's; absolute lengths are taken unzoomed (the font's computed size
// applies the zoom once).
LengthConversionData FontSizeConversionData(StyleResolutionState& state) {
  const ComputedStyle* parent = state.parent_style();
  const ComputedStyle* root = state.context().root_element_style;
  LengthConversionData data;
  data.style = state.style();
  data.font_size =
      parent != nullptr ? parent->font().font.specified_size : runtime_base::kDefaultFontSize;
  data.root_font_size =
      root != nullptr ? root->font().font.specified_size : runtime_base::kDefaultFontSize;
  data.font = parent != nullptr ? &parent->font().font : &state.style()->font().font;
  data.viewport_width = state.conversion_data().viewport_width;
  data.viewport_height = state.conversion_data().viewport_height;
  data.zoom = 1;
  return data;
}

bool IsFontRelativeFontSizeUnit(int32_t unit) {
  return unit == kUnitEms || unit == kUnitExs || unit == kUnitRems || unit == kUnitChs ||
         unit == kUnitQuirkyEms;
}

// A length in pixels of the font-size conversion data; a length-percentage calculation takes
// its percentage of the parent's size. Other values give 0.
float ComputeFontSizeFromLength(StyleResolutionState& state, const NumericStyleValue& numeric,
                                float parent_size) {
  LengthConversionData data = FontSizeConversionData(state);
  if (const CalcValue* calc = numeric.calc()) {
    double pixels = 0;
    double percent = 0;
    calc->root()->AccumulatePixelsAndPercent(data, 1, &pixels, &percent);
    double size = percent / 100 * parent_size + pixels;
    if (calc->non_negative() && size < 0) size = 0;
    return Finite(size);
  }
  int32_t unit = numeric.UnitType();
  if (!IsLengthUnit(unit)) return 0;
  if (IsViewportUnit(unit)) state.style()->SetUsesViewportUnits();
  if (unit == kUnitRems) state.style()->SetUsesRootFontUnits();
  return Finite(data.ToPixels(numeric.DoubleValue(), static_cast<uint32_t>(unit)));
}

// The keyword size, absolute flag and specified size a font-size value asks for.
FontSizeValue ConvertFontSize(StyleResolutionState& state, const StyleValue* value) {
  const ComputedStyle* parent = state.parent_style();
  FontSizeValue size;
  if (parent != nullptr) {
    const FontSelectionSpec& f = parent->font().font;
    size = FontSizeValue{KeywordSizeOf(f), IsAbsoluteFontSize(f), f.specified_size};
  }
  float parent_size = size.size;
  if (int32_t keyword = KeywordOf(value); keyword != 0) {
    if (keyword >= kKeywordXxSmall && keyword <= kKeywordWebkitXxxLarge) {
      return FontSizeValue{static_cast<uint32_t>(keyword - kKeywordXxSmall + 1), false, 0};
    }
    if (keyword == kKeywordLarger || keyword == kKeywordSmaller) {
      float factor = keyword == kKeywordLarger ? 1.2f : 1 / 1.2f;
      return FontSizeValue{0, size.absolute, Finite(parent_size * factor)};
    }
    return FontSizeValue{4, false, 0};
  }
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return size;
  if (numeric->UnitType() == kUnitPercentage) {
    return FontSizeValue{0, size.absolute, Finite(numeric->DoubleValue() * parent_size / 100)};
  }
  bool absolute = size.absolute || !IsFontRelativeFontSizeUnit(numeric->UnitType());
  float pixels = ComputeFontSizeFromLength(state, *numeric, parent_size);
  return FontSizeValue{0, absolute, std::max(pixels, 0.0f)};
}

void ApplyFontSize(StyleResolutionState& state, const StyleValue* value) {
  const NumericStyleValue* numeric = NumericOf(value);
  if (KeywordOf(value) == 0 && numeric == nullptr) return;
  state.font_assembler().SetSize(ConvertFontSize(state, value));
}

// The generic kind of a family keyword: serif 2, sans-serif 3, cursive 5, fantasy 6, monospace
// 4, the standard family 1, pictographs 7; 0 for other keywords.
uint32_t GenericFamilyForKeyword(int32_t keyword) {
  switch (keyword) {
    case kKeywordSerif:
      return kGenericFamilySerif;
    case kKeywordSansSerif:
      return kGenericFamilySansSerif;
    case kKeywordMonospace:
      return kGenericFamilyMonospace;
    case kKeywordCursive:
      return kGenericFamilyCursive;
    case kKeywordFantasy:
      return kGenericFamilyFantasy;
    case kKeywordWebkitBody:
      return kGenericFamilyStandard;
    case kKeywordWebkitPictograph:
      return kGenericFamilyPictograph;
    default:
      return kGenericFamilyNone;
  }
}

// One family item: a name with no generic kind, or a generic keyword with its kind and name.
// The standard family is asked for by no name (the text layer's default face).
std::pair<uint32_t, std::string> ConvertFamilyItem(const StyleValue* item) {
  if (item == nullptr) return {kGenericFamilyNone, ""};
  if (item->IsA(StyleValueClass::kFontFamily)) {
    return {kGenericFamilyNone, StyleTextUtf8(To<FontFamilyValue>(*item).name())};
  }
  int32_t keyword = KeywordOf(item);
  uint32_t kind = GenericFamilyForKeyword(keyword);
  if (kind == kGenericFamilyNone || kind == kGenericFamilyStandard) return {kind, ""};
  StyleNameText name = KeywordNameText(keyword);
  return {kind, std::string(name.characters, name.length)};
}

// The families in order; the first generic item decides the kind (the standard family without
// one).
std::pair<uint32_t, runtime_base::FontFamilyList> ConvertFontFamily(const StyleValue* value) {
  uint32_t family = kGenericFamilyNone;
  std::vector<std::string> names;
  auto consider = [&](const StyleValue* item) {
    auto [kind, name] = ConvertFamilyItem(item);
    if (!name.empty()) names.push_back(std::move(name));
    if (family == kGenericFamilyNone) family = kind;
  };
  if (value != nullptr && value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) consider(list.item(i));
  } else {
    consider(value);
  }
  if (family == kGenericFamilyNone) family = kGenericFamilyStandard;
  return {family, runtime_base::FontFamilyList::FromNames(names)};
}

void ApplyFontFamily(StyleResolutionState& state, const StyleValue* value) {
  auto [family, list] = ConvertFontFamily(value);
  state.font_assembler().SetFamilyDescription(family, std::move(list));
}

void ApplyFontWeight(StyleResolutionState& state, const StyleValue* value) {
  const KeywordField* field = KeywordFieldFor(kPropertyFontWeight);
  const ComputedStyle* parent = state.parent_style();
  uint32_t parent_stored = parent != nullptr ? ReadKeywordField(*field, *parent) : 3;
  float parent_weight = kWeightOfStored[std::min(parent_stored, 8u)];
  int32_t keyword = KeywordOf(value);
  uint32_t stored = 3;
  if (keyword == kKeywordBolder) {
    stored = FontWeightStoredForNumber(parent_weight < 350 ? 400 : parent_weight < 550 ? 700 : 900);
  } else if (keyword == kKeywordLighter) {
    stored = FontWeightStoredForNumber(parent_weight < 550 ? 100 : parent_weight < 750 ? 400 : 700);
  } else if (keyword != 0) {
    if (!field->StoredValueOf(keyword, &stored)) return;
  } else if (const NumericStyleValue* numeric = NumericOf(value)) {
    stored = FontWeightStoredForNumber(numeric->DoubleValue());
  } else {
    return;
  }
  WriteKeywordField(*field, state.style(), stored);
}

}  // namespace style_appliers
}  // namespace engine
