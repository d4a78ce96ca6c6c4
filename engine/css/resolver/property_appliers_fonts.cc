// The font appliers beyond size, family and weight: feature and variation settings, the size
// adjust, the variant caps, ligature pairs and numeric bits, and the locale. Each records its
// value in the resolution's font assembly, which merges it when the font is built.

#include "engine/css/resolver/property_applier_groups.h"

namespace engine {
namespace style_appliers {

namespace {

// Shared body of the feature and variation converters. Item supplies the class tag tested before
// the cast and the value type to cast to; Number is the type the setting is narrowed to before it
// is widened to double. Anything but a list yields an empty reference, and list items of another
// class are skipped rather than failing the whole value.
template <typename Item, typename Number>
runtime_base::FontSettingListRef ConvertSettings(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return {};
  const auto& list = To<StyleValueList>(*value);
  std::vector<runtime_base::FontSetting> settings;
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    if (item == nullptr || !item->IsA(Item::kClass)) continue;
    const auto& setting = To<typename Item::Value>(*item);
    // The inner cast fixes the precision that is kept: int32_t drops a fraction, while float
    // rounds, so a variation of 0.1 is stored as the double nearest to the float 0.1.
    settings.push_back({StyleTextUtf8(setting.tag().string()),
                        static_cast<double>(static_cast<Number>(setting.value()))});
  }
  // A list with no usable item gives the same empty reference as "normal", not a list object of
  // length zero.
  if (settings.empty()) return {};
  return runtime_base::FontSettingList::Create(std::move(settings));
}

// Pairs the class tag with its value type, so that the check and the cast in ConvertSettings
// cannot drift apart.
struct FeatureItem {
  static constexpr StyleValueClass kClass = StyleValueClass::kFontFeature;
  using Value = FontFeatureValue;
};
struct VariationItem {
  static constexpr StyleValueClass kClass = StyleValueClass::kFontVariation;
  using Value = FontVariationValue;
};

// Calls visit once per list item, in list order, or once with the value's own keyword when it is
// not a list. Items that are not keywords are passed on too, so visitors must range-check what
// they receive.
template <typename F>
void ForEachKeyword(const StyleValue* value, F&& visit) {
  if (value != nullptr && value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) visit(KeywordOf(list.item(i)));
    return;
  }
  visit(KeywordOf(value));
}

}  // namespace

runtime_base::FontSettingListRef ConvertFeatureSettings(const StyleValue* value) {
  if (KeywordOf(value) == kKeywordNormal) return {};
  return ConvertSettings<FeatureItem, int32_t>(value);
}

runtime_base::FontSettingListRef ConvertVariationSettings(const StyleValue* value) {
  if (KeywordOf(value) == kKeywordNormal) return {};
  return ConvertSettings<VariationItem, float>(value);
}

// Relies on six consecutive keyword ids starting at kKeywordSmallCaps: the first maps to 1, the
// sixth to 6, and everything outside the run to 0, the same number the initial value stores.
uint32_t MapKeywords33To38(int32_t keyword) {
  return keyword >= kKeywordSmallCaps && keyword <= kKeywordSmallCaps + 5
             ? static_cast<uint32_t>(keyword - kKeywordSmallCaps + 1)
             : 0;
}

uint32_t ConvertVariantPairFlags(const StyleValue* value) {
  if (value == nullptr) return 0;
  // 0x55 is binary 01010101, a 1 in each of the four two-bit fields, so "none" equals writing the
  // "no-" form of every pair.
  if (!value->IsA(StyleValueClass::kList)) return KeywordOf(value) == kKeywordNone ? 0x55 : 0;
  // Pairs of keywords: the plain form stores 2, the "no-" form 1, in the two bits of its field.
  uint32_t fields = 0;
  ForEachKeyword(value, [&](int32_t keyword) {
    int32_t offset = keyword - kKeywordCommonLigatures;
    if (offset < 0 || offset > 7) return;
    // Integer division puts both keywords of a pair on one shift. Offset 5 gives shift 4 and
    // stores 1, setting 0x10; offset 4 stores 2 there, setting 0x20. Clearing the field first lets
    // the later keyword of a pair win.
    uint32_t shift = static_cast<uint32_t>(offset / 2) * 2;
    uint32_t stored = offset % 2 == 0 ? 2 : 1;
    fields = (fields & ~(3u << shift)) | (stored << shift);
  });
  return fields;
}

// Packs the numeric keywords into eight bits: three two-bit fields for offsets 0 to 5, then two
// single flags. Here the even keyword of a pair stores 1 and the odd one 2, the reverse of the
// ligature pairs.
uint32_t ConvertVariantBitFlags(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return 0;
  uint32_t bits = 0;
  ForEachKeyword(value, [&](int32_t keyword) {
    int32_t offset = keyword - kKeywordLiningNums;
    if (offset < 0 || offset > 7) return;
    // The last two keywords are independent flags, so they are added without clearing anything:
    // offset 6 sets 0x40 and offset 7 sets 0x80.
    if (offset >= 6) {
      bits |= 1u << offset;  // ordinal, slashed-zero
      return;
    }
    uint32_t shift = static_cast<uint32_t>(offset / 2) * 2;
    uint32_t stored = offset % 2 == 0 ? 1 : 2;
    bits = (bits & ~(3u << shift)) | (stored << shift);
  });
  return bits;
}

