/*
 * Turns recorded size and family requests into one font description and writes it to the style
 * only when it differs from the one already there. The setters touch just the pending description
 * and the flags, so a later call replaces an earlier one of its kind. CreateFont applies the size
 * before the family, because the family step may rescale that size, and then resets the builder
 * for its next use.
 */
#include "engine/css/resolver/font_builder.h"

#include <math.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace engine {

namespace {

constexpr float kStandardKeywordSizes[8] = {9, 10, 13, 16, 18, 24, 32, 48};
constexpr float kMonospaceKeywordSizes[8] = {9, 9, 10, 13, 16, 20, 26, 39};

float ClampSize(float size) {
  if (!(size >= 0)) return 0;  // NaN too: computed floats never hold NaN
  return std::min(size, kMaximumFontSize);
}

bool IsMonospace(const FontSelectionSpec& f) {
  return GenericFamilyOf(f) == kGenericFamilyMonospace;
}

// A family change into or out of monospace rescales a size that is not absolute.
void CheckGenericFamilyChange(const FontSelectionSpec& old_spec, FontSelectionSpec* spec) {
  if (IsAbsoluteFontSize(*spec)) return;
  if (IsMonospace(old_spec) == IsMonospace(*spec)) return;
  // The keyword is looked up again rather than scaled, as the tables are not in one ratio: keyword
  // 4 goes from 16 to 13, keyword 1 stays 9.
  if (KeywordSizeOf(*spec) != 0) {
    spec->specified_size = FontSizeForKeyword(KeywordSizeOf(*spec), IsMonospace(*spec));
    return;
  }
  // 13 / 16 = 0.8125, so a size of 20 becomes 16.25 on entering monospace and 20 again on leaving
  // it.
  float ratio = kDefaultFixedFontSize / runtime_base::kDefaultFontSize;
  float size = IsMonospace(old_spec) ? spec->specified_size / ratio : spec->specified_size * ratio;
  spec->specified_size = ClampSize(size);
}

}  // namespace

void SetAbsoluteFontSize(FontSelectionSpec* f, bool absolute) {
  f->bits_a = (f->bits_a & ~(1u << 9)) | (absolute ? 1u << 9 : 0);
}
void SetGenericFamily(FontSelectionSpec* f, uint32_t family) {
  f->bits_a = (f->bits_a & ~(7u << 18)) | ((family & 7) << 18);
}
void SetKeywordSize(FontSelectionSpec* f, uint32_t keyword_size) {
  f->bits_b = (f->bits_b & ~0xFu) | (keyword_size & 0xF);
}

float FontSizeForKeyword(uint32_t keyword_size, bool monospace) {
  if (keyword_size < 1 || keyword_size > 8) return runtime_base::kDefaultFontSize;
  return (monospace ? kMonospaceKeywordSizes : kStandardKeywordSizes)[keyword_size - 1];
}

void FontBuilder::SetSize(const FontSizeValue& size) {
  flags_ |= kSizeChanged;
  SetKeywordSize(&pending_, size.keyword_size);
  SetAbsoluteFontSize(&pending_, size.absolute);
  pending_.specified_size = size.size;
}

void FontBuilder::SetGenericFamily(uint32_t family) {
  flags_ |= kFamilyChanged;
  // The qualifier is needed because the member of the same name hides the free function.
  engine::SetGenericFamily(&pending_, family);
}

void FontBuilder::SetFamilies(runtime_base::FontFamilyList families) {
  flags_ |= kFamilyChanged;
  families_set_ = true;
  pending_.family_list = std::move(families);
}

void FontBuilder::CreateFont(ComputedStyle* style) {
  if (flags_ == 0) return;
  const FontSelectionSpec& old_spec = style->font().font;
  FontSelectionSpec spec = old_spec;
  if (flags_ & kSizeChanged) {
    SetKeywordSize(&spec, KeywordSizeOf(pending_));
    SetAbsoluteFontSize(&spec, IsAbsoluteFontSize(pending_));
    spec.specified_size = ClampSize(pending_.specified_size);
  }
  if (flags_ & kFamilyChanged) engine::SetGenericFamily(&spec, GenericFamilyOf(pending_));
  // Tested apart from the flag: a generic family alone also raises kFamilyChanged, and copying
  // then would replace the style's names with the empty pending list.
  if (families_set_) spec.family_list = pending_.family_list;
  // A keyword size without a size takes the family's keyword table.
  if (spec.specified_size == 0 && KeywordSizeOf(spec) != 0 && (flags_ & kSizeChanged) &&
      pending_.specified_size == 0) {
    spec.specified_size = FontSizeForKeyword(KeywordSizeOf(spec), IsMonospace(spec));
  }
  spec.specified_size = ClampSize(spec.specified_size);
  if (flags_ & kFamilyChanged) CheckGenericFamilyChange(old_spec, &spec);
  float size = spec.specified_size;
  if (fabsf(size) < std::numeric_limits<float>::epsilon()) size = 0;
  // Zoom enters only the computed size: 18 at zoom 2 stays specified as 18 and computes to 36.
  spec.computed_size = ClampSize(size * style->EffectiveZoom());
  // The reset comes before the early return, so an unchanged font leaves no request behind either.
  flags_ = 0;
  families_set_ = false;
  pending_ = FontSelectionSpec();
  if (spec == old_spec) return;
  style->MutableFont()->font = spec;
}

}  // namespace engine
