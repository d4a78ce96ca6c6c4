#include "runtime_base/ui/recorded_document.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>

#include "gfx2d/raster_libraries.h"

namespace runtime_base {

namespace {

using gfx2d::Cairo;

// The PDF writer's output: appended to the document's bytes.
cairo_status_t AppendChunk(void* closure, const unsigned char* bytes, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
  return CAIRO_STATUS_SUCCESS;
}

// The face pages print their text in: the font package's monospaced face, loaded once through
// FreeType and kept for the process (null when the file is missing: text is then left out).
// Note: the face is read from its fixed path rather than found by name, so that printing does
// not depend on a font configuration; the system's font service replaces this with the graphics
// library's typefaces.
cairo_font_face_t* TextFace() {
  static cairo_font_face_t* const face = []() -> cairo_font_face_t* {
    static FT_Library library = nullptr;
    static FT_Face ft_face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    if (FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 0, &ft_face) !=
        0) {
      return nullptr;
    }
    cairo_font_face_t* made = Cairo().ft_font_face_create_for_ft_face(ft_face, 0);
    if (Cairo().font_face_status(made) != CAIRO_STATUS_SUCCESS) {
      Cairo().font_face_destroy(made);
      return nullptr;
    }
    return made;
  }();
  return face;
}

}  // namespace

DocumentCanvas::DocumentCanvas(cairo_t* context) : context_(context) {
  if (cairo_font_face_t* face = TextFace()) Cairo().set_font_face(context_, face);
  Cairo().set_font_size(context_, 10);
  Cairo().set_source_rgb(context_, 0, 0, 0);
}

DocumentCanvas::~DocumentCanvas() { Cairo().destroy(context_); }

void DocumentCanvas::Save() {
  Cairo().save(context_);
  ++save_count_;
}

void DocumentCanvas::RestoreToCount(int count) {
  if (count < 1) count = 1;
  while (save_count_ > count) {
    Cairo().restore(context_);
    --save_count_;
  }
}

void DocumentCanvas::Translate(float dx, float dy) { Cairo().translate(context_, dx, dy); }

void DocumentCanvas::Scale(float sx, float sy) {
  // A zero scale would make the matrix singular, which puts the context into an error state.
  if (sx == 0 || sy == 0) return;
  Cairo().scale(context_, sx, sy);
}

void DocumentCanvas::FillRect(float x, float y, float width, float height, uint32_t argb) {
  if (width <= 0 || height <= 0) return;
  Cairo().set_source_rgba(context_, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
  Cairo().rectangle(context_, x, y, width, height);
  Cairo().fill(context_);
  Cairo().set_source_rgb(context_, 0, 0, 0);
}

void DocumentCanvas::DrawText(float x, float y, std::string_view text) {
  if (TextFace() == nullptr) return;
  std::string line(text);
  Cairo().move_to(context_, x, y);
  Cairo().show_text(context_, line.c_str());
}

void DocumentCanvas::DrawImage(float x, float y, float width, float height, int32_t pixel_width,
                               int32_t pixel_height, const uint32_t* pixels, size_t row_bytes) {
  // The writer takes images of up to 32767 pixels a side.
  constexpr int32_t kLargestSide = 32767;
  if (pixels == nullptr || pixel_width <= 0 || pixel_height <= 0 || pixel_width > kLargestSide ||
      pixel_height > kLargestSide || row_bytes < static_cast<size_t>(pixel_width) * 4 ||
      !(width > 0) || !(height > 0)) {
    return;
  }
  // The writer keeps the image until its page is written, so it gets a surface of its own.
  cairo_surface_t* image =
      Cairo().image_surface_create(CAIRO_FORMAT_ARGB32, pixel_width, pixel_height);
  if (Cairo().surface_status(image) != CAIRO_STATUS_SUCCESS) {
    Cairo().surface_destroy(image);
    return;
  }
  Cairo().surface_flush(image);
  unsigned char* data = Cairo().image_surface_get_data(image);
  const size_t stride = static_cast<size_t>(Cairo().image_surface_get_stride(image));
  const auto* source = reinterpret_cast<const unsigned char*>(pixels);
  for (int32_t row = 0; row < pixel_height; ++row) {
    std::memcpy(data + stride * static_cast<size_t>(row), source + row_bytes * row,
                static_cast<size_t>(pixel_width) * 4);
  }
  Cairo().surface_mark_dirty(image);
  cairo_pattern_t* pattern = Cairo().pattern_create_for_surface(image);
  cairo_matrix_t matrix;
  // The pattern's matrix maps the drawn rectangle back onto the image's pixels.
  Cairo().matrix_init(&matrix, pixel_width / width, 0, 0, pixel_height / height,
                      -x * pixel_width / width, -y * pixel_height / height);
  Cairo().pattern_set_matrix(pattern, &matrix);
  Cairo().pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  Cairo().save(context_);
  Cairo().set_source(context_, pattern);
  Cairo().rectangle(context_, x, y, width, height);
  Cairo().fill(context_);
  Cairo().restore(context_);
  Cairo().pattern_destroy(pattern);
  Cairo().surface_destroy(image);
}

RecordedDocument::RecordedDocument() = default;

RecordedDocument::~RecordedDocument() {
  canvas_.reset();
  if (surface_ != nullptr) Cairo().surface_destroy(surface_);
}

bool RecordedDocument::Initialize() {
  if (surface_ != nullptr || finished_) return false;
  // The first page's size is set by StartPage; this one is only the writer's starting value.
  surface_ = Cairo().pdf_surface_create_for_stream(&AppendChunk, &data_, 612, 792);
  if (Cairo().surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    Cairo().surface_destroy(surface_);
    surface_ = nullptr;
    return false;
  }
  return true;
}

DocumentCanvas* RecordedDocument::StartPage(double width_points, double height_points) {
  if (surface_ == nullptr || finished_ || canvas_ != nullptr) return nullptr;
  if (!(width_points >= 1)) width_points = 1;
  if (!(height_points >= 1)) height_points = 1;
  Cairo().pdf_surface_set_size(surface_, width_points, height_points);
  canvas_.reset(new DocumentCanvas(Cairo().create(surface_)));
  return canvas_.get();
}

void RecordedDocument::FinishPage() {
  if (canvas_ == nullptr) return;
  Cairo().show_page(canvas_->context_);
  canvas_.reset();
  ++page_count_;
}

void RecordedDocument::Finish() {
  if (surface_ == nullptr || finished_) return;
  FinishPage();
  Cairo().surface_finish(surface_);
  finished_ = true;
}

}  // namespace runtime_base
