// FontAssembler: the font assembly of one resolution. Font appliers record their values here and
// raise a change flag per field; after the high-priority properties CreateFont merges the pending
// values into a copy of the style's font description, resolves keyword sizes and generic-family
// changes, recomputes the orientation, computes the zoomed computed size (with the text
// autosizer's multiplier) and the adjusted size, and stores the result only when it changed.
//
//   assembler.SetSize(FontSizeValue{/*keyword_size=*/5, /*absolute=*/false, /*size=*/0});
//   assembler.CreateFont(style);   // specified size 18 (keyword size 5 at a default of 16)
//
// Fields of the font description's words used here: bits_a bits 0-1 the orientation (0
// horizontal, 1 rotated, 2 mixed, 3 upright), bits 4-5 the style, 6-8 the variant caps, bit 9 the
// absolute-size flag, 10-13 the weight, 14-17 the stretch, 18-20 the generic family (4:
// monospace), 23-30 the four ligature pairs; bits_b bits 0-3 the keyword size (0 none, 1-8
// xx-small to -webkit-xxx-large), 14-21 the numeric variant bits. Feature settings are the
// description's first setting list, variation settings its second, the locale the text of its
// auxiliary record. Main thread only.

#ifndef ENGINE_CSS_COMPUTED_FONT_ASSEMBLER_H_
#define ENGINE_CSS_COMPUTED_FONT_ASSEMBLER_H_

#include <stdint.h>

#include <string>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

class Document;

using runtime_base::ComputedStyle;
using runtime_base::FontSelectionSpec;

inline constexpr uint32_t kGenericFamilyNone = 0;
inline constexpr uint32_t kGenericFamilyStandard = 1;
inline constexpr uint32_t kGenericFamilySerif = 2;
inline constexpr uint32_t kGenericFamilySansSerif = 3;
inline constexpr uint32_t kGenericFamilyMonospace = 4;
inline constexpr uint32_t kGenericFamilyCursive = 5;
inline constexpr uint32_t kGenericFamilyFantasy = 6;
inline constexpr uint32_t kGenericFamilyPictograph = 7;

// The default sizes of the two families with keyword tables.
inline constexpr float kDefaultFixedFontSize = 13;
// The largest font size a style stores.
inline constexpr float kMaximumFontSize = 10000;
// Text autosizing: sizes up to the pleasant size are multiplied whole; above it only the pleasant
// part is, the rest grows by the gradient.
inline constexpr float kPleasantFontSize = 16;
inline constexpr float kAutosizingGradient = 0.5f;

struct FontSizeValue {
  uint32_t keyword_size = 0;  // 0..8
  bool absolute = false;
  float size = 0;
};

// The font description's own fields (see the header comment).
inline bool IsAbsoluteFontSize(const FontSelectionSpec& f) { return (f.bits_a >> 9) & 1; }
inline uint32_t GenericFamilyOf(const FontSelectionSpec& f) { return (f.bits_a >> 18) & 7; }
inline uint32_t KeywordSizeOf(const FontSelectionSpec& f) { return f.bits_b & 0xF; }
inline uint32_t FontOrientationOf(const FontSelectionSpec& f) { return f.bits_a & 3; }
inline uint32_t VariantCapsOf(const FontSelectionSpec& f) { return (f.bits_a >> 6) & 7; }
inline uint32_t VariantPairsOf(const FontSelectionSpec& f) { return (f.bits_a >> 23) & 0xFF; }
inline uint32_t VariantBitsOf(const FontSelectionSpec& f) { return (f.bits_b >> 14) & 0xFF; }
void SetAbsoluteFontSize(FontSelectionSpec* f, bool absolute);
void SetGenericFamily(FontSelectionSpec* f, uint32_t family);
void SetKeywordSize(FontSelectionSpec* f, uint32_t keyword_size);
// The locale a description asks for ("" when none).
std::string FontLocaleOf(const FontSelectionSpec& f);

