#include "runtime_base/ui/recorded_document.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

namespace runtime_base {

namespace {

// The PDF writer's output: appended to the document's bytes.
cairo_status_t AppendChunk(void* closure, const unsigned char* bytes, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

DocumentCanvas::DocumentCanvas(cairo_t* context) : context_(context) {
  cairo_select_font_face(context_, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(context_, 10);
  cairo_set_source_rgb(context_, 0, 0, 0);
}

DocumentCanvas::~DocumentCanvas() { cairo_destroy(context_); }

void DocumentCanvas::Save() {
  cairo_save(context_);
  ++save_count_;
}

void DocumentCanvas::RestoreToCount(int count) {
  if (count < 1) count = 1;
  while (save_count_ > count) {
    cairo_restore(context_);
    --save_count_;
  }
}

void DocumentCanvas::Translate(float dx, float dy) { cairo_translate(context_, dx, dy); }

void DocumentCanvas::Scale(float sx, float sy) {
  // A zero scale would make the matrix singular, which puts the context into an error state.
  if (sx == 0 || sy == 0) return;
  cairo_scale(context_, sx, sy);
}

void DocumentCanvas::DrawText(float x, float y, std::string_view text) {
  std::string line(text);
  cairo_move_to(context_, x, y);
  cairo_show_text(context_, line.c_str());
}

RecordedDocument::RecordedDocument() = default;

RecordedDocument::~RecordedDocument() {
  canvas_.reset();
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

bool RecordedDocument::Initialize() {
  if (surface_ != nullptr || finished_) return false;
  // The first page's size is set by StartPage; this one is only the writer's starting value.
  surface_ = cairo_pdf_surface_create_for_stream(&AppendChunk, &data_, 612, 792);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return false;
  }
  return true;
}

DocumentCanvas* RecordedDocument::StartPage(double width_points, double height_points) {
  if (surface_ == nullptr || finished_ || canvas_ != nullptr) return nullptr;
  if (!(width_points >= 1)) width_points = 1;
  if (!(height_points >= 1)) height_points = 1;
  cairo_pdf_surface_set_size(surface_, width_points, height_points);
  canvas_.reset(new DocumentCanvas(cairo_create(surface_)));
  return canvas_.get();
}

void RecordedDocument::FinishPage() {
  if (canvas_ == nullptr) return;
  cairo_show_page(canvas_->context_);
  canvas_.reset();
  ++page_count_;
}

void RecordedDocument::Finish() {
  if (surface_ == nullptr || finished_) return;
  FinishPage();
  cairo_surface_finish(surface_);
  finished_ = true;
}

}  // namespace runtime_base