// Names the ids that the three appliers below handle. Their switches have no default and ignore
// other ids, so a property added here needs a case in each of them.
bool IsFontAssemblyProperty(int32_t id) {
  switch (id) {
    case kPropertyFontFeatureSettings:
    case kPropertyFontVariationSettings:
    case kPropertyFontSizeAdjust:
    case kPropertyFontVariantCaps:
    case kPropertyFontVariantLigatures:
    case kPropertyFontVariantNumeric:
    case kPropertyWebkitLocale:
      return true;
    default:
      return false;
  }
}

void ApplyFontAssemblyInitial(int32_t id, StyleResolutionState& state) {
  FontAssembler& fonts = state.font_assembler();
  switch (id) {
    case kPropertyFontFeatureSettings:
      return fonts.SetFeatureSettings({});
    case kPropertyFontVariationSettings:
      return fonts.SetVariationSettings({});
    case kPropertyFontSizeAdjust:
      // -1 stands for no adjustment; 0 is a real value that a number can produce.
      return fonts.SetSizeAdjust(-1);
    case kPropertyFontVariantCaps:
      return fonts.SetVariantCaps(0);
    case kPropertyFontVariantLigatures:
      return fonts.SetVariantPairs(0);
    case kPropertyFontVariantNumeric:
      return fonts.SetVariantBits(0);
    case kPropertyWebkitLocale:
      return fonts.SetLocale("");
  }
}

// Copies from the parent's finished font, not from its assembler, so a parent style must be
// present and its font already built.
void ApplyFontAssemblyInherit(int32_t id, StyleResolutionState& state) {
  const FontSelectionSpec& parent = state.parent_style()->font().font;
  FontAssembler& fonts = state.font_assembler();
  switch (id) {
    case kPropertyFontFeatureSettings:
      return fonts.SetFeatureSettings(parent.settings);
    case kPropertyFontVariationSettings:
      return fonts.SetVariationSettings(parent.second_settings);
    case kPropertyFontSizeAdjust:
      return fonts.SetSizeAdjust(parent.size_adjust);
    case kPropertyFontVariantCaps:
      return fonts.SetVariantCaps(VariantCapsOf(parent));
    case kPropertyFontVariantLigatures:
      return fonts.SetVariantPairs(VariantPairsOf(parent));
    case kPropertyFontVariantNumeric:
      return fonts.SetVariantBits(VariantBitsOf(parent));
    case kPropertyWebkitLocale:
      return fonts.SetLocale(FontLocaleOf(parent));
  }
}

void ApplyFontAssemblyValue(int32_t id, StyleResolutionState& state, const StyleValue* value) {
  FontAssembler& fonts = state.font_assembler();
  switch (id) {
    case kPropertyFontFeatureSettings:
      return fonts.SetFeatureSettings(ConvertFeatureSettings(value));
    case kPropertyFontVariationSettings:
      return fonts.SetVariationSettings(ConvertVariationSettings(value));
    case kPropertyFontSizeAdjust: {
      if (KeywordOf(value) == kKeywordNone) return fonts.SetSizeAdjust(-1);
      const NumericStyleValue* numeric = NumericOf(value);
      // Negative numbers are raised to 0 so they cannot be mistaken for the -1 of "none". A value
      // that is neither "none" nor numeric leaves the assembler as it was.
      if (numeric != nullptr) fonts.SetSizeAdjust(std::max(Finite(numeric->DoubleValue()), 0.0f));
      return;
    }
    case kPropertyFontVariantCaps:
      return fonts.SetVariantCaps(MapKeywords33To38(KeywordOf(value)));
    case kPropertyFontVariantLigatures:
      return fonts.SetVariantPairs(ConvertVariantPairFlags(value));
    case kPropertyFontVariantNumeric:
      return fonts.SetVariantBits(ConvertVariantBitFlags(value));
    case kPropertyWebkitLocale:
      return ApplyValueLocale(state, value);
  }
}

// -webkit-locale: a string names the locale of the text; a keyword leaves none.
void ApplyValueLocale(StyleResolutionState& state, const StyleValue* value) {
  FontAssembler& fonts = state.font_assembler();
  if (value != nullptr && value->IsA(StyleValueClass::kString)) {
    return fonts.SetLocale(StyleTextUtf8(To<StringStyleValue>(*value).text()));
  }
  fonts.SetLocale("");
}

}  // namespace style_appliers
}  // namespace engine
