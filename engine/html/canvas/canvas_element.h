// CanvasElement: the canvas element: a bitmap of the size its width and height attributes give
// (300 x 150 by default), at most one rendering context that draws into it, the drawing buffer
// that holds the pixels, the exports of those pixels and their painting into the page.
//
//   CanvasContext* context = canvas->GetContext(Text("2d"), {});   // the same one every time
//   context->...draws...; canvas->NoteDrawnRect(rect);
//   RefString url = canvas->ToDataUrl(Text("image/png"), NAN, kCanvasFrontBuffer);
//   canvas->ToBlob(callback, type, quality, &errors);   // SecurityError when tainted
//
// Setting a size attribute resets the bitmap: a new size drops the buffer (it is made again when
// something needs it); the same size on a 2D canvas clears the buffer once. The buffer is made
// lazily on a software, recording or (as a mode: there is no GPU here) GPU surface, within the
// limits of CanvasRenderingSettings; the script engine is told how much memory it holds. Exports
// of a canvas that is not origin-clean fail; an unpaintable canvas exports the empty data URL or
// a null blob from a task. Main thread only; a node of its document's heap.

#ifndef ENGINE_HTML_CANVAS_CANVAS_ELEMENT_H_
#define ENGINE_HTML_CANVAS_CANVAS_ELEMENT_H_

#include <stdint.h>

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/canvas/canvas_context.h"
#include "engine/html/canvas/canvas_drawing_buffer.h"
#include "engine/html/canvas/canvas_image_source.h"
#include "engine/html/imagebitmap/image_bitmap_options.h"
#include "engine/html/imagebitmap/image_bitmap_sources.h"
#include "engine/bindings/callbacks/promise_handle.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"

namespace gfx2d {
class Canvas;
}

