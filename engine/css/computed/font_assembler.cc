/*
 * Turns recorded font values into a finished font description on a style. The setters write to a
 * pending description and raise flags; CreateFont copies the flagged fields over the style's
 * current description, and FinishSpec then derives the specified, computed and adjusted sizes in
 * that order. CreateInitialFont takes the same finishing path from a default description. The
 * style keeps its old font until the end, since the derivation compares against it. Frame settings
 * are fetched on first use and shared by all steps.
 */
#include "engine/css/computed/font_assembler.h"

#include <math.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"

namespace engine {

namespace {

// Both tables are indexed by keyword size minus one. Keyword 4 is medium, and its entries, 16 and
// 13, are the bases from which other medium sizes are scaled.
constexpr float kStandardKeywordSizes[8] = {9, 10, 13, 16, 18, 24, 32, 48};
constexpr float kMonospaceKeywordSizes[8] = {9, 9, 10, 13, 16, 20, 26, 39};

float ClampSize(float size) {
  if (!(size >= 0)) return 0;  // NaN too: computed floats never hold NaN
  return std::min(size, kMaximumFontSize);
}

// The medium sizes of the standard and the monospace family.
float MediumSize(const StyleBuildingSettings* settings, bool monospace) {
  // Without settings the built-in defaults serve, so the keyword tables apply unscaled.
  if (settings == nullptr)
    return monospace ? kDefaultFixedFontSize : runtime_base::kDefaultFontSize;
  return static_cast<float>(monospace ? settings->default_fixed_font_size
                                      : settings->default_font_size);
}

// A family change into or out of monospace rescales a size that is not absolute: a keyword size
// takes the new family's keyword size, another size the ratio of the two medium sizes.
void CheckGenericFamilyChange(const FontSelectionSpec& old_spec, FontSelectionSpec* spec,
                              const StyleBuildingSettings* settings) {
  if (IsAbsoluteFontSize(*spec)) return;
  bool old_monospace = IsMonospaceFont(old_spec);
  bool new_monospace = IsMonospaceFont(*spec);
  if (old_monospace == new_monospace) return;
  if (GenericFamilyOf(old_spec) != kGenericFamilyMonospace &&
      GenericFamilyOf(*spec) != kGenericFamilyMonospace) {
    return;
  }
  // The size is looked up again instead of multiplied, because the two tables are not
  // proportional: keyword 1 is 9 in both, while keyword 4 goes from 16 to 13.
  if (KeywordSizeOf(*spec) != 0) {
    spec->specified_size = FontSizeForKeyword(KeywordSizeOf(*spec), new_monospace,
                                              MediumSize(settings, new_monospace));
    return;
  }
  float fixed = MediumSize(settings, true);
  float standard = MediumSize(settings, false);
  // With mediums 13 and 16 the ratio is 0.8125: a size of 20 becomes 16.25 on entering monospace,
  // and dividing on the way out restores 20. A medium of zero or less gives ratio 1, which avoids
  // dividing by zero.
  float ratio = fixed > 0 && standard > 0 ? fixed / standard : 1;
  float size = old_monospace ? spec->specified_size / ratio : spec->specified_size * ratio;
  spec->specified_size = ClampSize(size);
}

// The keyword table fills a keyword size without a size; then the size is clamped and a change
// of generic family against the style's current font is checked.
void UpdateSpecifiedSize(FontSelectionSpec* spec, const ComputedStyle& style,
                         const StyleBuildingSettings* settings) {
  // A zero size beside a keyword means the size is still to be looked up. A size already present
  // is kept.
  if (spec->specified_size == 0 && KeywordSizeOf(*spec) != 0) {
    bool monospace = IsMonospaceFont(*spec);
    spec->specified_size =
        FontSizeForKeyword(KeywordSizeOf(*spec), monospace, MediumSize(settings, monospace));
  }
  spec->specified_size = ClampSize(spec->specified_size);
  // The style must still hold its previous font here, or no family change would be seen.
  CheckGenericFamilyChange(style.font().font, spec, settings);
}

// Text autosizing: sizes up to the pleasant size scale whole, larger ones scale only their
// pleasant part, never ending below the unscaled size.
float AutosizedFontSize(float size, float multiplier) {
  // Small sizes scale whole, even downwards for a multiplier between 0 and 1; zero, negative and
  // NaN multipliers count as 1.
  if (!(multiplier > 1) || size <= kPleasantFontSize)
    return size * (multiplier > 0 ? multiplier : 1);
  // Size 20 at multiplier 1.5 gives 4 * 0.5 + 24 = 26. Size 60 would give 46, less than it started
  // with, so the maximum keeps 60.
  float scaled = (size - kPleasantFontSize) * kAutosizingGradient + multiplier * kPleasantFontSize;
  return std::max(scaled, size);
}

// The size the size adjust asks for: the x-height of the primary face made `size_adjust` times
// the font size. Without it (or without a face reporting an x-height) the computed size.
void UpdateAdjustedSize(FontSelectionSpec* spec, const ComputedStyle& style,
                        const StyleBuildingSettings* settings) {
  // Set first, so that each early return below leaves a usable size.
  spec->adjusted_size = spec->computed_size;
  // The specified size is a divisor below, so zero has to leave here.
  if (spec->size_adjust < 0 || spec->specified_size == 0) return;
  const runtime_base::PrimaryFaceMetrics* metrics = spec->PrimaryFontMetrics();
  if (metrics == nullptr || !metrics->has_x_height || !(metrics->x_height > 0)) return;
  // With specified size 20 and x-height 10 the aspect is 0.5; a size adjust of 0.6 then asks for
  // 0.6 / 0.5 * 20 = 24. That size goes through the same zoom, minimums and autosizing as the
  // computed size.
  float aspect = metrics->x_height / spec->specified_size;
  float specified = spec->size_adjust / aspect * spec->specified_size;
  float adjusted = ComputedFontSize(*spec, style.EffectiveZoom(), specified, settings);
  spec->adjusted_size = ClampSize(AutosizedFontSize(adjusted, style.font().text_size_multiplier));
}

// The font orientation of the style's writing mode and text orientation: 0 in horizontal text;
// in vertical text 3 upright, 1 sideways, 2 mixed.
uint32_t FontOrientationFor(const ComputedStyle& style) {
  if (style.IsHorizontalWritingMode()) return 0;
  const KeywordField* field = KeywordFieldFor(kPropertyTextOrientation);
  switch (ReadKeywordField(*field, style)) {
    case 1:
      return 3;
    case 2:
      return 1;
    default:
      return 2;
  }
}

}  // namespace

// These setters clear their own bits before writing and mask the new value, so neighbouring fields
// survive. An out-of-range value is cut, not rejected: family 9 would be stored as 1.
void SetAbsoluteFontSize(FontSelectionSpec* f, bool absolute) {
  f->bits_a = (f->bits_a & ~(1u << 9)) | (absolute ? 1u << 9 : 0);
}
void SetGenericFamily(FontSelectionSpec* f, uint32_t family) {
  f->bits_a = (f->bits_a & ~(7u << 18)) | ((family & 7) << 18);
}
void SetKeywordSize(FontSelectionSpec* f, uint32_t keyword_size) {
  f->bits_b = (f->bits_b & ~0xFu) | (keyword_size & 0xF);
}

std::string FontLocaleOf(const FontSelectionSpec& f) { return f.aux ? f.aux->text() : ""; }

float FontSizeForKeyword(uint32_t keyword_size, bool monospace) {
  // Keyword 0 and values above 8 get the standard default, for monospace too.
  if (keyword_size < 1 || keyword_size > 8) return runtime_base::kDefaultFontSize;
  return (monospace ? kMonospaceKeywordSizes : kStandardKeywordSizes)[keyword_size - 1];
}

// Scales the table entry by the ratio of the mediums: keyword 5 of the standard family at medium
// 20 gives 18 * 20 / 16 = 22.5. An unusable medium falls back to the plain entry.
float FontSizeForKeyword(uint32_t keyword_size, bool monospace, float medium_size) {
  float usual = FontSizeForKeyword(4, monospace);
  float size = FontSizeForKeyword(keyword_size, monospace);
  if (!(medium_size > 0) || medium_size == usual) return size;
  return ClampSize(size * medium_size / usual);
}

bool IsMonospaceFont(const FontSelectionSpec& f) {
  if (GenericFamilyOf(f) != kGenericFamilyMonospace) return false;
  // A generic monospace family alone; "monospace, serif" or a named family is not.
  if (f.family_list.next() != nullptr) return false;
  // An empty name qualifies, so a monospace kind recorded without a family list counts.
  return f.family_list.family().empty() || f.family_list.family() == "monospace";
}

float ComputedFontSize(const FontSelectionSpec& spec, float zoom, float specified,
                       const StyleBuildingSettings* settings) {
  if (settings != nullptr && settings->text_zoom_factor > 0) zoom *= settings->text_zoom_factor;
  // Tested before the minimums, so that a size of zero stays zero instead of being raised to a
  // readable size.
  if (fabsf(specified) < std::numeric_limits<float>::epsilon()) return 0;
  float size = specified * zoom;
  if (settings != nullptr) {
    size = std::max(size, static_cast<float>(settings->minimum_font_size));
    // Note: an absolute size asked for below the logical minimum stays below it; only sizes
    // that the minimum would not shrink, or that follow the parent, are raised to it.
    float logical = static_cast<float>(settings->minimum_logical_font_size);
    // With a logical minimum of 6 at zoom 1, a relative 4 becomes 6 and an absolute 4 stays 4. An
    // absolute 8 at zoom 0.5 also comes to 4, but is raised to 6 because 8 was asked for.
    if (size < logical && (specified >= logical || !IsAbsoluteFontSize(spec))) size = logical;
  }
  return ClampSize(size);
}

float FontAssembler::TextZoomFactor() const {
  const StyleBuildingSettings* settings = Settings();
  return settings != nullptr && settings->text_zoom_factor > 0 ? settings->text_zoom_factor : 1;
}

void FontAssembler::UseStandardFamilyFace() {
  // Without a configured face this returns before raising a flag, so the style's family is left
  // alone.
  const StyleBuildingSettings* settings = Settings();
  if (settings == nullptr || settings->standard_font_family.empty()) return;
  SetFamilyDescription(kGenericFamilyStandard, runtime_base::FontFamilyList());
}

const StyleBuildingSettings* FontAssembler::Settings() const {
  // Marked as read before the lookup, so a failed lookup is remembered too. Later changes to the
  // frame's settings are not seen by this assembler. The returned pointer refers to a member and
  // lives as long as the assembler.
  if (!settings_read_) {
    settings_read_ = true;
    InProcessFrame* frame = document_ != nullptr ? document_->frame() : nullptr;
    DomFrameHooks* frames = frame != nullptr ? DomServices::Current().frame : nullptr;
    has_settings_ = frames != nullptr && frames->GetStyleBuildingSettings(frame, &settings_);
  }
  return has_settings_ ? &settings_ : nullptr;
}

// Replaces the keyword, the absolute flag and the size together, so no part of an earlier call
// lingers. Clamping waits for CreateFont.
void FontAssembler::SetSize(const FontSizeValue& size) {
  flags_ |= kSizeChanged;
  SetKeywordSize(&pending_, size.keyword_size);
  SetAbsoluteFontSize(&pending_, size.absolute);
  pending_.specified_size = size.size;
}

void FontAssembler::SetGenericFamily(uint32_t family) {
  // Does not mark the family list as set, so by itself this keeps the names the style already has.
  flags_ |= kFamilyChanged;
  engine::SetGenericFamily(&pending_, family);
}

void FontAssembler::SetFamilies(runtime_base::FontFamilyList families) {
  flags_ |= kFamilyChanged;
  // The family flag is shared with the generic kind, so this separate mark tells CreateFont to
  // replace the list. CreateFont copies the pending generic kind in either case.
  families_set_ = true;
  pending_.family_list = std::move(families);
}

void FontAssembler::SetFamilyDescription(uint32_t generic_family,
                                         runtime_base::FontFamilyList families) {
  SetGenericFamily(generic_family);
  // The standard family without names is the face the settings give it; without one it is asked
  // for by no name (the text layer's default face).
  const StyleBuildingSettings* settings = Settings();
  if (generic_family == kGenericFamilyStandard && families.family().empty() &&
      families.next() == nullptr && settings != nullptr &&
      !settings->standard_font_family.empty()) {
    families = runtime_base::FontFamilyList::FromNames({settings->standard_font_family});
  }
  SetFamilies(std::move(families));
}

void FontAssembler::SetFeatureSettings(runtime_base::FontSettingListRef settings) {
  flags_ |= kFeatureSettingsChanged;
  pending_.settings = std::move(settings);
}

void FontAssembler::SetVariationSettings(runtime_base::FontSettingListRef settings) {
  flags_ |= kVariationSettingsChanged;
  pending_.second_settings = std::move(settings);
}

void FontAssembler::SetLocale(const std::string& locale) {
  flags_ |= kLocaleChanged;
  // An empty locale drops the record, which FontLocaleOf reads back as no locale.
  pending_.aux = locale.empty() ? runtime_base::FontSpecAuxRef()
                                : runtime_base::FontSpecAuxRecord::Create(locale, nullptr, nullptr);
}

void FontAssembler::SetSizeAdjust(float size_adjust) {
  flags_ |= kSizeAdjustChanged;
  // Stored as given; CreateFont turns any negative value into -1, so two ways of saying none
  // compare equal.
  pending_.size_adjust = size_adjust;
}

void FontAssembler::SetVariantCaps(uint32_t caps) {
  flags_ |= kVariantCapsChanged;
  // The shift and mask must match those in CreateFont, which copies these bits across in place.
  pending_.bits_a = (pending_.bits_a & ~(7u << 6)) | ((caps & 7) << 6);
}

void FontAssembler::SetVariantPairs(uint32_t pairs) {
  flags_ |= kVariantPairsChanged;
  pending_.bits_a = (pending_.bits_a & ~(0xFFu << 23)) | ((pairs & 0xFF) << 23);
}

void FontAssembler::SetVariantBits(uint32_t bits) {
  flags_ |= kVariantBitsChanged;
  pending_.bits_b = (pending_.bits_b & ~(0xFFu << 14)) | ((bits & 0xFF) << 14);
}

// The order matters: the computed size is derived from the settled specified size, and the
// adjusted size starts from the computed one. Without the orientation request the copied bits stay
// as they are.
void FontAssembler::FinishSpec(const ComputedStyle& style, FontSelectionSpec* spec,
                               bool orientation) const {
  if (orientation) spec->bits_a = (spec->bits_a & ~3u) | FontOrientationFor(style);
  const StyleBuildingSettings* settings = Settings();
  UpdateSpecifiedSize(spec, style, settings);
  float size = ComputedFontSize(*spec, style.EffectiveZoom(), spec->specified_size, settings);
  spec->computed_size = ClampSize(AutosizedFontSize(size, style.font().text_size_multiplier));
  UpdateAdjustedSize(spec, style, settings);
}

// Drops the pending values but keeps the settings already read, so the assembler can be used again
// without another lookup.
void FontAssembler::Clear() {
  flags_ = 0;
  families_set_ = false;
  pending_ = FontSelectionSpec();
}

void FontAssembler::CreateFont(ComputedStyle* style) {
  // A flag with no field of its own, such as kZoomChanged, still passes, and the sizes are then
  // recomputed under the style's current zoom.
  if (flags_ == 0) return;
  // A reference into the style's font, so it must not be read after the font is written below.
  const FontSelectionSpec& old_spec = style->font().font;
  FontSelectionSpec spec = old_spec;
  if (flags_ & kSizeChanged) {
    SetKeywordSize(&spec, KeywordSizeOf(pending_));
    SetAbsoluteFontSize(&spec, IsAbsoluteFontSize(pending_));
    spec.specified_size = ClampSize(pending_.specified_size);
  }
  if (flags_ & kFamilyChanged) engine::SetGenericFamily(&spec, GenericFamilyOf(pending_));
  if (families_set_) spec.family_list = pending_.family_list;
  if (flags_ & kFeatureSettingsChanged) spec.settings = pending_.settings;
  if (flags_ & kLocaleChanged) spec.aux = pending_.aux;
  if (flags_ & kSizeAdjustChanged) {
    spec.size_adjust = pending_.size_adjust < 0 ? -1 : ClampSize(pending_.size_adjust);
  }
  if (flags_ & kVariantCapsChanged) {
    spec.bits_a = (spec.bits_a & ~(7u << 6)) | (pending_.bits_a & (7u << 6));
  }
  if (flags_ & kVariantPairsChanged) {
    spec.bits_a = (spec.bits_a & ~(0xFFu << 23)) | (pending_.bits_a & (0xFFu << 23));
  }
  if (flags_ & kVariantBitsChanged) {
    spec.bits_b = (spec.bits_b & ~(0xFFu << 14)) | (pending_.bits_b & (0xFFu << 14));
  }
  if (flags_ & kVariationSettingsChanged) spec.second_settings = pending_.second_settings;
  FinishSpec(*style, &spec, (flags_ & (kOrientationChanged | kWritingModeChanged)) != 0);
  // The merged copy no longer needs the pending values. Clearing before the comparison resets the
  // flags on both ways out.
  Clear();
  if (spec == old_spec) return;
  style->MutableFont()->font = spec;
}

void FontAssembler::CreateInitialFont(ComputedStyle* style) {
  const FontSelectionSpec& old_spec = style->font().font;
  FontSelectionSpec spec;
  // Everything else starts from a default description, so variants, settings and size adjust of
  // the old font are dropped.
  spec.aux = old_spec.aux;  // the locale stays
  engine::SetGenericFamily(&spec, kGenericFamilyStandard);
  SetKeywordSize(&spec, 4);
  SetAbsoluteFontSize(&spec, false);
  // Zero together with keyword 4 makes UpdateSpecifiedSize fill in the medium size, 16 without
  // settings.
  spec.specified_size = 0;
  const StyleBuildingSettings* settings = Settings();
  if (settings != nullptr && !settings->standard_font_family.empty()) {
    spec.family_list = runtime_base::FontFamilyList::FromNames({settings->standard_font_family});
  }
  // The default description carries no orientation from the style, so it is always derived here.
  FinishSpec(*style, &spec, true);
  // Values recorded earlier are discarded without being applied.
  Clear();
  if (spec == old_spec) return;
  style->MutableFont()->font = spec;
}

}  // namespace engine
