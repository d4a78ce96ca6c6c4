// The glyph cache: coverage masks of glyphs rendered for one device transform at one of four
// horizontal sub-pixel phases (0, 1/4, 1/2, 3/4 pixel), shared by every raster canvas. Glyph
// positions are snapped to a quarter pixel across and a whole pixel down, and the mask for the
// phase is composited at the whole-pixel position, so text keeps its sub-pixel spacing while
// each distinct mask is rasterised once.
//
// Thread-safe: one lock guards the table. Masks are shared and immutable once made.

#ifndef GFX2D_INTERNAL_GLYPH_CACHE_H_
#define GFX2D_INTERNAL_GLYPH_CACHE_H_

#include <stdint.h>

#include <memory>

#include "gfx2d/typeface.h"
#include "win/desktop/font_service.h"

namespace gfx2d {

inline constexpr int kGlyphSubpixelPhases = 4;

struct GlyphKey {
  uint32_t typeface_id;
  uint16_t glyph;
  uint8_t phase;  // 0..3: the quarter-pixel x offset
  bool embolden;
  float xx, xy, yx, yy;  // glyph em to device pixels
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

// The mask of the glyph under `key`, rendering it on a miss; null when it cannot be rendered.
std::shared_ptr<const win::GlyphMask> FindOrRenderGlyph(const Typeface& typeface,
                                                        const GlyphKey& key);

// The masks of `count` glyphs at once, into `masks` (null where one cannot be rendered): those
// held are found under one hold of the lock, the others rendered as FindOrRenderGlyph does.
void FindOrRenderGlyphs(const Typeface& typeface, const GlyphKey* keys, size_t count,
                        std::shared_ptr<const win::GlyphMask>* masks);

// Snaps a device x to the phase grid: the whole pixel and the phase (0..3) of the position.
void SnapGlyphX(float x, int32_t* pixel, uint8_t* phase);

// The number of masks held (for tests and memory totals) and their bytes.
size_t GlyphCacheCount();
size_t GlyphCacheBytes();

}  // namespace gfx2d

#endif  // GFX2D_INTERNAL_GLYPH_CACHE_H_