// The size in pixels of keyword size 1..8 for the standard or the monospace family at their
// usual medium sizes (16 and 13), or, given `medium_size`, scaled to that medium size.
float FontSizeForKeyword(uint32_t keyword_size, bool monospace);
float FontSizeForKeyword(uint32_t keyword_size, bool monospace, float medium_size);
// Whether the description is the monospace generic family alone.
bool IsMonospaceFont(const FontSelectionSpec& f);

// The computed size of `specified` at `zoom` under `settings` (null: none): sizes below the float
// epsilon give 0; the rest are zoomed (by the text zoom factor too), raised to the minimum font
// size, then to the minimum logical font size unless the size is absolute and was asked for below
// that minimum, and clamped to the largest font size.
float ComputedFontSize(const FontSelectionSpec& spec, float zoom, float specified,
                       const StyleBuildingSettings* settings = nullptr);

class FontAssembler {
 public:
  // `document` (may be null) gives the settings of its frame: the text zoom, the minimum and
  // default font sizes and the standard family's face. Without one none apply.
  explicit FontAssembler(Document* document = nullptr) : document_(document) {}

  static constexpr uint32_t kSizeChanged = 0x2;
  static constexpr uint32_t kFamilyChanged = 0x8;
  static constexpr uint32_t kFeatureSettingsChanged = 0x10;
  static constexpr uint32_t kLocaleChanged = 0x20;
  static constexpr uint32_t kSizeAdjustChanged = 0x80;
  static constexpr uint32_t kVariantCapsChanged = 0x100;
  static constexpr uint32_t kVariantPairsChanged = 0x200;
  static constexpr uint32_t kVariantBitsChanged = 0x400;
  static constexpr uint32_t kVariationSettingsChanged = 0x800;
  static constexpr uint32_t kZoomChanged = 0x8000;
  static constexpr uint32_t kOrientationChanged = 0x10000;
  static constexpr uint32_t kWritingModeChanged = 0x20000;

  uint32_t flags() const { return flags_; }
  void SetSize(const FontSizeValue& size);
  void SetGenericFamily(uint32_t family);
  // The family names asked for, in order (generic families by their keyword names).
  void SetFamilies(runtime_base::FontFamilyList families);
  // The generic kind and the family list together; the standard kind without names asks for the
  // standard family's name.
  void SetFamilyDescription(uint32_t generic_family, runtime_base::FontFamilyList families);
  // Null lists mean "normal".
  void SetFeatureSettings(runtime_base::FontSettingListRef settings);
  void SetVariationSettings(runtime_base::FontSettingListRef settings);
  // "" means the document's own language.
  void SetLocale(const std::string& locale);
  // Negative: none.
  void SetSizeAdjust(float size_adjust);
  void SetVariantCaps(uint32_t caps);
  void SetVariantPairs(uint32_t pairs);
  void SetVariantBits(uint32_t bits);
  void RaiseFlag(uint32_t flag) { flags_ |= flag; }
  // The frame's text zoom factor (1 without settings); line heights in lengths follow it.
  float TextZoomFactor() const;
  // Asks for the standard family by the face the settings give it; nothing without one.
  void UseStandardFamilyFace();

  // Merges the pending values into the style's font; nothing without a raised flag. The flags
  // are clear afterwards.
  void CreateFont(ComputedStyle* style);
  // The font of a style without declared font properties: the standard family at the medium
  // keyword size, keeping the style's locale.
  void CreateInitialFont(ComputedStyle* style);

 private:
  // The sizes and the orientation of `spec` (steps shared by both creations).
  void FinishSpec(const ComputedStyle& style, FontSelectionSpec* spec, bool orientation) const;
  void Clear();
  // The settings of the document's frame, read once; null without a document, frame or page.
  const StyleBuildingSettings* Settings() const;

  Document* document_;
  mutable StyleBuildingSettings settings_;
  mutable bool settings_read_ = false;
  mutable bool has_settings_ = false;

  FontSelectionSpec pending_;
  uint32_t flags_ = 0;
  bool families_set_ = false;
};

}  // namespace engine

#endif  // ENGINE_CSS_COMPUTED_FONT_ASSEMBLER_H_
