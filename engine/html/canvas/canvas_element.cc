/*
 * Implements the canvas element, which holds at most one rendering context and one lazily made
 * drawing buffer and turns them into paints, image sources, data URLs, blobs and image bitmaps. A
 * width or height change runs ResetBitmap, which clears or drops the buffer; the next
 * DrawingBuffer() call makes a new one. Drawing is reported to NoteDrawnRect, which grows a dirty
 * rectangle and drops cached copies, and FinishFrame clips that rectangle, tells the capture
 * listeners and empties it. The buffer, the copied image and the size make up the memory figure
 * that UpdateExternalMemory reports to the script engine.
 */
#include "engine/html/canvas/canvas_element.h"

#include <v8.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/support/external_memory.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/canvas/canvas_basic_2d_context.h"
#include "engine/html/canvas/canvas_blob_creator.h"
#include "engine/html/canvas/canvas_histogram_timers.h"
#include "engine/html/imagebitmap/image_bitmap.h"
#include "engine/html/imagebitmap/image_bitmap_bindings.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "base/metrics/histogram.h"
#include "engine/html/canvas/image_data.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/canvas.h"
#include "gfx2d/jpeg_codec.h"
#include "gfx2d/paint.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/raster_surface.h"
#include "gfx2d/webp_codec.h"
#include "runtime_base/markup/html_element_factory.h"
#include "runtime_base/markup/markup_text.h"
#include "runtime_base/media/data_url.h"

namespace engine {
namespace {

constexpr char kTaintedMessage[] =
    "This canvas holds pixels of another origin and cannot be read.";
constexpr char kOtherKindMessage[] =
    "The canvas already has a rendering context of another kind.";
// The full-repaint reason of a canvas whose bitmap was reset.
constexpr uint32_t kCanvasResetPaintReason = 3;
// In bytes, compared with the figure in the settings plus the live bridge surfaces. A 1000 x 1000
// canvas counts 4,000,000, so a hundred of them reach this limit and the buffer limit together.
constexpr int64_t kGpuMemoryLimit = 400'000'000;
constexpr int32_t kAcceleratedBufferLimit = 100;
// In pixels, not bytes, and looked at when recording is allowed: 8000 x 5000 is 40,000,000 and
// stays off the GPU, 4000 x 4000 is 16,000,000 and passes.
constexpr int32_t kRecordingPixelLimit = 33'161'216;
constexpr int32_t kModeSwitchFrames = 3;
constexpr uint16_t kCanvasElementFeature = 1503;

// Indexed by the code given to CountUsage: 0 element made, 1 GPU surface made, 2 recording surface
// made, 3 software surface made, 4 no GPU provider, 5 software surface failed, 6 GPU surface
// failed.
std::atomic<int64_t> g_usage_counts[7];
std::atomic<int64_t> g_kind_samples[kCanvasContextKindCount];

// The encode-time histograms of toDataURL, one per encoder type (0 PNG, 1 JPEG, 2 WebP).
base::Histogram* EncodeTimeHistogram(int32_t type) {
  static base::Histogram* const histograms[3] = {
      base::Histogram::GetOrCreate("Canvas.DataUrlEncodeTime.PNG", 0, 10'000'000, 50,
                                   base::kNoFlags),
      base::Histogram::GetOrCreate("Canvas.DataUrlEncodeTime.JPEG", 0, 10'000'000, 50,
                                   base::kNoFlags),
      base::Histogram::GetOrCreate("Canvas.DataUrlEncodeTime.WebP", 0, 10'000'000, 50,
                                   base::kNoFlags),
  };
  // The index is not checked here; callers pass 0 to 2.
  return histograms[type];
}

void CountUsage(int32_t code) { g_usage_counts[code].fetch_add(1, std::memory_order_relaxed); }

// The tag and attribute names are looked up once and kept, since OnAttributeChanged compares name
// pointers, not texts.
QualifiedName* CanvasTag() {
  static QualifiedName* const tag = HtmlTagName("canvas");
  return tag;
}
QualifiedName* WidthName() {
  static QualifiedName* const name = AttributeName("width");
  return name;
}
QualifiedName* HeightName() {
  static QualifiedName* const name = AttributeName("height");
  return name;
}

// The rules for non-negative integers, with the default for a missing or invalid value.
int32_t DimensionFrom(const RefString& value, int32_t fallback) {
  if (value.IsNull() || value.IsEmpty()) return fallback;
  uint32_t number = 0;
  bool ok;
  if (value.Is8Bit()) {
    const uint8_t* first = value.record()->Characters8();
    ok = ParseHtmlNonNegativeInteger(first, first + value.Length(), &number);
  } else {
    const char16_t* first = value.record()->Characters16();
    ok = ParseHtmlNonNegativeInteger(first, first + value.Length(), &number);
  }
  // A larger number would turn negative in the cast, so it counts as invalid: "2147483648" gives
  // the fallback. With a fallback of zero or more, the result is therefore not negative.
  if (!ok || number > 0x7FFFFFFF) return fallback;
  return static_cast<int32_t>(number);
}

void* MakeCanvasElement(void*, void* document, int32_t) {
  return CanvasElement::Create(*static_cast<Document*>(document));
}

RefString TextOf(const std::string& text) {
  RefString out;
  MakeRefString(&out, text.c_str());
  return out;
}

bool IsTag(const Element& element, const char* tag) {
  return element.IsHtmlElement() && element.HasHtmlTagName(InternedString(tag));
}

// The image type an encoder writes for a type text: PNG for any type it does not know.
std::string EncoderTypeFor(const RefString& type) {
  std::string text = RefStringToUtf8(type);
  // Lowers ASCII letters alone, so "IMAGE/JPEG" is found as "image/jpeg" whatever the locale.
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  if (text == "image/jpeg" || text == "image/webp") return text;
  return "image/png";
}

void PostNullCallback(BlobCallback* callback) {
  if (callback == nullptr || !base::HasCurrentTaskRunner()) return;
  // Posted rather than called, so that script does not see its callback run inside toBlob. The
  // root handle keeps the callback alive until the task has run.
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](GcRootHandle<BlobCallback> callback) { callback.Get()->Invoke(nullptr); },
                     GcRootHandle<BlobCallback>(callback)));
}

