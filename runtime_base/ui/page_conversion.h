// Page conversion: what the utility process's document conversion asks of the document
// renderer: a page-description (PDF) document read whole, its page count, and each page drawn
// into an enhanced metafile (win/services/enhanced_metafile.h) at a resolution.
//
//   runtime_base::PdfPageRenderer renderer;
//   std::string error;
//   if (!renderer.Load(bytes, &error)) ...0 pages; `error` says why
//   std::vector<uint8_t> metafile;
//   float scale = 0;
//   renderer.RenderPage(0, 1275, 1650, 150, &metafile, &scale, &error);
//
// Documents are read by the system's PDF library (loaded at first use, as the raster libraries
// are) and drawn through Cairo onto a white page: the page is fit into the area, keeping its
// proportions, centred; `scale` is the factor the fit applied to its size at that resolution.
// An area must be positive and at most win::kMaxMetafileSide pixels a side and kMaxPagePixels in
// all. One renderer per thread; the renderer keeps its own copy of the document.

#ifndef RUNTIME_BASE_UI_PAGE_CONVERSION_H_
#define RUNTIME_BASE_UI_PAGE_CONVERSION_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace runtime_base {

inline constexpr int64_t kMaxPagePixels = 64ll * 1024 * 1024;

class PdfPageRenderer {
 public:
  PdfPageRenderer() = default;
  PdfPageRenderer(const PdfPageRenderer&) = delete;
  PdfPageRenderer& operator=(const PdfPageRenderer&) = delete;
  ~PdfPageRenderer();

  // Reads the document; false with the reason for bytes that are no document the library reads
  // (the renderer is empty then).
  bool Load(std::string_view bytes, std::string* error);
  // 0 when empty.
  int32_t page_count() const;
  // Draws page `index` (zero-based) into a metafile of `width` by `height` device pixels at
  // `dpi`; false with the reason for a page or an area out of range.
  bool RenderPage(int32_t index, int32_t width, int32_t height, int32_t dpi,
                  std::vector<uint8_t>* metafile, float* scale, std::string* error);
  // Drops the document.
  void Close();

 private:
  std::string bytes_;
  void* document_ = nullptr;  // the library's document
  void* data_ = nullptr;      // the library's view of bytes_
};

// The page count of `bytes`; 0 when they are not a document the library reads.
int32_t CountPdfPages(std::string_view bytes);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_PAGE_CONVERSION_H_
