// The raster libraries' functions (Cairo for shapes, text and documents, pixman for fills,
// compositing and regions), loaded into the process at their first use: a process that never
// draws (the script-runtime mode) never maps them, nor the window-system and font libraries
// Cairo brings with it. For gfx2d's raster backend, its regions and image filters, and the code
// that writes documents through Cairo.
//
//   cairo_t* cr = gfx2d::Cairo().create(surface);
//   gfx2d::Cairo().rectangle(cr, 0, 0, 10, 10);
//   gfx2d::Pixman().region32_init(&region);
//
// The first call of Cairo() or Pixman() loads the library (any thread may call; the first one
// does the work); a library that cannot be loaded, or lacks a function, ends the process with
// the reason logged and a message on standard error (base::ExitForMissingSystemLibrary), since
// nothing can be drawn without it. The tables stay valid until the process ends.

#ifndef GFX2D_RASTER_LIBRARIES_H_
#define GFX2D_RASTER_LIBRARIES_H_

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <pixman.h>

namespace gfx2d {

// The functions used, each by its name without the library's "cairo_" or "pixman_" prefix.
// clang-format off
#define KILN_CAIRO_FUNCTIONS(X) \
  X(clip) \
  X(close_path) \
  X(create) \
  X(curve_to) \
  X(destroy) \
  X(fill) \
  X(fill_preserve) \
  X(font_face_destroy) \
  X(font_face_status) \
  X(ft_font_face_create_for_ft_face) \
  X(image_surface_create) \
  X(image_surface_create_for_data) \
  X(image_surface_get_data) \
  X(image_surface_get_stride) \
  X(line_to) \
  X(mask_surface) \
  X(matrix_init) \
  X(move_to) \
  X(new_path) \
  X(paint) \
  X(pattern_add_color_stop_rgba) \
  X(pattern_create_for_surface) \
  X(pattern_create_linear) \
  X(pattern_create_radial) \
  X(pattern_destroy) \
  X(pattern_set_extend) \
  X(pattern_set_filter) \
  X(pattern_set_matrix) \
  X(pdf_surface_create_for_stream) \
  X(pdf_surface_set_size) \
  X(rectangle) \
  X(reset_clip) \
  X(restore) \
  X(save) \
  X(scale) \
  X(set_antialias) \
  X(set_fill_rule) \
  X(set_font_face) \
  X(set_font_size) \
  X(set_line_cap) \
  X(set_line_join) \
  X(set_line_width) \
  X(set_matrix) \
  X(set_miter_limit) \
  X(set_operator) \
  X(set_source) \
  X(set_source_rgb) \
  X(set_source_rgba) \
  X(show_page) \
  X(show_text) \
  X(status) \
  X(stroke) \
  X(surface_destroy) \
  X(surface_finish) \
  X(surface_flush) \
  X(surface_mark_dirty) \
  X(surface_status) \
  X(translate)
// clang-format on

// clang-format off
#define KILN_PIXMAN_FUNCTIONS(X) \
  X(fill) \
  X(image_composite32) \
  X(image_create_bits) \
  X(image_create_conical_gradient) \
  X(image_create_linear_gradient) \
  X(image_create_radial_gradient) \
  X(image_create_solid_fill) \
  X(image_set_component_alpha) \
  X(image_set_filter) \
  X(image_set_repeat) \
  X(image_set_transform) \
  X(image_unref) \
  X(region32_clear) \
  X(region32_contains_point) \
  X(region32_contains_rectangle) \
  X(region32_copy) \
  X(region32_equal) \
  X(region32_extents) \
  X(region32_fini) \
  X(region32_init) \
  X(region32_init_rect) \
  X(region32_intersect) \
  X(region32_n_rects) \
  X(region32_not_empty) \
  X(region32_rectangles) \
  X(region32_subtract) \
  X(region32_translate) \
  X(region32_union)
// clang-format on

struct CairoFunctions {
#define KILN_CAIRO_FUNCTION_ENTRY(name) decltype(&::cairo_##name) name;
  KILN_CAIRO_FUNCTIONS(KILN_CAIRO_FUNCTION_ENTRY)
#undef KILN_CAIRO_FUNCTION_ENTRY
};

struct PixmanFunctions {
#define KILN_PIXMAN_FUNCTION_ENTRY(name) decltype(&::pixman_##name) name;
  KILN_PIXMAN_FUNCTIONS(KILN_PIXMAN_FUNCTION_ENTRY)
#undef KILN_PIXMAN_FUNCTION_ENTRY
};

const CairoFunctions& Cairo();
const PixmanFunctions& Pixman();

}  // namespace gfx2d

#endif  // GFX2D_RASTER_LIBRARIES_H_