// The straight-alpha RGBA bytes of an image's pixels, width x 4 a row.
bool ReadRgba(const gfx2d::Image& image, int32_t width, int32_t height, uint8_t* out) {
  // The image must be at least width x height, since the loops do not check its size.
  const gfx2d::Bitmap* pixels = image.GetPixels();
  if (pixels == nullptr) return false;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The packed value has alpha on top and is written out as red, green, blue, alpha:
      // 0x80FF0000 becomes the bytes FF 00 00 80.
      const uint32_t argb = pixels->GetColor(x, y);
      uint8_t* at = out + (static_cast<size_t>(y) * width + x) * 4;
      at[0] = static_cast<uint8_t>(argb >> 16);
      at[1] = static_cast<uint8_t>(argb >> 8);
      at[2] = static_cast<uint8_t>(argb);
      at[3] = static_cast<uint8_t>(argb >> 24);
    }
  }
  return true;
}

// Through the calling thread's engine instance, when it has one: an isolate merely entered on
// this thread (one a test made and let go, say) may already be gone.
void AdjustScriptMemory(int64_t delta) {
  if (delta != 0) (void)AdjustExternalMemory(delta);
}

}  // namespace

// One shared, changeable object. It is read at each decision, so a change affects buffers made
// afterwards and not the kind of those already there.
CanvasRenderingSettings& GetCanvasRenderingSettings() {
  static CanvasRenderingSettings settings;
  return settings;
}

int64_t CanvasUsageCount(int32_t code) {
  return code >= 0 && code < 7 ? g_usage_counts[code].load(std::memory_order_relaxed) : 0;
}

int64_t CanvasElement::ContextKindSamples(CanvasContextKind kind) {
  return kind >= 0 && kind < kCanvasContextKindCount ? g_kind_samples[kind].load() : 0;
}

CanvasElement* CanvasElement::Create(Document& document) {
  return MakeNode<CanvasElement>(&document);
}

CanvasElement::CanvasElement(Document* document) : HtmlElement(CanvasTag(), document) {
  RegisterPreFinalizer(this);
  SetContext(document);
  CountUsage(0);
  // The page of the document's frame counts canvas elements (nothing without a frame).
  if (document != nullptr) document->CountFeatureOnPage(kCanvasElementFeature);
}

void CanvasElement::DidMoveToNewDocument(Document* old_document) {
  // The execution context is switched before the base class runs, so its code already finds the
  // new document's.
  SetContext(document());
  HtmlElement::DidMoveToNewDocument(old_document);
}

CanvasElement::~CanvasElement() {
  // Takes back exactly what was last reported. This also holds after Dispose, which drops the
  // buffer without touching reported_memory_.
  AdjustScriptMemory(-reported_memory_);
  buffer_.reset();
}

// Cuts the ties between the element, its context and its buffer. The context is touched here and
// not in the destructor, and each pointer is nulled, so a second run does nothing.
void CanvasElement::Dispose() {
  placeholder_frame_ = nullptr;
  if (context_ != nullptr) {
    context_->ClearHost();
    context_ = nullptr;
  }
  if (buffer_ != nullptr) {
    // The client goes first, so that nothing in the buffer's teardown can call back into this
    // element.
    buffer_->set_client(nullptr);
    buffer_.reset();
  }
}

void CanvasElement::Trace(GcTracer* tracer) const {
  // The context is the one garbage-collected member named here; the buffer has a single owner and
  // the images are reference counted.
  tracer->TraceMember(context_);
  HtmlElement::Trace(tracer);
}

void CanvasElement::TraceWrapperMembers(WrapperEdgeVisitor* visitor) const {
  if (context_ != nullptr) visitor->TraceWrappers(context_);
}

void CanvasElement::SetWidth(uint32_t width) {
  // Goes through the attribute, so the text and the bitmap size cannot drift apart: the change
  // comes back through OnAttributeChanged, and ResetBitmap parses the text again. A width above
  // 2147483647 is written out but read back as the default.
  SetAttribute(WidthName(), TextOf(std::to_string(width)));
}

void CanvasElement::SetHeight(uint32_t height) {
  SetAttribute(HeightName(), TextOf(std::to_string(height)));
}

void CanvasElement::OnAttributeChanged(const AttributeChange& change) {
  if (change.name == WidthName() || change.name == HeightName()) ResetBitmap();
  HtmlElement::OnAttributeChanged(change);
}

int32_t CanvasElement::InsertedInto(ParentNode* insertion_point) {
  EnsureExtraData()->SetFlag(kExtraInCanvasFallbackContent);
  return HtmlElement::InsertedInto(insertion_point);
}

// Puts the bitmap back to its starting state after a width or height change. The state of a 2D
// context is reset in any case; the pixels are then either cleared in place, when the size is the
// same, or dropped with the buffer.
void CanvasElement::ResetBitmap() {
  if (reset_suppressed_) return;
  dirty_rect_ = gfx2d::Rect();
  painted_image_valid_ = false;
  // Noted now because buffer_ is gone by the time the repaint at the end depends on it.
  const bool had_buffer = buffer_ != nullptr;
  const int32_t new_width = DimensionFrom(GetAttributeByQualifiedName(WidthName()),
                                          kDefaultCanvasWidth);
  const int32_t new_height = DimensionFrom(GetAttributeByQualifiedName(HeightName()),
                                           kDefaultCanvasHeight);
  if (Is2dContext()) context_->ResetState();
  // The cheap path: setting a 2D canvas of 300 x 150 to width 300 again clears the existing buffer
  // instead of making a new one. A recording surface does not qualify and goes through the full
  // reset below.
  if (had_buffer && new_width == width_ && new_height == height_ && Is2dContext()) {
    CanvasDrawingBuffer* buffer = DrawingBuffer();
    if (buffer != nullptr && !buffer->surface()->IsRecording()) {
      // The same size clears the bitmap once; clearing again changes nothing until a drawing.
      if (buffer_is_clear_) return;
      context_->ClearRect(0, 0, width_, height_);
      // Set after the clear, which the context notes like any drawing.
      buffer_is_clear_ = true;
      return;
    }
  }
  const bool size_changed = new_width != width_ || new_height != height_;
  width_ = new_width;
  height_ = new_height;
  // Without this, a canvas that once failed at a huge size would get no buffer after being made
  // small, because DrawingBuffer() does not try while the flag is set.
  buffer_creation_failed_ = false;
  buffer_.reset();
  dirty_rect_ = gfx2d::Rect();
  UpdateExternalMemory();
  ClearCopiedImage();
  // Told after the new size is stored and the failure flag is cleared, so a context that recovers
  // here can get a buffer of the new size.
  if (Is2dContext() && context_->IsLost()) context_->SurfaceSizeWasSet();
  if (Is3dContext() && size_changed) context_->Reshape(width_, height_);
  // Layout hears of a real size change, while a repaint is asked for whenever a buffer was
  // dropped, even at the same size.
  if (GetLayoutNode() != nullptr) {
    if (size_changed) SizeChangedForLayout();
    if (had_buffer) InvalidatePaint();
  }
}

