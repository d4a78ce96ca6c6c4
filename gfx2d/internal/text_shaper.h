// Text shaping: code points to the glyphs a face draws for them, with the face's own rules
// (ligatures, combining marks placed on their bases, kerning, contextual forms), in visual order.
//
//   std::vector<gfx2d::ShapedGlyph> glyphs;
//   float advance = gfx2d::ShapeCodePoints(*typeface, code_points, &glyphs);
//
// Positions and advances are for a 1-unit em, y down, from the run's origin. Each face's shaping
// data is made on first use and kept until the typeface goes. Thread-safe.

#ifndef GFX2D_INTERNAL_TEXT_SHAPER_H_
#define GFX2D_INTERNAL_TEXT_SHAPER_H_

#include <stdint.h>

#include <vector>

#include "gfx2d/typeface.h"

namespace gfx2d {

struct ShapedGlyph {
  uint16_t glyph = 0;
  uint32_t cluster = 0;  // the index of the first code point the glyph stands for
  float x = 0, y = 0;    // where the glyph's origin goes
};

// Shapes `code_points` with `face`; the result is the pen's advance along the baseline. A face
// that cannot be shaped (its file unreadable) falls back to one glyph per code point, placed by
// advance.
float ShapeCodePoints(const Typeface& face, const std::vector<uint32_t>& code_points,
                      std::vector<ShapedGlyph>* out);

// Drops the shaping data kept for the typeface with this id.
void ForgetShapingData(uint32_t typeface_id);

}  // namespace gfx2d

#endif  // GFX2D_INTERNAL_TEXT_SHAPER_H_
