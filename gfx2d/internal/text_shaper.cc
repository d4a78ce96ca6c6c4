/*
 * Turns code points into positioned glyphs through a cache of HarfBuzz fonts keyed by typeface id.
 * ShapeCodePoints asks FontFor for the font and runs the shaper over a temporary buffer; without a
 * font, PlaceByAdvance lays the glyphs out one after another. Fonts are shared pointers, so a run
 * in progress keeps its font even if ForgetShapingData drops the cache entry meanwhile.
 */
#include "gfx2d/internal/text_shaper.h"

#include <hb.h>

#include <map>
#include <memory>
#include <mutex>

#include "gfx2d/internal/harfbuzz_functions.h"
#include "win/desktop/font_service.h"

namespace gfx2d {
namespace {

using internal::HarfBuzz;

struct FontDeleter {
  void operator()(hb_font_t* font) const { HarfBuzz().font_destroy(font); }
};
using ShapingFont = std::shared_ptr<hb_font_t>;

struct ShapingCache {
  std::mutex lock;
  std::map<uint32_t, ShapingFont> fonts;  // by typeface id; null: the face cannot be shaped
};

ShapingCache& Cache() {
  // Never deleted, so no destructor at process exit takes the lock or the fonts away from threads
  // still shaping.
  static ShapingCache* cache = new ShapingCache;
  return *cache;
}

// The face's file read as shaping data, scaled to its own units per em.
ShapingFont MakeShapingFont(const win::FontFace& face) {
  // Without the shaping library every face is placed by its advances.
  if (internal::LoadHarfBuzz() == nullptr) return nullptr;
  hb_blob_t* blob = HarfBuzz().blob_create_from_file_or_fail(face.path().c_str());
  if (!blob) return nullptr;
  hb_face_t* shaping_face = HarfBuzz().face_create(blob, static_cast<unsigned>(face.index()));
  // The face keeps its own reference to the blob, as the font does to the face, so the local
  // references can go at once and the font alone keeps the data alive.
  HarfBuzz().blob_destroy(blob);
  // HarfBuzz gives an empty face, not null, for data that holds no usable font; zero glyphs is how
  // that shows.
  if (HarfBuzz().face_get_glyph_count(shaping_face) == 0) {
    HarfBuzz().face_destroy(shaping_face);
    return nullptr;
  }
  hb_font_t* font = HarfBuzz().font_create(shaping_face);
  HarfBuzz().face_destroy(shaping_face);
  // Threads shape with the cached font after releasing the lock, so it is frozen before it is
  // shared.
  HarfBuzz().font_make_immutable(font);
  return ShapingFont(font, FontDeleter());
}

ShapingFont FontFor(const Typeface& typeface) {
  ShapingCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  auto it = cache.fonts.find(typeface.unique_id());
  if (it == cache.fonts.end()) {
    // A null font is stored too, so a face that failed is not tried again until its id is
    // forgotten.
    it = cache.fonts.emplace(typeface.unique_id(), MakeShapingFont(typeface.face())).first;
  }
  return it->second;
}

float PlaceByAdvance(const Typeface& face, const std::vector<uint32_t>& code_points,
                     std::vector<ShapedGlyph>* out) {
  float x = 0;
  for (size_t i = 0; i < code_points.size(); ++i) {
    uint16_t glyph = face.face().GlyphForCodePoint(code_points[i]);
    out->push_back({glyph, static_cast<uint32_t>(i), x, 0});
    x += face.face().GlyphAdvance(glyph);
  }
  return x;
}

}  // namespace

float ShapeCodePoints(const Typeface& face, const std::vector<uint32_t>& code_points,
                      std::vector<ShapedGlyph>* out) {
  out->clear();
  if (code_points.empty()) return 0;
  ShapingFont font = FontFor(face);
  // The buffer takes its length as an int, so longer text is placed by advances as well.
  if (!font || code_points.size() > static_cast<size_t>(INT32_MAX)) {
    return PlaceByAdvance(face, code_points, out);
  }
  hb_buffer_t* buffer = HarfBuzz().buffer_create();
  // Clusters are code point indices; script, direction and language are guessed from the text.
  HarfBuzz().buffer_add_utf32(buffer, code_points.data(), static_cast<int>(code_points.size()), 0,
                              static_cast<int>(code_points.size()));
  HarfBuzz().buffer_guess_segment_properties(buffer);
  HarfBuzz().shape(font.get(), buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = HarfBuzz().buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position = HarfBuzz().buffer_get_glyph_positions(buffer, &count);
  int x_scale = 0, y_scale = 0;
  HarfBuzz().font_get_scale(font.get(), &x_scale, &y_scale);
  // Converts font units to ems: at a scale of 2048, an advance of 1024 becomes 0.5.
  const float em_x = x_scale > 0 ? 1.0f / x_scale : 0;
  const float em_y = y_scale > 0 ? 1.0f / y_scale : 0;
  // The shaper's y runs up; ours runs down.
  float pen_x = 0, pen_y = 0;
  out->reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    const uint16_t glyph =
        info[i].codepoint > 0xffff ? 0 : static_cast<uint16_t>(info[i].codepoint);
    // Offsets shift this glyph alone, while advances move the pen for those after it.
    out->push_back({glyph, info[i].cluster, pen_x + position[i].x_offset * em_x,
                    pen_y - position[i].y_offset * em_y});
    pen_x += position[i].x_advance * em_x;
    pen_y -= position[i].y_advance * em_y;
  }
  HarfBuzz().buffer_destroy(buffer);
  return pen_x;
}

void ForgetShapingData(uint32_t typeface_id) {
  ShapingCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  cache.fonts.erase(typeface_id);
}

}  // namespace gfx2d