void CanvasElement::SizeChangedForLayout() {
  if (LayoutNode* layout_node = GetLayoutNode()) {
    DomServices::Current().layout->ReplacedContentSizeChanged(layout_node);
  }
  if (Document* doc = document()) doc->ScheduleFrameUpdate();
}

void CanvasElement::InvalidatePaint() {
  // PaintedImage() would otherwise go on returning the picture it made before the change.
  painted_image_valid_ = false;
  if (LayoutNode* layout_node = GetLayoutNode()) {
    DomServices::Current().layout->RequestFullPaintInvalidation(layout_node,
                                                                kCanvasResetPaintReason);
  }
  if (Document* doc = document()) doc->ScheduleFrameUpdate();
}

// Keeps the two WebGL names apart so that GetContext can count them separately before it treats
// them as one kind.
CanvasContextKind ParseCanvasContextId(const RefString& id) {
  const CanvasContextType type = CanvasContextTypeFromName(id);
  switch (type) {
    case kCanvasContext2d:
      return kCanvasContextKind2d;
    case kCanvasContextWebgl:
      return kCanvasContextKindWebgl;
    case kCanvasContextWebgl2:
      return kCanvasContextKind3d;
    case kCanvasContextBitmapRenderer:
      return kCanvasContextKindBitmapRenderer;
    case kCanvasContextGpu:
      return kCanvasContextKindBitmap;
    default:
      return kCanvasContextKindNone;
  }
}

CanvasContext* CanvasElement::GetContext(const RefString& id,
                                         const CanvasContextCreationAttributes& attributes) {
  CanvasContextKind kind = ParseCanvasContextId(id);
  if (kind == kCanvasContextKindNone) return nullptr;
  // Requests are counted until a context exists, so repeated failed requests each add a sample,
  // while later calls on a working canvas add none.
  if (context_ == nullptr) {
    // The kinds canvases ask for first, an enumeration of the six kinds.
    static base::LinearBucketHistogram* const kinds = base::LinearBucketHistogram::GetOrCreate(
        "Canvas.ContextType", 1, kCanvasContextKindCount, kCanvasContextKindCount + 1,
        base::kNoFlags);
    if (kinds != nullptr) kinds->Add(kind);
    g_kind_samples[kind].fetch_add(1);
  }
  // Must follow the counting and precede the lookup: from here on both WebGL names use the same
  // factory and compare as the same kind.
  if (kind == kCanvasContextKindWebgl) kind = kCanvasContextKind3d;
  CanvasContextFactory* factory = CanvasContextFactoryRegistry::Instance().FactoryFor(kind);
  if (factory == nullptr) return nullptr;
  if (context_ != nullptr) {
    // The existing context is returned as it is, and the attributes of this call are ignored.
    if (context_->kind() == kind) return context_;
    factory->ReportError(this, kOtherKindMessage);
    return nullptr;
  }
  context_ = factory->Create(this, attributes, document());
  if (context_ == nullptr) return nullptr;
  // A 3D context adds its own bytes per pixel to the memory figure, so the figure changes before
  // any buffer exists.
  if (context_->Is3dFamily()) UpdateExternalMemory();
  // A 2D context without alpha starts black instead of transparent, so the canvas looks different
  // before anything is drawn and has to be repainted.
  if (GetLayoutNode() != nullptr && context_->Is2dFamily() && !context_->alpha()) NoteDrawnAll();
  return context_;
}

bool CanvasElement::Is2dDrawnSinceSnapshot() const {
  // Any snapshot of the buffer, for whatever purpose, resets this until the next drawing. A canvas
  // without a buffer answers false.
  return Is2dContext() && buffer_ != nullptr &&
         buffer_->snapshot_state() == CanvasDrawingBuffer::kDrawnSinceSnapshot;
}

bool CanvasElement::CreatesCanvasLayoutNode() const {
  Document* doc = document();
  return doc != nullptr && doc->frame() != nullptr && doc->CanExecuteScripts(1);
}

// Tells whether an element inside the canvas is a control that stands for something drawn. The
// tests run from specific to general, and the first that matches decides.
bool CanvasElement::IsInteractiveFallback(const Element& e) const {
  if (&e == this || !e.IsDescendantOf(this)) return false;
  // A link is fallback content unless it holds an image.
  if (IsTag(e, "a")) return FindFirstImageDescendant(e) == nullptr;
  // A link does not get this far, even with a tabindex, because the test above has already
  // answered for it.
  if (IsTag(e, "button")) return true;
  // Other types, such as a text field, fall through and count when they carry a tabindex.
  if (IsTag(e, "input")) {
    const RefString type = const_cast<Element&>(e).GetAttributeByQualifiedName(AttributeName("type"));
    const std::string text = RefStringToUtf8(type);
    if (text == "checkbox" || text == "radio" || text == "button" || text == "submit" ||
        text == "reset" || text == "image") {
      return true;
    }
  }
  // A select shows as a list when it has the multiple attribute or a size above 1. A missing or
  // unreadable size gives 0 and so does not count.
  auto is_list_select = [](const Element& select) {
    Element& s = const_cast<Element&>(select);
    if (!s.GetAttributeByQualifiedName(AttributeName("multiple")).IsNull()) return true;
    return DimensionFrom(s.GetAttributeByQualifiedName(AttributeName("size")), 0) > 1;
  };
  if (IsTag(e, "select") && is_list_select(e)) return true;
  if (IsTag(e, "option")) {
    Node* parent = e.parentNode();
    if (parent != nullptr && parent->IsElementNode() &&
        IsTag(*static_cast<Element*>(parent), "select") &&
        is_list_select(*static_cast<Element*>(parent))) {
      return true;
    }
  }
  // The presence of the attribute is enough; its value is not parsed, so tabindex="-1" counts too.
  if (!const_cast<Element&>(e).GetAttributeByQualifiedName(AttributeName("tabindex")).IsNull()) {
    return true;
  }
  for (const char* tag : {"table", "caption", "thead", "tbody", "tfoot", "tr", "td", "th"}) {
    if (IsTag(e, tag)) return true;
  }
  return false;
}

CanvasHitRegionResult CanvasElement::HitRegionAt(double x, double y) {
  if (Is2dContext()) return context_->HitRegionAt(x, y);
  return {};
}

void CanvasElement::OnPageVisibilityChanged(bool hidden) {
  if (context_ == nullptr) return;
  context_->SetHidden(hidden);
  if (!hidden) return;
  // Frees what can be made again. The copied image is remade on demand, and a 3D context is asked
  // to paint into the buffer before it is read. The buffer of a 2D canvas stays, since it holds
  // what was drawn.
  ClearCopiedImage();
  if (Is3dContext()) DiscardDrawingBuffer();
}