namespace engine {

class BindingErrorState;
class BlobCallback;
class ImageData;
class ScriptContextState;
class WrapperEdgeVisitor;

inline constexpr int32_t kDefaultCanvasWidth = 300;
inline constexpr int32_t kDefaultCanvasHeight = 150;

// The data URL of a canvas without pixels.
inline constexpr char kEmptyCanvasDataUrl[] = "data:,";

// Snapshot reasons passed to contexts and buffers.
inline constexpr int32_t kSnapshotForToDataUrl = 7;
inline constexpr int32_t kSnapshotForToBlob = 8;
inline constexpr int32_t kSnapshotForCaptureListeners = 9;
inline constexpr int32_t kSnapshotForBitmapSize = 10;

// CanvasSourceImageStatus.
inline constexpr int32_t kCanvasSourceNormal = 0;
inline constexpr int32_t kCanvasSourceZeroSize = 2;
inline constexpr int32_t kCanvasSourceInvalid = 4;

// The switches and settings the drawing buffer decides by, and the process-wide GPU figures. In
// this runtime they are one process-wide record (tests set them); the GPU context provider is a
// yes or no of it.
struct CanvasRenderingSettings {
  bool gpu_canvases = false;
  bool recording_forced = false;
  bool recording_allowed = false;
  int32_t min_accelerated_area = 256 * 257;
  int32_t multisample_count = 0;
  bool antialiased_2d = true;
  bool gpu_provider_available = true;
  bool gpu_provider_is_software = false;
  bool can_upgrade_software_canvases = false;
  // Added to what the live GPU-mode surfaces hold.
  int64_t gpu_memory_in_use = 0;
  int32_t accelerated_buffer_count = 0;
  bool disable_reading_from_canvas = false;
  bool mode_switching = true;
  bool fixed_rendering_mode = false;
};
CanvasRenderingSettings& GetCanvasRenderingSettings();

// The canvas-usage counter: 0 created, 1 GPU surface, 2 recording surface, 3 software surface,
// 4 no GPU provider, 5 software surface not valid, 6 GPU surface not valid.
int64_t CanvasUsageCount(int32_t code);

// The listener of new canvas frames (a capture stream).
class CanvasCaptureListener {
 public:
  virtual ~CanvasCaptureListener() = default;
  virtual bool Active() const { return true; }
  virtual bool WantsNewFrame() const = 0;
  virtual void OnNewFrame(base::RefPtr<gfx2d::Image> image) = 0;
};

class CanvasElement final : public HtmlElement,
                            public CanvasImageSource,
                            public ImageBitmapSource,
                            public CanvasPlaceholder,
                            public CanvasElementBitmapSource,
                            public LifecycleObserver,
                            private CanvasDrawingBufferClient {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static CanvasElement* Create(Document& document);
  explicit CanvasElement(Document* document);
  ~CanvasElement() override;

  // The bitmap's size, as the last reset set it.
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  void SetWidth(uint32_t width);
  void SetHeight(uint32_t height);

  void OnAttributeChanged(const AttributeChange& change) override;
  // In a tree the canvas marks itself as the root of canvas fallback content, which its
  // descendants inherit: they take the focus as the canvas's box allows.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void ResetBitmap();

  // The standard's getContext: null for an id of no kind, a kind without a factory, or a kind
  // other than the existing context's (reported through the factory).
  CanvasContext* GetContext(const RefString& id, const CanvasContextCreationAttributes& attributes);
  CanvasContext* context() const { return context_; }
  bool Is2dContext() const { return context_ != nullptr && context_->Is2dFamily(); }
  bool Is3dContext() const { return context_ != nullptr && context_->Is3dFamily(); }
  bool Is2dDrawnSinceSnapshot() const;
  // How many contexts the first valid getContext of each canvas asked for, by kind.
  static int64_t ContextKindSamples(CanvasContextKind kind);

  // Whether the element lays out as a canvas box (scripts may run in a document with a frame);
  // otherwise its fallback content is laid out.
  bool CreatesCanvasLayoutNode() const;
  // Whether `element`, below the canvas, is interactive fallback content.
  bool IsInteractiveFallback(const Element& element) const;
  CanvasHitRegionResult HitRegionAt(double x, double y);
  void OnPageVisibilityChanged(bool hidden);
  void OnExecutionContextDestroyed();
  // LifecycleObserver: the document's context ends, and the context is told to stop.
  void OnContextDestroyed() override { OnExecutionContextDestroyed(); }
  // A move follows the new document's execution context.
  void DidMoveToNewDocument(Document* old_document) override;
  // Run once by the collector when the canvas dies: the context and the buffer let go of it.
  void Dispose();
  void PreFinalize() { Dispose(); }

  // Drawing buffer.
  bool IsPaintable() const;
  bool ContextIsAccelerated() const override {
    return context_ != nullptr && context_->IsAccelerated();
  }
  bool WantsGpuBuffer(int32_t criteria) const;
  void CreateDrawingBuffer();
  void CreateDrawingBufferWithSurface(std::unique_ptr<CanvasBufferSurface> surface);
  std::unique_ptr<CanvasBufferSurface> CreateGpuSurface(int32_t opacity, int32_t* multisample);
  std::unique_ptr<CanvasBufferSurface> CreateSoftwareSurface(int32_t opacity);
  // The buffer, made first when missing and creation has not failed; may be null.
  CanvasDrawingBuffer* DrawingBuffer();
  CanvasDrawingBuffer* ExistingDrawingBuffer() const { return buffer_.get(); }
  void UpdateExternalMemory();
  int64_t reported_memory() const { return reported_memory_; }
  base::RefPtr<gfx2d::Image> CopiedImage(int32_t source_buffer, int32_t hint, int32_t reason);
  void ClearCopiedImage();
  void DiscardDrawingBuffer();
  static base::RefPtr<gfx2d::Image> TransparentImage(gfx2d::ISize size);
  // Whether a buffer of `size` may be made at all.
  static bool CanCreateBufferOfSize(gfx2d::ISize size);
  bool buffer_creation_failed() const { return buffer_creation_failed_; }
  bool buffer_is_clear() const { return buffer_is_clear_; }

  // Exports.
  bool IsOriginClean() const;
  bool OriginClean() const override { return IsOriginClean(); }
  void SetOriginTainted() { origin_clean_ = false; }
  RefString ToDataUrl(const RefString& type, double quality, int32_t source_buffer);
  // The PNG data URL of the front buffer, interned.
  InternedString DefaultDataUrl();
  // How many encodings toDataURL timed, per encoder type (0 PNG, 1 JPEG, 2 WebP).
  static int64_t EncodeTimeSamples(int32_t type);
  // Serialises the pixels as `type` ("image/png", "image/jpeg" or "image/webp" in any case;
  // anything else gives PNG) at `quality` and later calls `callback` with the blob. A tainted
  // canvas throws SecurityError at once and calls nothing; a canvas without pixels calls back
  // with null from a task.
  void ToBlob(BlobCallback* callback, const RefString& type, double quality,
              BindingErrorState* errors);
  ImageData* ReadPixelsToImageData(int32_t source_buffer, int32_t reason);
  base::RefPtr<gfx2d::Image> SourceImage(int32_t* status, int32_t hint, int32_t reason) override;
  bool WouldTaintOrigin() const override { return !IsOriginClean(); }
  gfx2d::ISize SourceSize() override;
  bool SourceIsOpaque() const override { return context_ != nullptr && !context_->alpha(); }
  // createImageBitmap with the canvas: the crop, the canvas's size and the resize options are
  // checked in that order (an empty handle with the error); an unpaintable canvas rejects.
  PromiseHandle CreateImageBitmap(ScriptContextState* state, const OptionalCropRect& crop,
                                  const ImageBitmapOptions& options,
                                  BindingErrorState* errors) override;
  gfx2d::ISize BitmapSourceSize() const override { return {width_, height_}; }
  // CanvasElementBitmapSource.
  base::RefPtr<gfx2d::Image> CurrentImage() override { return placeholder_frame_; }
  base::RefPtr<gfx2d::Image> CopyBackBuffer(bool accelerated, int32_t reason) override;
  // A frame made elsewhere for the canvas (its placeholder's): shown and read in place of the
  // buffer; the capture listeners are told.
  void SetPlaceholderFrame(base::RefPtr<gfx2d::Image> frame) override;
  // A GPU-backed source drawn into a software canvas may move the canvas to a GPU-mode surface.
  void UpgradeToGpuForSource(bool source_is_accelerated);
  void AddCaptureListener(CanvasCaptureListener* listener);
  void NotifyCaptureListeners();
  // The kind of the creator for a type text.
  static int32_t MimeKindOf(const RefString& type);

  // Painting and frames.
  void NoteDrawnRect(const gfx2d::Rect& rect);
  void NoteDrawnAll();
  gfx2d::Rect dirty_rect() const { return dirty_rect_; }
  void FinishFrame();
  bool mode_switch_pending() const { return mode_switch_pending_; }
  int32_t frames_since_mode_switch() const { return frames_since_mode_switch_; }
  void Paint(gfx2d::Canvas* canvas, const gfx2d::IRect& rect);
  bool PaintsIntoBuffer() const;
  // What the page shows of the canvas at its bitmap's size: its painting into an image, kept
  // until the next drawing or reset; null when it paints nothing.
  const gfx2d::Image* PaintedImage();

  void Trace(GcTracer* tracer) const override;
  // The context's wrapper stays alive with the canvas's.
  void TraceWrapperMembers(WrapperEdgeVisitor* visitor) const;

 private:
  // CanvasDrawingBufferClient.
  void OnBufferSurfaceLost() override;
  void RestoreCanvasMatrixClipStack() override;
  void DidDrawAllOfBuffer() override;
  void RequestLayerUpdate() override;

  int32_t OpacityMode() const;
  int32_t FormatCode() const;
  // Marks the layout node for a repaint and asks for a frame.
  void InvalidatePaint();
  void SizeChangedForLayout();

  int32_t width_ = kDefaultCanvasWidth;
  int32_t height_ = kDefaultCanvasHeight;
  CanvasContext* context_ = nullptr;
  bool reset_suppressed_ = false;
  gfx2d::Rect dirty_rect_;
  int64_t reported_memory_ = 0;
  bool origin_clean_ = true;
  bool buffer_creation_failed_ = false;
  bool buffer_is_clear_ = false;
  std::unique_ptr<CanvasDrawingBuffer> buffer_;
  base::RefPtr<gfx2d::Image> copied_image_;
  base::RefPtr<gfx2d::Image> placeholder_frame_;
  base::RefPtr<gfx2d::Image> painted_image_;
  bool painted_image_valid_ = false;
  int32_t frames_since_mode_switch_ = 0;
  bool mode_switch_pending_ = false;
  bool listeners_notified_this_frame_ = false;
  std::vector<CanvasCaptureListener*> capture_listeners_;
};

// The first HTML img element below `element` in tree order, or null.
Element* FindFirstImageDescendant(const Element& element);

// Registers the element class with the markup layer's factory; once at start-up.
void InstallCanvasElementClass();

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_CANVAS_ELEMENT_H_
