// The text-shaping library's functions (HarfBuzz) that run shaping calls, loaded into the process
// at their first use, so a process that never lays out text never maps the library.
//
//   const HarfBuzzLibrary* hb = LoadHarfBuzzLibrary();
//   if (hb == nullptr) return;   // not installed: the reason was logged
//   hb_buffer_t* buffer = hb->buffer_create();
//
// Any thread may call; the first call does the loading. The table stays valid until the process
// ends. For runtime_base/fonts only.

#ifndef RUNTIME_BASE_FONTS_INTERNAL_HARFBUZZ_LIBRARY_H_
#define RUNTIME_BASE_FONTS_INTERNAL_HARFBUZZ_LIBRARY_H_

#include <hb.h>

namespace runtime_base::internal {

// Each function by its name without the library's "hb_" prefix.
// clang-format off
#define KILN_RUN_SHAPING_FUNCTIONS(X) \
  X(blob_create) \
  X(blob_create_from_file_or_fail) \
  X(blob_destroy) \
  X(buffer_add_utf16) \
  X(buffer_create) \
  X(buffer_destroy) \
  X(buffer_get_glyph_infos) \
  X(buffer_get_glyph_positions) \
  X(buffer_guess_segment_properties) \
  X(buffer_reset) \
  X(buffer_set_direction) \
  X(face_create) \
  X(face_create_for_tables) \
  X(face_destroy) \
  X(face_get_glyph_count) \
  X(font_create) \
  X(font_destroy) \
  X(font_make_immutable) \
  X(font_set_scale) \
  X(shape)
// clang-format on

struct HarfBuzzLibrary {
#define KILN_RUN_SHAPING_FUNCTION_ENTRY(name) decltype(&::hb_##name) name;
  KILN_RUN_SHAPING_FUNCTIONS(KILN_RUN_SHAPING_FUNCTION_ENTRY)
#undef KILN_RUN_SHAPING_FUNCTION_ENTRY
};

// Null when the library cannot be loaded or lacks a function.
const HarfBuzzLibrary* LoadHarfBuzzLibrary();

}  // namespace runtime_base::internal

#endif  // RUNTIME_BASE_FONTS_INTERNAL_HARFBUZZ_LIBRARY_H_