void CanvasElement::OnExecutionContextDestroyed() {
  if (context_ != nullptr) context_->Stop();
}

// Drawing buffer.

bool CanvasElement::CanCreateBufferOfSize(gfx2d::ISize size) {
  if (size.width <= 0 || size.height <= 0) return false;
  if (size.width > gfx2d::Bitmap::kMaxDimension || size.height > gfx2d::Bitmap::kMaxDimension) {
    return false;
  }
  // Computed in 64 bits, because 40000 x 40000 x 4 is 6,400,000,000 and would wrap in 32.
  return uint64_t{static_cast<uint32_t>(size.width)} * static_cast<uint32_t>(size.height) * 4 <=
         gfx2d::Bitmap::kMaxByteSize;
}

bool CanvasElement::IsPaintable() const {
  // A context that has something to paint is enough, even at a size for which no buffer could be
  // made.
  return (context_ != nullptr && context_->IsPaintable()) ||
         CanCreateBufferOfSize({width_, height_});
}

int32_t CanvasElement::OpacityMode() const {
  return context_ != nullptr && !context_->alpha() ? kCanvasOpaque : kCanvasNotOpaque;
}

int32_t CanvasElement::FormatCode() const {
  return context_ != nullptr && context_->pixel_format_code() == 3 ? 8 : 5;
}

// Decides whether a buffer should be a GPU one. With criteria 0, used for new buffers, every test
// applies; with 1, used when an existing buffer is upgraded, the frame, minimum area and budget
// tests are skipped.
bool CanvasElement::WantsGpuBuffer(int32_t criteria) const {
  const CanvasRenderingSettings& settings = GetCanvasRenderingSettings();
  if (context_ != nullptr && !context_->Is2dFamily()) return false;
  if (settings.recording_forced || !settings.gpu_canvases) return false;
  int32_t pixels;
  // Each side fits 32 bits but the product may not: 100000 x 100000 overflows and is refused.
  if (__builtin_mul_overflow(width_, height_, &pixels)) return false;
  if (settings.recording_allowed && pixels > kRecordingPixelLimit) return false;
  if (criteria == 1) return true;
  Document* doc = document();
  if (doc == nullptr || doc->frame() == nullptr) return false;
  if (pixels < settings.min_accelerated_area) return false;
  // Looks at what is already in use and does not add the size of the buffer being asked for.
  if (settings.gpu_memory_in_use + GpuBridgeSurface::LiveBytes() >= kGpuMemoryLimit) return false;
  if (settings.accelerated_buffer_count + GpuBridgeSurface::LiveCount() >= kAcceleratedBufferLimit) {
    return false;
  }
  return true;
}

void CanvasElement::CreateDrawingBuffer() {
  CreateDrawingBufferWithSurface(nullptr);
  // A canvas of zero width or height has no buffer either, but that is a normal state and its
  // context is not lost.
  if (buffer_creation_failed_ && Is2dContext() && width_ > 0 && height_ > 0) {
    context_->LoseContext(3);
  }
}

void CanvasElement::CreateDrawingBufferWithSurface(std::unique_ptr<CanvasBufferSurface> surface) {
  // Failure is assumed until a buffer exists, so each early return below leaves the flag set.
  // DrawingBuffer() then stops trying until ResetBitmap clears it.
  buffer_creation_failed_ = true;
  // A new surface holds nothing but its starting colour, so a reset at the same size has nothing
  // to clear.
  buffer_is_clear_ = true;
  if (!CanCreateBufferOfSize({width_, height_})) return;
  const int32_t opacity = OpacityMode();
  int32_t multisample = 0;
  if (surface != nullptr) {
    if (!surface->IsValid()) return;
  } else if (Is3dContext()) {
    surface = std::make_unique<CanvasBufferSurface>(gfx2d::ISize{width_, height_}, opacity,
                                                    CanvasSurfaceKind::k3d);
    if (!surface->IsValid()) surface = nullptr;
  } else {
    // A GPU surface that is unwanted or cannot be made is no failure: the software path takes
    // over, and creation fails when that yields nothing either.
    if (WantsGpuBuffer(0)) surface = CreateGpuSurface(opacity, &multisample);
    if (surface == nullptr) surface = CreateSoftwareSurface(opacity);
  }
  if (surface == nullptr) return;
  buffer_ = std::make_unique<CanvasDrawingBuffer>(std::move(surface));
  buffer_->set_client(this);
  buffer_creation_failed_ = false;
  UpdateExternalMemory();
  if (!Is3dContext()) {
    // multisample is still 0 unless a GPU surface was tried in a document with a frame. The
    // setting is applied to the context again with each new buffer.
    if (multisample == 0 && context_ != nullptr && !GetCanvasRenderingSettings().antialiased_2d) {
      context_->SetAntialiasing(false);
    }
  }
}

std::unique_ptr<CanvasBufferSurface> CanvasElement::CreateGpuSurface(int32_t opacity,
                                                                     int32_t* multisample) {
  const CanvasRenderingSettings& settings = GetCanvasRenderingSettings();
  // Written before the provider is checked, so the caller may see a sample count although null
  // comes back.
  if (document() != nullptr && document()->frame() != nullptr) {
    *multisample = settings.multisample_count;
  }
  if (!settings.gpu_provider_available) {
    CountUsage(4);
    return nullptr;
  }
  // A provider that itself runs in software brings no gain over the software surface. This case is
  // not counted, unlike a missing provider.
  if (settings.gpu_provider_is_software) return nullptr;
  auto surface = std::make_unique<GpuBridgeSurface>(
      gfx2d::ISize{width_, height_}, opacity, *multisample,
      context_ != nullptr && context_->color_space_code() != 0);
  if (surface->IsValid()) {
    CountUsage(1);
    return surface;
  }
  CountUsage(6);
  return nullptr;
}

std::unique_ptr<CanvasBufferSurface> CanvasElement::CreateSoftwareSurface(int32_t opacity) {
  const CanvasRenderingSettings& settings = GetCanvasRenderingSettings();
  const bool colour_managed = context_ != nullptr && context_->color_space_code() != 0;
  // A canvas with a non-zero colour space code skips recording and gets a plain software surface.
  // An invalid recording surface falls through to the same place.
  if (!colour_managed && (settings.recording_forced || settings.recording_allowed)) {
    auto recording = std::make_unique<CanvasBufferSurface>(gfx2d::ISize{width_, height_}, opacity,
                                                           CanvasSurfaceKind::kRecording);
    if (recording->IsValid()) {
      CountUsage(2);
      return recording;
    }
  }
  std::unique_ptr<CanvasBufferSurface> surface =
      SoftwareSurfaceFactory().CreateSurface({width_, height_}, opacity, FormatCode());
  if (surface != nullptr && surface->IsValid()) {
    CountUsage(3);
    return surface;
  }
  CountUsage(5);
  return nullptr;
}

