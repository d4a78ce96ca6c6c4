// FontBuilder: the font assembly of one resolution. Font-size and font-family appliers record
// their values here and raise a change flag; after the high-priority properties CreateFont merges
// the pending values into a copy of the style's font description, resolves keyword sizes and
// generic-family changes, computes the zoomed computed size and stores the result.
//
//   builder.SetSize(FontSizeValue{/*keyword_size=*/5, /*absolute=*/false, /*size=*/0});
//   builder.CreateFont(style);   // specified size 18 (keyword size 5 at a default of 16)
//
// Fields of the font description's words used here: bits_a bit 9 the absolute-size flag, bits
// 18-20 the generic family (4: monospace); bits_b bits 0-3 the keyword size (0 none, 1-8
// xx-small to -webkit-xxx-large). Main thread only.

#ifndef ENGINE_CSS_RESOLVER_FONT_BUILDER_H_
#define ENGINE_CSS_RESOLVER_FONT_BUILDER_H_

#include <stdint.h>

#include "runtime_base/style/computed_style.h"

namespace engine {

using runtime_base::ComputedStyle;
using runtime_base::FontSelectionSpec;

inline constexpr uint32_t kGenericFamilyNone = 0;
inline constexpr uint32_t kGenericFamilyStandard = 1;
inline constexpr uint32_t kGenericFamilySerif = 2;
inline constexpr uint32_t kGenericFamilySansSerif = 3;
inline constexpr uint32_t kGenericFamilyMonospace = 4;
inline constexpr uint32_t kGenericFamilyCursive = 5;
inline constexpr uint32_t kGenericFamilyFantasy = 6;

// The default sizes of the two families with keyword tables.
inline constexpr float kDefaultFixedFontSize = 13;
// The largest font size a style stores.
inline constexpr float kMaximumFontSize = 10000;

struct FontSizeValue {
  uint32_t keyword_size = 0;  // 0..8
  bool absolute = false;
  float size = 0;
};

// The font description's own fields (see the header comment).
inline bool IsAbsoluteFontSize(const FontSelectionSpec& f) { return (f.bits_a >> 9) & 1; }
inline uint32_t GenericFamilyOf(const FontSelectionSpec& f) { return (f.bits_a >> 18) & 7; }
inline uint32_t KeywordSizeOf(const FontSelectionSpec& f) { return f.bits_b & 0xF; }
void SetAbsoluteFontSize(FontSelectionSpec* f, bool absolute);
void SetGenericFamily(FontSelectionSpec* f, uint32_t family);
void SetKeywordSize(FontSelectionSpec* f, uint32_t keyword_size);

// The size in pixels of keyword size 1..8 for the standard or the monospace default.
float FontSizeForKeyword(uint32_t keyword_size, bool monospace);

class FontBuilder {
 public:
  static constexpr uint32_t kSizeChanged = 0x2;
  static constexpr uint32_t kFamilyChanged = 0x8;
  static constexpr uint32_t kZoomChanged = 0x8000;
  static constexpr uint32_t kOrientationChanged = 0x10000;
  static constexpr uint32_t kWritingModeChanged = 0x20000;

  uint32_t flags() const { return flags_; }
  void SetSize(const FontSizeValue& size);
  void SetGenericFamily(uint32_t family);
  // The family names asked for, in order (generic families by their keyword names).
  void SetFamilies(runtime_base::FontFamilyList families);
  void RaiseFlag(uint32_t flag) { flags_ |= flag; }

  // Merges the pending values into the style's font; nothing without a raised flag. The flags
  // are clear afterwards.
  void CreateFont(ComputedStyle* style);

 private:
  FontSelectionSpec pending_;
  uint32_t flags_ = 0;
  bool families_set_ = false;
};

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_FONT_BUILDER_H_
