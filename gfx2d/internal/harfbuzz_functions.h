// The text-shaping library's functions (HarfBuzz), loaded into the process at their first use:
// a process that never shapes text (the script-runtime mode) never maps it, nor the libraries it
// brings with it. For the text shaper only.
//
//   hb_buffer_t* buffer = gfx2d::internal::HarfBuzz().buffer_create();
//
// The first call of LoadHarfBuzz loads the library (any thread may call; the first one does the
// work) and gives null, with the reason logged, when it cannot be loaded or lacks a function: the
// shaper then places glyphs by their advances. The table stays valid until the process ends;
// code that holds a shaping font (so the library was loaded) uses HarfBuzz().

#ifndef GFX2D_INTERNAL_HARFBUZZ_FUNCTIONS_H_
#define GFX2D_INTERNAL_HARFBUZZ_FUNCTIONS_H_

#include <hb.h>

namespace gfx2d::internal {

// The functions used, each by its name without the library's "hb_" prefix.
// clang-format off
#define KILN_HARFBUZZ_FUNCTIONS(X) \
  X(blob_create_from_file_or_fail) \
  X(blob_destroy) \
  X(buffer_add_utf32) \
  X(buffer_create) \
  X(buffer_destroy) \
  X(buffer_get_glyph_infos) \
  X(buffer_get_glyph_positions) \
  X(buffer_guess_segment_properties) \
  X(face_create) \
  X(face_destroy) \
  X(face_get_glyph_count) \
  X(font_create) \
  X(font_destroy) \
  X(font_get_scale) \
  X(font_make_immutable) \
  X(shape)
// clang-format on

struct HarfBuzzFunctions {
#define KILN_HARFBUZZ_FUNCTION_ENTRY(name) decltype(&::hb_##name) name;
  KILN_HARFBUZZ_FUNCTIONS(KILN_HARFBUZZ_FUNCTION_ENTRY)
#undef KILN_HARFBUZZ_FUNCTION_ENTRY
};

const HarfBuzzFunctions* LoadHarfBuzz();

// The table LoadHarfBuzz gives; a fatal trap when there is none.
const HarfBuzzFunctions& HarfBuzz();

}  // namespace gfx2d::internal

#endif  // GFX2D_INTERNAL_HARFBUZZ_FUNCTIONS_H_