CanvasDrawingBuffer* CanvasElement::DrawingBuffer() {
  // Made on first use, and tried once: after a failure this returns null without another attempt
  // until the bitmap is reset.
  if (buffer_ == nullptr && !buffer_creation_failed_) CreateDrawingBuffer();
  return buffer_.get();
}

// Recomputes the whole figure from the current state, so it can be called after any change, even
// when nothing changed. Example: a 300 x 150 accelerated 2D canvas counts 3 buffers, a copied
// image makes 4, and 4 x 4 x 300 x 150 gives 720,000 bytes.
void CanvasElement::UpdateExternalMemory() {
  int64_t buffers = 0;
  if (buffer_ != nullptr) buffers = buffer_->surface()->IsAccelerated() ? 3 : 1;
  if (copied_image_ != nullptr) ++buffers;
  int64_t bytes = 4 * buffers;
  bool overflow = false;
  if (Is3dContext()) overflow |= __builtin_add_overflow(
                         bytes, int64_t{context_->ExternallyAllocatedBytesPerPixel()}, &bytes);
  // Overflow is collected over all steps, since a later product can look normal after an earlier
  // one wrapped. The figure is then pinned to the largest value.
  overflow |= __builtin_mul_overflow(bytes, int64_t{width_}, &bytes);
  overflow |= __builtin_mul_overflow(bytes, int64_t{height_}, &bytes);
  if (overflow) bytes = INT64_MAX;
  // The difference is reported, not the total: going from 180,000 to 360,000 reports 180,000.
  // reported_memory_ must stay the sum of all reports, or the destructor would give back the wrong
  // amount.
  AdjustScriptMemory(bytes - reported_memory_);
  reported_memory_ = bytes;
}

base::RefPtr<gfx2d::Image> CanvasElement::CopiedImage(int32_t source_buffer, int32_t hint,
                                                      int32_t reason) {
  if (!IsPaintable()) return nullptr;
  if (context_ == nullptr) return TransparentImage({width_, height_});
  // The context of this kind holds its own image, so the drawing buffer and the cached copy play
  // no part.
  if (context_->kind() == kCanvasContextKindBitmap) {
    if (context_->ImageOfContent(hint, reason) != nullptr) {
      return context_->ImageOfContent(hint, reason);
    }
    return TransparentImage({width_, height_});
  }
  // The cached copy is good until ClearCopiedImage() drops it, which NoteDrawnRect does for every
  // drawing with an area.
  bool update = copied_image_ == nullptr;
  // The 3D context is asked even when a copy is due anyway, because the wanted source has to be in
  // the buffer before the snapshot below.
  if (Is3dContext() && context_->PaintResultsIntoBuffer(source_buffer)) update = true;
  if (update) {
    if (CanvasDrawingBuffer* buffer = DrawingBuffer()) {
      copied_image_ = buffer->Snapshot(hint, reason);
      UpdateExternalMemory();
    }
  }
  return copied_image_;
}

void CanvasElement::ClearCopiedImage() {
  copied_image_ = nullptr;
  UpdateExternalMemory();
}

void CanvasElement::DiscardDrawingBuffer() {
  // The failure flag is left alone, so the next DrawingBuffer() call can make a new buffer.
  buffer_.reset();
  dirty_rect_ = gfx2d::Rect();
  UpdateExternalMemory();
}

base::RefPtr<gfx2d::Image> CanvasElement::TransparentImage(gfx2d::ISize size) {
  if (!CanCreateBufferOfSize(size)) return nullptr;
  // Nothing is drawn into this surface, so the image shows transparent black.
  base::RefPtr<gfx2d::RasterSurface> surface =
      gfx2d::RasterSurface::Make(gfx2d::ImageInfo::MakeN32Premul(size.width, size.height));
  if (surface == nullptr) return nullptr;
  return gfx2d::Image::MakeFromBitmap(surface->bitmap());
}

void CanvasElement::OnBufferSurfaceLost() {
  // Reason 1 stands for a surface that existed and was lost; CreateDrawingBuffer passes 3 when
  // none could be made.
  if (Is2dContext()) context_->LoseContext(1);
}

void CanvasElement::RestoreCanvasMatrixClipStack() {
  if (context_ != nullptr) context_->RestoreMatrixAndClipStack();
}

void CanvasElement::DidDrawAllOfBuffer() { NoteDrawnAll(); }

void CanvasElement::RequestLayerUpdate() {
  if (Document* doc = document()) doc->ScheduleFrameUpdate();
}

// Exports.

bool CanvasElement::IsOriginClean() const {
  // With reading disabled, each canvas is treated like one with foreign pixels: ToBlob throws and
  // the capture listeners are dropped.
  if (GetCanvasRenderingSettings().disable_reading_from_canvas) return false;
  return origin_clean_;
}

int32_t CanvasElement::MimeKindOf(const RefString& type) {
  // Shares the type rules of ToDataUrl, so both exports choose the same format for the same text.
  const std::string chosen = EncoderTypeFor(type);
  if (chosen == "image/jpeg") return CanvasBlobCreator::kMimeJpeg;
  if (chosen == "image/webp") return CanvasBlobCreator::kMimeWebp;
  return CanvasBlobCreator::kMimePng;
}

int64_t CanvasElement::EncodeTimeSamples(int32_t type) {
  if (type < 0 || type > 2) return 0;
  return EncodeTimeHistogram(type)->CopySamples()->TotalCount();
}

