// RecordedDocument: a multi-page PDF that printed pages are drawn into, and DocumentCanvas, the
// drawing surface of its current page.
//
//   runtime_base::RecordedDocument document;
//   if (!document.Initialize()) return false;
//   runtime_base::DocumentCanvas* canvas = document.StartPage(612, 792);   // points
//   int count = canvas->GetSaveCount();
//   canvas->Save();
//   canvas->Translate(36, 36);
//   canvas->DrawText(0, 12, "Hello");
//   canvas->RestoreToCount(count);
//   document.FinishPage();
//   document.Finish();
//   document.data();           // the PDF's bytes
//
// A rendering stand-in, written through Cairo's PDF surface: the engine's painting through the
// gfx2d/ canvas, with its own document writer, replaces it. The canvas offers only what page
// printing uses: the save count, save and restore, translation, scaling, a filled rectangle,
// a line of text and an image. One
// thread at a time; the document owns its canvas, which lives from StartPage to FinishPage.

#ifndef RUNTIME_BASE_UI_RECORDED_DOCUMENT_H_
#define RUNTIME_BASE_UI_RECORDED_DOCUMENT_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace runtime_base {

class DocumentCanvas {
 public:
  DocumentCanvas(const DocumentCanvas&) = delete;
  DocumentCanvas& operator=(const DocumentCanvas&) = delete;
  ~DocumentCanvas();

  // The number of saved states: 1 for a fresh canvas, one more for every Save not restored.
  int GetSaveCount() const { return save_count_; }
  void Save();
  // Restores saved states until the count is `count` (at least 1).
  void RestoreToCount(int count);
  void Translate(float dx, float dy);
  void Scale(float sx, float sy);
  // Fills the rectangle with `argb` (0xAARRGGBB); the colour after it is black again.
  void FillRect(float x, float y, float width, float height, uint32_t argb);
  // One line of UTF-8 text whose baseline starts at (x, y), in a 10-point monospaced face (the
  // font package's; nothing is drawn when that face is missing).
  void DrawText(float x, float y, std::string_view text);
  // An image of `pixel_width` x `pixel_height` premultiplied pixels (0xAARRGGBB words, rows
  // `row_bytes` apart) drawn over the rectangle at (x, y), scaled to `width` x `height`. The
  // pixels are copied: the caller may free them on return. An empty or oversized image, or
  // pixels that do not fit their rows, draw nothing.
  void DrawImage(float x, float y, float width, float height, int32_t pixel_width,
                 int32_t pixel_height, const uint32_t* pixels, size_t row_bytes);

 private:
  friend class RecordedDocument;
  explicit DocumentCanvas(cairo_t* context);

  cairo_t* context_;
  int save_count_ = 1;
};

class RecordedDocument {
 public:
  RecordedDocument();
  RecordedDocument(const RecordedDocument&) = delete;
  RecordedDocument& operator=(const RecordedDocument&) = delete;
  ~RecordedDocument();

  // Makes the PDF writer; false when it cannot be made. Called once, before any page.
  bool Initialize();
  // Begins a page of the given size in points; the canvas lives until FinishPage. Null before
  // Initialize, after Finish or while a page is open.
  DocumentCanvas* StartPage(double width_points, double height_points);
  void FinishPage();
  // Ends the document (closing an open page); data() is complete afterwards.
  void Finish();

  int32_t page_count() const { return page_count_; }
  bool finished() const { return finished_; }
  // The bytes written so far; the whole PDF once finished.
  const std::string& data() const { return data_; }
  uint64_t data_size() const { return data_.size(); }

 private:
  cairo_surface_t* surface_ = nullptr;
  std::unique_ptr<DocumentCanvas> canvas_;
  std::string data_;
  int32_t page_count_ = 0;
  bool finished_ = false;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_RECORDED_DOCUMENT_H_
