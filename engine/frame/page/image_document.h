// ImageDocument: the document a frame shows when it navigates straight to an image. It has no
// markup of its own: its parser (ImageDocumentParser) builds a fixed tree around one image
// element and streams the response's bytes into that element's image:
//
//   html > head > meta (viewport)
//   html > body > img (src: the document's URL)
//   body's shadow root > div > content (shows the image)  [main frames that fit images only]
//
//   ImageDocument* document = ImageDocument::Construct(init);
//   ImageDocumentParser* parser = document->CreateParser();
//   parser->AppendBytes(bytes, size);     // builds the tree on the first bytes
//   parser->Finish();                     // decodes; the title becomes "name (W×H)"
//
// In a main frame the image is fitted to the view (desktop fit mode): an image larger than the
// view is shown shrunk, and a click toggles between the shrunk and the natural size, scrolling
// the clicked point to the middle of the view when it enlarges. In viewport fit mode (a page
// setting) the image keeps its size and the container follows the page scale instead. Child
// frames show the image as it is.
//
// The document is in quirks mode for good. Collected; main thread only.

#ifndef ENGINE_FRAME_PAGE_IMAGE_DOCUMENT_H_
#define ENGINE_FRAME_PAGE_IMAGE_DOCUMENT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "engine/bindings/callbacks/event_listener.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/documents/raw_data_document_parser.h"

namespace engine {

class DivElement;
class ImageDocumentParser;
class ImageElement;
class StreamedImageContent;

// The use counters of image documents: every one, and one in a frame that is not the main one.
inline constexpr uint16_t kImageDocumentFeature = 1274;
inline constexpr uint16_t kImageDocumentInSubframeFeature = 1310;

// Fit modes: zoom through the page scale, or by click.
inline constexpr int32_t kImageFitViewport = 0;
inline constexpr int32_t kImageFitDesktop = 1;

// Cursor modes written into the image's style.
inline constexpr int32_t kImageCursorNone = 0;
inline constexpr int32_t kImageCursorZoomIn = 1;
inline constexpr int32_t kImageCursorZoomOut = 2;

// The title of an image document: `name` (nothing when null), " (", the width, U+00D7, the height
// and ")".
RefString ImageTitleText(const RefString& name, int32_t width, int32_t height);

// The name an image document's title shows for `url`: its last path segment with URL escapes
// decoded, or its host when that segment is empty.
std::string ImageDocumentNameForUrl(const std::string& url);

class ImageDocument final : public HtmlDocument, public RawDataDocument {
 public:
  static ImageDocument* Construct(const DocumentInit& init);
  explicit ImageDocument(const DocumentInit& init);
  void Trace(GcTracer* tracer) const override;

  ImageDocumentParser* CreateParser();
  RawDataDocumentParser* CreateRawDataParser() override;

  // Whether images are fitted to the view: only in a main frame whose page settings do not
  // suppress it.
  bool ShouldShrinkToFit() const;
  // The streamed image content, building the tree first when there is none; null when the
  // document stopped while it was built (later bytes are dropped).
  StreamedImageContent* ImageResource();
  void CreateDocumentStructure();
  // The image's size may be known now: once it is, the image is fitted to the view.
  void OnImageUpdated();

  // Fitting and zoom.
  // The factor by which the image is scaled to fit the view (1 without image or view; an image
  // or view without size never asks for scaling).
  float Scale();
  // The width of the image's container in viewport fit mode, in whole pixels.
  int32_t ContainerWidth();
  void OnWindowSizeChanged();
  void ResizeImageToFit();
  void RestoreImageSize();
  // A click at (x, y), client coordinates.
  void OnImageClicked(int32_t x, int32_t y);
  // Writes the image's style text (pattern and cursor) when it changed.
  void UpdateImageStyle();

  // The first-chunk use count: the frame is known once the document joined it.
  void CountUse();

  DivElement* division_element() const { return division_element_; }
  ImageElement* image_element() const { return image_element_; }
  bool image_size_known() const { return image_size_known_; }
  bool did_shrink() const { return did_shrink_; }
  bool should_shrink() const { return should_shrink_; }
  bool image_loaded() const { return image_loaded_; }
  void set_image_loaded(bool loaded) { image_loaded_ = loaded; }
  int32_t pattern_size() const { return pattern_size_; }
  int32_t cursor_mode() const { return cursor_mode_; }
  int32_t fit_mode() const { return fit_mode_; }
  void set_fit_mode(int32_t mode) { fit_mode_ = mode; }
  void ClearImageElement() { image_element_ = nullptr; }

 private:
  // The image's natural size at `zoom`, in 1/64 pixels (an unsized image gives 0 x 0).
  void ImageSizeAt(float zoom, int64_t* width, int64_t* height) const;
  bool OwnsImage() const;

  DivElement* division_element_ = nullptr;
  ImageElement* image_element_ = nullptr;
  bool image_size_known_ = false;
  bool did_shrink_ = false;
  bool should_shrink_ = false;
  bool image_loaded_ = false;
  int32_t pattern_size_ = 0;
  int32_t cursor_mode_ = kImageCursorNone;
  int32_t fit_mode_ = kImageFitDesktop;
  bool use_counted_ = false;
};

// The parser of an image document: the response's bytes go to the image, not to markup.
class ImageDocumentParser final : public RawDataDocumentParser {
 public:
  // The largest chunk the image takes at once; longer runs of bytes are handed over in pieces.
  static constexpr uint32_t kMaxChunk = 0xFFFFFFFFu;

  explicit ImageDocumentParser(ImageDocument* document) : RawDataDocumentParser(document) {}

  void AppendBytes(const uint8_t* bytes, size_t length) override;
  // As AppendBytes, with chunks of at most `max_chunk` bytes.
  void AppendBytesInChunks(const uint8_t* bytes, size_t length, uint32_t max_chunk);
  void Finish() override;

 private:
  ImageDocument* image_document() const { return static_cast<ImageDocument*>(document()); }
  bool ImagesAllowed() const;
};

// Listens for the window's resizes and the image's clicks and touch ends.
class ImageDocumentListener final : public EventListener {
 public:
  explicit ImageDocumentListener(ImageDocument* document)
      : EventListener(kNativeListener), document_(document) {}
  void Trace(GcTracer* tracer) const override;
  bool Equals(const EventListener& other) const override;
  void HandleEvent(ExecutionContext* context, Event* event) override;
  ImageDocument* document() const { return document_; }

 private:
  ImageDocument* document_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_IMAGE_DOCUMENT_H_