RefString CanvasElement::ToDataUrl(const RefString& type, double quality, int32_t source_buffer) {
  if (!IsPaintable()) return TextOf(kEmptyCanvasDataUrl);
  const std::string chosen = EncoderTypeFor(type);
  OptionalHistogramTimer timer;
  const int32_t encoder_type = chosen == "image/png" ? 0 : chosen == "image/jpeg" ? 1 : 2;
  // Started before the pixels are read, so the time covers the read-back as well as the encoding.
  timer.Restart(EncodeTimeHistogram(encoder_type));
  ImageData* data = ReadPixelsToImageData(source_buffer, kSnapshotForToDataUrl);
  if (data == nullptr) return TextOf(kEmptyCanvasDataUrl);
  const int32_t w = data->width();
  const int32_t h = data->height();
  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(w, h))) return TextOf(kEmptyCanvasDataUrl);
  const uint8_t* rgba = data->PixelBytes();
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = bitmap.GetRow32(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* at = rgba + (static_cast<size_t>(y) * w + x) * 4;
      // ImageData holds straight alpha and the bitmap premultiplied colour: red 255 at alpha 128
      // is stored as red 128. Leaving this out would make translucent pixels too bright.
      row[x] = gfx2d::PremultiplyColor(gfx2d::ColorArgb(at[3], at[0], at[1], at[2]));
    }
  }
  std::vector<uint8_t> bytes;
  // A quality outside 0 to 1, such as the -1 from DefaultDataUrl, or NaN, for which both
  // comparisons fail, selects the encoder's default of 92 or 80. JPEG takes whole steps, so 0.505
  // becomes 50, while WebP keeps 50.5.
  const bool has_quality = quality >= 0 && quality <= 1;
  bool encoded;
  if (chosen == "image/jpeg") {
    encoded = gfx2d::EncodeJpeg(bitmap, has_quality ? static_cast<int>(quality * 100) : 92, &bytes);
  } else if (chosen == "image/webp") {
    encoded = gfx2d::EncodeWebp(bitmap, has_quality ? static_cast<float>(quality * 100) : 80,
                                &bytes);
  } else {
    encoded = gfx2d::EncodePng(bitmap, &bytes);
  }
  if (!encoded) return TextOf(kEmptyCanvasDataUrl);
  RefString url = TextOf(runtime_base::MakeDataUrl(chosen, bytes.data(), bytes.size()));
  timer.Finish();
  return url;
}

InternedString CanvasElement::DefaultDataUrl() {
  return InternedString(ToDataUrl(TextOf("image/png"), -1, kCanvasFrontBuffer));
}

base::RefPtr<gfx2d::Image> CanvasElement::CopyBackBuffer(bool accelerated, int32_t reason) {
  base::RefPtr<gfx2d::Image> image = CopiedImage(kCanvasBackBuffer, accelerated ? 2 : 0, reason);
  // The fallback leaves null for the case where not even an empty image of this size can be made.
  return image != nullptr ? image : TransparentImage({width_, height_});
}

PromiseHandle CanvasElement::CreateImageBitmap(ScriptContextState* state,
                                               const OptionalCropRect& crop,
                                               const ImageBitmapOptions& options,
                                               BindingErrorState* errors) {
  // The checks run before any pixels are read. A failed one leaves its exception in errors and
  // returns an empty handle.
  if (!crop.absent && !ValidateImageBitmapCropSize(crop.width, crop.height, errors)) return {};
  if (!ValidateImageBitmapCropSize(width_, height_, errors)) return {};
  if (!ValidateImageBitmapResize(options, errors)) return {};
  ImageBitmap* bitmap =
      IsPaintable() ? ImageBitmap::CreateFromCanvasElement(this, crop, options) : nullptr;
  return ResolveImageBitmapPromise(state, bitmap);
}

void CanvasElement::SetPlaceholderFrame(base::RefPtr<gfx2d::Image> frame) {
  // Stored before the listeners are told, because they get their image from SourceImage, which
  // prefers the placeholder.
  placeholder_frame_ = std::move(frame);
  painted_image_valid_ = false;
  if (GetLayoutNode() != nullptr) InvalidatePaint();
  NotifyCaptureListeners();
}

void CanvasElement::UpgradeToGpuForSource(bool source_is_accelerated) {
  // Applies to an existing unaccelerated buffer; a canvas that has none yet makes its choice when
  // the buffer is created.
  if (!GetCanvasRenderingSettings().can_upgrade_software_canvases || !source_is_accelerated ||
      buffer_ == nullptr || buffer_->surface()->IsAccelerated() || !WantsGpuBuffer(1)) {
    return;
  }
  int32_t multisample = 0;
  std::unique_ptr<CanvasBufferSurface> surface = CreateGpuSurface(OpacityMode(), &multisample);
  if (surface == nullptr) return;
  // The drawing so far moves to the new surface. The memory figure has to follow, as an
  // accelerated buffer counts three times instead of once.
  buffer_->ReplaceSurface(std::move(surface));
  UpdateExternalMemory();
  RequestLayerUpdate();
}

void CanvasElement::ToBlob(BlobCallback* callback, const RefString& type, double quality,
                           BindingErrorState* errors) {
  // Comes before the paintable test, so a tainted canvas throws whatever its size instead of
  // calling back with null.
  if (!IsOriginClean()) {
    errors->ThrowSecurityError(kTaintedMessage, "");
    return;
  }
  if (!IsPaintable()) {
    PostNullCallback(callback);
    return;
  }
  const double start = CanvasBlobCreator::Now();
  ImageData* data = ReadPixelsToImageData(kCanvasBackBuffer, kSnapshotForToBlob);
  if (data == nullptr) {
    PostNullCallback(callback);
    return;
  }
  // The creator gets its own copy of the bytes, so the encoding does not depend on the ImageData
  // staying alive or unchanged.
  auto pixels = std::make_shared<const std::vector<uint8_t>>(
      data->PixelBytes(), data->PixelBytes() + data->PixelByteLength());
  CanvasBlobCreator* creator = CanvasBlobCreator::Create(
      std::move(pixels), MimeKindOf(type), {data->width(), data->height()}, callback, start,
      document(), nullptr);
  creator->Start(quality);
}

ImageData* CanvasElement::ReadPixelsToImageData(int32_t source_buffer, int32_t reason) {
  if (Is3dContext()) {
    // Direct reading comes first; when the context cannot do it, its result is painted into the
    // buffer and read from there like any other canvas.
    if (ImageData* pixels = context_->ReadPixelsIntoImageData(source_buffer)) return pixels;
    context_->PaintResultsIntoBuffer(source_buffer);
  }
  ImageData* data = ImageData::CreateFromSize({width_, height_}, nullptr);
  if (data == nullptr) return nullptr;
  // With neither a context nor a placeholder there is nothing to copy, and the new ImageData goes
  // back as it was made.
  if (context_ == nullptr && placeholder_frame_ == nullptr) return data;
  base::RefPtr<gfx2d::Image> snapshot;
  // Uses buffer_ and not DrawingBuffer(), so that reading does not create a buffer.
  if (buffer_ != nullptr) {
    snapshot = buffer_->Snapshot(2, reason);
  } else {
    snapshot = placeholder_frame_;
  }
  if (snapshot == nullptr) return data;
  const int32_t w = std::min(width_, snapshot->width());
  const int32_t h = std::min(height_, snapshot->height());
  // Copies when the snapshot covers the whole canvas. A larger one is cut at the canvas size; with
  // a 200 x 150 placeholder on a 300 x 150 canvas, w is 200 and the data stays as made.
  if (w == width_ && h == height_) {
    ReadRgba(*snapshot, w, h, data->PixelBytes());
  }
  return data;
}

