/*
 * Draws pages of a PDF held in memory into enhanced metafiles, using poppler and Cairo functions
 * looked up at run time. Load copies the bytes and opens a document over that copy; RenderPage
 * then paints one page onto a white pixel buffer and records the buffer as the metafile's picture.
 * The three members form a chain, the document reading from the byte block and the block from
 * bytes_, so they are built and released in opposite orders. Bad input is reported through
 * `error`, but a missing library ends the process.
 */
#include "runtime_base/ui/page_conversion.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/files/system_library.h"
#include "gfx2d/raster_libraries.h"
#include "win/services/enhanced_metafile.h"

namespace runtime_base {

namespace {

constexpr char kPdfLibrary[] = "libpoppler-glib.so.8";

// The document library's C interface as this file calls it, declared here (its headers would put
// the whole object system's include folders on every compile). Documents, pages and byte blocks
// are opaque; an error is read only for its message.
struct GBytes;
struct PopplerDocument;
struct PopplerPage;
// The message is read straight from memory the library allocated, so the order and types of these
// fields must match GLib's own GError.
struct GError {
  uint32_t domain;
  int code;
  char* message;
};
using PdfBytesNewStatic = GBytes* (*)(const void* data, size_t size);
using PdfBytesUnref = void (*)(GBytes* bytes);
using PdfErrorFree = void (*)(GError* error);
using PdfObjectUnref = void (*)(void* object);
using PdfDocumentPageCount = int (*)(PopplerDocument* document);
using PdfDocumentPage = PopplerPage* (*)(PopplerDocument* document, int index);
using PdfDocumentFromBytes = PopplerDocument* (*)(GBytes* bytes, const char* password,
                                                  GError** error);
using PdfPageSize = void (*)(PopplerPage* page, double* width, double* height);
using PdfPageRender = void (*)(PopplerPage* page, cairo_t* context);

// clang-format off
#define KILN_PDF_FUNCTIONS(X) \
  X(g_bytes_new_static, PdfBytesNewStatic) \
  X(g_bytes_unref, PdfBytesUnref) \
  X(g_error_free, PdfErrorFree) \
  X(g_object_unref, PdfObjectUnref) \
  X(poppler_document_get_n_pages, PdfDocumentPageCount) \
  X(poppler_document_get_page, PdfDocumentPage) \
  X(poppler_document_new_from_bytes, PdfDocumentFromBytes) \
  X(poppler_page_get_size, PdfPageSize) \
  X(poppler_page_render, PdfPageRender)
// clang-format on

struct PdfFunctions {
// Each member is named exactly like the library's function, which lets ResolvePdf use one name for
// both the symbol and the field.
#define KILN_PDF_FUNCTION_ENTRY(name, type) type name;
  KILN_PDF_FUNCTIONS(KILN_PDF_FUNCTION_ENTRY)
#undef KILN_PDF_FUNCTION_ENTRY
};

// Once one function is missing, the && skips the remaining lookups and the whole table is refused.
bool ResolvePdf(base::NativeLibrary library, PdfFunctions* functions) {
  bool complete = true;
#define KILN_PDF_RESOLVE(name, type) \
  complete = complete && base::ResolveLibraryFunction(library, #name, &functions->name);
  KILN_PDF_FUNCTIONS(KILN_PDF_RESOLVE)
#undef KILN_PDF_RESOLVE
  return complete;
}

// The library is loaded on the first call only, and a failure is remembered as null.
const PdfFunctions& Pdf() {
  static const PdfFunctions* const table = [] {
    static PdfFunctions functions;
    return base::LoadSystemLibraryTable(kPdfLibrary, &functions, &ResolvePdf) ? &functions
                                                                              : nullptr;
  }();
  if (table == nullptr) base::ExitForMissingSystemLibrary("the document library", kPdfLibrary);
  return *table;
}

bool Fail(std::string* error, std::string reason) {
  *error = std::move(reason);
  return false;
}

}  // namespace

PdfPageRenderer::~PdfPageRenderer() { Close(); }

// The document goes before the byte block, and the block before bytes_, because each still refers
// to the next. Cleared pointers make a second Close harmless, and a renderer that never loaded
// anything does not load the library here. clear alone would keep the string's memory, hence
// shrink_to_fit.
void PdfPageRenderer::Close() {
  if (document_ != nullptr) Pdf().g_object_unref(document_);
  if (data_ != nullptr) Pdf().g_bytes_unref(static_cast<GBytes*>(data_));
  document_ = nullptr;
  data_ = nullptr;
  bytes_.clear();
  bytes_.shrink_to_fit();
}

// Closing first means that a failed Load leaves the renderer empty, not holding the earlier
// document.
bool PdfPageRenderer::Load(std::string_view bytes, std::string* error) {
  Close();
  if (bytes.empty()) return Fail(error, "the document is empty");
  if (bytes.size() > 0x7FFFFFFF) return Fail(error, "the document is too large");
  const PdfFunctions& pdf = Pdf();
  bytes_.assign(bytes);
  // The static form does not copy, so it must point at bytes_ and not at the caller's view, which
  // may be gone after this call.
  GBytes* data = pdf.g_bytes_new_static(bytes_.data(), bytes_.size());
  GError* failure = nullptr;
  PopplerDocument* document = pdf.poppler_document_new_from_bytes(data, nullptr, &failure);
  if (document == nullptr) {
    // The library may give no error or one without a message, so the general reason has to stand
    // alone.
    std::string reason = "the document cannot be read";
    if (failure != nullptr && failure->message != nullptr)
      reason += ": " + std::string(failure->message);
    if (failure != nullptr) pdf.g_error_free(failure);
    pdf.g_bytes_unref(data);
    bytes_.clear();
    return Fail(error, reason);
  }
  // The members are set only once everything has succeeded, so a non-null document_ means a usable
  // document.
  document_ = document;
  data_ = data;
  return true;
}

int32_t PdfPageRenderer::page_count() const {
  if (document_ == nullptr) return 0;
  return std::max(Pdf().poppler_document_get_n_pages(static_cast<PopplerDocument*>(document_)), 0);
}

bool PdfPageRenderer::RenderPage(int32_t index, int32_t width, int32_t height, int32_t dpi,
                                 std::vector<uint8_t>* metafile, float* scale, std::string* error) {
  // This also refuses an empty renderer, whose page count is 0.
  if (index < 0 || index >= page_count()) return Fail(error, "no such page");
  // The product is taken in 64 bits because two large sides could overflow 32. An area of exactly
  // kMaxPagePixels still passes.
  if (width <= 0 || height <= 0 || width > win::kMaxMetafileSide ||
      height > win::kMaxMetafileSide || static_cast<int64_t>(width) * height > kMaxPagePixels ||
      dpi <= 0 || dpi > 4800) {
    return Fail(error, "the page area or resolution is out of range");
  }
  const PdfFunctions& pdf = Pdf();
  PopplerPage* page =
      pdf.poppler_document_get_page(static_cast<PopplerDocument*>(document_), index);
  if (page == nullptr) return Fail(error, "the page cannot be read");
  double page_width = 0, page_height = 0;
  pdf.poppler_page_get_size(page, &page_width, &page_height);
  // Written as !(x > 0) so that a NaN size is refused too.
  if (!(page_width > 0) || !(page_height > 0) || !std::isfinite(page_width) ||
      !std::isfinite(page_height)) {
    pdf.g_object_unref(page);
    return Fail(error, "the page has no size");
  }
  // The page at the resolution, fit into the area.
  const double device = dpi / 72.0;
  const double fit = std::min(width / (page_width * device), height / (page_height * device));
  const double factor = device * fit;
  // Opaque white is the paper: rendering paints only the page's content.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
  const gfx2d::CairoFunctions& cairo = gfx2d::Cairo();
  // Cairo draws straight into `pixels`, so the vector must not be resized or destroyed while the
  // surface exists.
  cairo_surface_t* surface =
      cairo.image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                          CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t* context = cairo.create(surface);
  // Moving before scaling keeps the centring offset in device pixels.
  cairo.translate(context, (width - page_width * factor) / 2, (height - page_height * factor) / 2);
  cairo.scale(context, factor, factor);
  pdf.poppler_page_render(page, context);
  cairo.destroy(context);
  // The flush makes sure all drawing has reached `pixels` before they are recorded below.
  cairo.surface_flush(surface);
  cairo.surface_destroy(surface);
  pdf.g_object_unref(page);
  // The outputs are written only from here on, so a refused page leaves `metafile` and `scale`
  // untouched.
  win::MetafileRecorder recorder(width, height);
  recorder.SetPixels({0, 0, width, height}, pixels);
  *metafile = recorder.Finish();
  *scale = static_cast<float>(fit);
  return true;
}

// The reason for a failure is dropped, so an unreadable document and one without pages both give
// 0.
int32_t CountPdfPages(std::string_view bytes) {
  PdfPageRenderer renderer;
  std::string error;
  if (!renderer.Load(bytes, &error)) return 0;
  return renderer.page_count();
}

}  // namespace runtime_base