base::RefPtr<gfx2d::Image> CanvasElement::SourceImage(int32_t* status, int32_t hint,
                                                      int32_t reason) {
  // Tested ahead of IsPaintable(), which a canvas without area would usually fail too, so that
  // callers can tell an empty source from an unusable one.
  if (width_ == 0 || height_ == 0) {
    *status = kCanvasSourceZeroSize;
    return nullptr;
  }
  if (!IsPaintable()) {
    *status = kCanvasSourceInvalid;
    return nullptr;
  }
  // A placeholder wins over anything a context could supply.
  if (placeholder_frame_ != nullptr) {
    *status = kCanvasSourceNormal;
    return placeholder_frame_;
  }
  base::RefPtr<gfx2d::Image> image;
  if (context_ == nullptr) {
    image = TransparentImage({width_, height_});
  } else if (context_->kind() == kCanvasContextKindBitmap) {
    // May stay null, which ends as kCanvasSourceInvalid, whereas a 2D context without an image
    // falls back to a transparent one.
    image = context_->ImageOfContent(hint, reason);
  } else if (Is3dContext()) {
    context_->PaintResultsIntoBuffer(kCanvasBackBuffer);
    image = buffer_ != nullptr ? buffer_->Snapshot(hint, reason)
                               : TransparentImage({width_, height_});
  } else {
    image = context_->ImageOfContent(hint, reason);
    if (image == nullptr) image = TransparentImage({width_, height_});
  }
  *status = image != nullptr ? kCanvasSourceNormal : kCanvasSourceInvalid;
  return image;
}

gfx2d::ISize CanvasElement::SourceSize() {
  // The image of such a context may differ in size from the width and height attributes, so its
  // own size counts.
  if (context_ != nullptr && context_->kind() == kCanvasContextKindBitmap) {
    base::RefPtr<gfx2d::Image> image = context_->ImageOfContent(2, kSnapshotForBitmapSize);
    return image != nullptr ? gfx2d::ISize{image->width(), image->height()} : gfx2d::ISize{};
  }
  if (placeholder_frame_ != nullptr) {
    return {placeholder_frame_->width(), placeholder_frame_->height()};
  }
  return {width_, height_};
}

void CanvasElement::AddCaptureListener(CanvasCaptureListener* listener) {
  // A listener that is already in the list is not added again, so it hears of each frame once.
  if (std::find(capture_listeners_.begin(), capture_listeners_.end(), listener) ==
      capture_listeners_.end()) {
    capture_listeners_.push_back(listener);
  }
}

void CanvasElement::NotifyCaptureListeners() {
  if (capture_listeners_.empty()) return;
  // A canvas that is no longer origin-clean forgets its listeners for good.
  if (!IsOriginClean()) {
    capture_listeners_.clear();
    capture_listeners_.shrink_to_fit();
    return;
  }
  // Asked first because SourceImage may copy the whole canvas, which is wasted when nobody wants
  // the frame.
  const bool wanted = std::any_of(
      capture_listeners_.begin(), capture_listeners_.end(),
      [](CanvasCaptureListener* listener) { return listener->Active() && listener->WantsNewFrame(); });
  if (!wanted) return;
  int32_t status = kCanvasSourceInvalid;
  base::RefPtr<gfx2d::Image> image = SourceImage(&status, 2, kSnapshotForCaptureListeners);
  if (status != kCanvasSourceNormal || image == nullptr) return;
  // The same image is shared by all listeners, and each is asked again since one willing listener
  // was enough to get here. OnNewFrame must not add listeners to this canvas: growing the vector
  // would invalidate the running loop.
  for (CanvasCaptureListener* listener : capture_listeners_) {
    if (listener->Active() && listener->WantsNewFrame()) listener->OnNewFrame(image);
  }
}

// Painting and frames.

void CanvasElement::NoteDrawnRect(const gfx2d::Rect& rect) {
  // Written as a negated comparison so that NaN sides are turned away along with zero and negative
  // ones.
  if (!(rect.width() > 0) || !(rect.height() > 0)) return;
  // From here on the bitmap, the copied image and the painted image are all out of date. Each has
  // its own mark, and missing one would let an old picture be shown or a needed clear be skipped.
  buffer_is_clear_ = false;
  ClearCopiedImage();
  if (GetLayoutNode() != nullptr) InvalidatePaint();
  painted_image_valid_ = false;
  if (dirty_rect_.IsEmpty()) {
    dirty_rect_ = rect;
  } else {
    dirty_rect_.Join(rect);
  }
  if (Is2dContext() && buffer_ != nullptr) buffer_->DidDraw(rect);
}

void CanvasElement::NoteDrawnAll() {
  NoteDrawnRect(gfx2d::Rect::MakeWH(static_cast<float>(width_), static_cast<float>(height_)));
}

// Closes a frame: settles the dirty area, tells the listeners, asks for a repaint and then
// considers leaving GPU mode. The order matters, because the repaint test still needs the dirty
// rectangle that is emptied after it.
void CanvasElement::FinishFrame() {
  if (Is2dContext()) {
    gfx2d::Rect dirty = dirty_rect_;
    // Drawing may reach past the edges: on a 300 x 150 canvas, a rectangle from (-10, -10) to (20,
    // 20) becomes (0, 0) to (20, 20). If nothing is left, the frame ends here for a 2D canvas,
    // with no notice and no count.
    if (!dirty.Intersect(gfx2d::Rect::MakeWH(static_cast<float>(width_),
                                             static_cast<float>(height_)))) {
      dirty = gfx2d::Rect();
    }
    dirty_rect_ = dirty;
    if (!(dirty.width() > 0) || !(dirty.height() > 0)) return;
    if (buffer_ != nullptr) buffer_->InvalidateRect(dirty.RoundOut());
  }
  NotifyCaptureListeners();
  listeners_notified_this_frame_ = true;
  if (GetLayoutNode() != nullptr && !dirty_rect_.IsEmpty()) InvalidatePaint();
  ++frames_since_mode_switch_;
  dirty_rect_ = gfx2d::Rect();
  const CanvasRenderingSettings& settings = GetCanvasRenderingSettings();
  // Leaves GPU mode once at least three frames were finished since the last switch and the context
  // says that acceleration does not suit its content. The pending flag keeps a second task from
  // being posted.
  if (settings.mode_switching && !settings.fixed_rendering_mode && Is2dContext() &&
      buffer_ != nullptr && buffer_->surface()->IsAccelerated() &&
      frames_since_mode_switch_ >= kModeSwitchFrames && !mode_switch_pending_ &&
      !context_->AccelerationSuitsContent()) {
    if (base::HasCurrentTaskRunner()) {
      // The weak link turns the task into a no-op if the buffer is destroyed before it runs, for
      // example by a resize.
      base::GetCurrentTaskRunner()->PostTask(
          KILN_FROM_HERE, base::BindOnce(&CanvasDrawingBuffer::SwitchToUnacceleratedRendering,
                                         buffer_->GetWeakLink()));
    }
    frames_since_mode_switch_ = 0;
    mode_switch_pending_ = true;
  }
  // The posted switch runs later, so the flag is usually cleared by a following frame that finds
  // the surface unaccelerated.
  if (mode_switch_pending_) {
    CanvasDrawingBuffer* buffer = DrawingBuffer();
    if (buffer != nullptr && !buffer->surface()->IsAccelerated()) mode_switch_pending_ = false;
  }
}

bool CanvasElement::PaintsIntoBuffer() const {
  if (placeholder_frame_ != nullptr) return false;
  return true;
}

void CanvasElement::Paint(gfx2d::Canvas* canvas, const gfx2d::IRect& rect) {
  if (context_ == nullptr && placeholder_frame_ == nullptr) return;
  const int32_t filter_quality = 1;
  if (Is3dContext()) {
    context_->SetFilterQuality(filter_quality);
  } else if (buffer_ != nullptr) {
    buffer_->surface()->SetFilterQuality(filter_quality);
  }
  if (!PaintsIntoBuffer()) return;
  const gfx2d::Rect dest = gfx2d::Rect::Make(rect);
  if (placeholder_frame_ != nullptr) {
    gfx2d::Paint paint;
    paint.SetBlendMode(gfx2d::BlendMode::kSrcOver);
    canvas->DrawImageRect(placeholder_frame_.get(), dest, &paint);
    return;
  }
  // context_ is not null here, as the returns above took the cases without one. A context that
  // paints itself ends the work at this point.
  if (context_->PaintInto(canvas, rect)) return;
  context_->PaintResultsIntoBuffer(kCanvasFrontBuffer);
  if (buffer_ != nullptr) {
    // An opaque canvas replaces what lies beneath it, while one with alpha is blended over it.
    buffer_->DrawInto(canvas, dest,
                      context_->alpha() ? gfx2d::BlendMode::kSrcOver : gfx2d::BlendMode::kSrc);
  } else if (!context_->alpha()) {
    // An opaque canvas without a buffer still shows its starting colour, black.
    gfx2d::Paint paint;
    paint.SetColor(0xff000000);
    paint.SetBlendMode(gfx2d::BlendMode::kSrcOver);
    canvas->DrawRect(dest, paint);
  }
  if (Is3dContext()) context_->MarkLayerComposited();
}

const gfx2d::Image* CanvasElement::PaintedImage() {
  if (painted_image_valid_) return painted_image_.get();
  // Set before the attempt, so a null outcome is kept too and not tried again until a drawing, a
  // reset or a new placeholder clears the flag. The returned pointer belongs to painted_image_ and
  // may go stale at the next repaint.
  painted_image_valid_ = true;
  painted_image_ = nullptr;
  if ((context_ == nullptr && placeholder_frame_ == nullptr) ||
      !CanCreateBufferOfSize({width_, height_})) {
    return nullptr;
  }
  base::RefPtr<gfx2d::RasterSurface> surface =
      gfx2d::RasterSurface::Make(gfx2d::ImageInfo::MakeN32Premul(width_, height_));
  if (surface == nullptr) return nullptr;
  Paint(surface->canvas(), gfx2d::IRect::MakeWH(width_, height_));
  painted_image_ = gfx2d::Image::MakeFromBitmap(surface->bitmap());
  return painted_image_.get();
}

// Walks the subtree in document order without recursion: down to the first child, else on to the
// next sibling, else up until an ancestor has one. Reaching the starting element ends the walk, so
// its own siblings are not searched. With a "b" holding an "i", followed by an "img", it visits b
// and i, climbs back to b and finds the img.
Element* FindFirstImageDescendant(const Element& element) {
  for (Node* node = element.firstChild(); node != nullptr;) {
    if (node->IsElementNode() && IsTag(*static_cast<Element*>(node), "img")) {
      return static_cast<Element*>(node);
    }
    if (node->firstChild() != nullptr) {
      node = node->firstChild();
      continue;
    }
    while (node != nullptr && node != &element && node->nextSibling() == nullptr) {
      node = node->parentNode();
    }
    node = (node == nullptr || node == &element) ? nullptr : node->nextSibling();
  }
  return nullptr;
}

namespace {

// createImageBitmap with a canvas element or pixel data.
bool CanvasImageBitmapSource(v8::Isolate* isolate, v8::Local<v8::Value> source,
                             ScriptContextState* state, const OptionalCropRect& crop,
                             const ImageBitmapOptions& options, BindingErrorState* errors,
                             PromiseHandle* promise) {
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  ImageBitmapSource* bitmap_source = nullptr;
  if (data->HasInstance(&CanvasElement::kWrapperTypeRecord, source)) {
    // Casts to the common wrapper base first and then down to the class, so the compiler can
    // adjust the pointer when it becomes an ImageBitmapSource.
    bitmap_source = static_cast<CanvasElement*>(
        static_cast<WrappableObject*>(NativeOfWrapper(source.As<v8::Object>())));
  } else if (data->HasInstance(&ImageData::kWrapperTypeRecord, source)) {
    bitmap_source = static_cast<ImageData*>(
        static_cast<WrappableObject*>(NativeOfWrapper(source.As<v8::Object>())));
  }
  // False means that the value is neither a canvas nor ImageData. True means it was handled here,
  // even if the call left an exception in errors.
  if (bitmap_source == nullptr) return false;
  *promise = bitmap_source->CreateImageBitmap(state, crop, options, errors);
  return true;
}

}  // namespace

void InstallCanvasElementClass() {
  // Sets up the createImageBitmap hook, the markup factory and the basic 2D context. Markup can
  // create canvas elements through this factory once the registration below has run.
  SetOtherImageBitmapSource(&CanvasImageBitmapSource);
  runtime_base::RegisterHtmlElementFactory(runtime_base::InternMarkupName("canvas"),
                                           &MakeCanvasElement);
  InstallCanvasBasic2dContext();
}

}  // namespace engine
