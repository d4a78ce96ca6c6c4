/*
 * Chooses a context's colour settings at construction, batches its drawing into one frame finish
 * per task, and remembers which image sources taint. Construct must run first, since it sets the
 * hosts and settings the rest reads. DidDraw and DidDrawRect tell the canvas what changed and join
 * the thread's task observers; the end of the task leads to OnTaskProcessed, which leaves that
 * list and finishes the frame. The scheduled flag mirrors membership of the list, so every path
 * that joins or leaves it updates both. Dispose cuts the ties to hosts and list, and may run more
 * than once.
 */
#include "engine/html/canvas/canvas_context_base.h"

#include <stdlib.h>
#include <string.h>

#include "engine/heap/gc_collection.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

constexpr char kLegacyName[] = "legacy-srgb";
constexpr char kSrgbName[] = "srgb";
constexpr char kRec2020Name[] = "rec2020";
constexpr char kP3Name[] = "p3";
constexpr char kUint8Name[] = "uint8";
constexpr char kUint10Name[] = "uint10";
constexpr char kUint12Name[] = "uint12";
constexpr char kFloat16Name[] = "float16";

RefString Utf8Text(const char* text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text, strlen(text));
  return out;
}

// A null string matches no name, and the comparison is exact: "2D" is not "2d".
bool Is(const RefString& text, const char* name) {
  return !text.IsNull() && text.EqualsCString(name);
}

// Compares the first five characters with ASCII capitals lowered, so "DATA:,x" counts too: 'D' is
// 68, and 68 + 32 gives 100, 'd'.
bool IsDataUrl(const std::string& url) {
  if (url.size() < 5) return false;
  for (size_t i = 0; i < 5; ++i) {
    const char c = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] + 32) : url[i];
    if (c != "data:"[i]) return false;
  }
  return true;
}

}  // namespace

CanvasRuntimeSwitches& CanvasSwitches() {
  static CanvasRuntimeSwitches switches;
  return switches;
}

CanvasContextType CanvasContextTypeFromName(const RefString& name) {
  if (Is(name, "2d")) return kCanvasContext2d;
  if (Is(name, "webgl")) return kCanvasContextWebgl;
  if (Is(name, "webgl2")) return kCanvasContextWebgl2;
  if (Is(name, "bitmaprenderer")) return kCanvasContextBitmapRenderer;
  // With the switch off this name drops through to unknown, just like a misspelt one.
  if (Is(name, "webgpu") && CanvasSwitches().gpu_context) return kCanvasContextGpu;
  return kCanvasContextUnknown;
}

CanvasContextBase::~CanvasContextBase() {
  // The observer list holds a plain pointer to this object, which would dangle if it stayed. After
  // Dispose the flag is already false, so nothing is removed twice.
  if (frame_finish_scheduled_) base::RemoveTaskTimeObserver(this);
}

void CanvasContextBase::Construct(CanvasContextHost* canvas, OffscreenCanvasContextHost* offscreen,
                                  const CanvasCreationAttributes& attributes) {
  canvas_ = canvas;
  offscreen_ = offscreen;
  attributes_ = attributes;
  clean_urls_.clear();
  tainting_urls_.clear();
  color_space_ = kCanvasColorSpaceLegacy;
  pixel_format_ = kCanvasPixelFormatDefault;
  linear_pixel_math_ = false;
  RegisterDisposer();
  const CanvasRuntimeSwitches& switches = CanvasSwitches();
  // Both switches are needed; with either one off, the requested names are ignored and the legacy
  // space with the default format stays.
  if (switches.color_management && switches.extended_color) {
    color_space_ = kCanvasColorSpaceSrgb;
    if (Is(attributes.color_space, kRec2020Name)) {
      color_space_ = kCanvasColorSpaceRec2020;
    } else if (Is(attributes.color_space, kP3Name)) {
      color_space_ = kCanvasColorSpaceP3;
    }
    // Only "float16" lets the space chosen above stand. A request for "p3" with "uint8" is P3 at
    // this point and leaves the block as sRGB; "uint10" and "uint12" end in the default format
    // too.
    if (Is(attributes.pixel_format, kFloat16Name)) {
      pixel_format_ = kCanvasPixelFormatFloat16;
      linear_pixel_math_ = true;
    } else {
      // A wide space without the wide format falls back to sRGB.
      color_space_ = kCanvasColorSpaceSrgb;
      pixel_format_ = kCanvasPixelFormatDefault;
    }
  }
  // Written back last, because the names are made from the settings just chosen. The stored
  // attributes thus report what the context uses, not what was asked for.
  attributes_.color_space = ColorSpaceName();
  attributes_.pixel_format = PixelFormatName();
  attributes_.has_linear_pixel_math = true;
  attributes_.linear_pixel_math = linear_pixel_math_;
}

void CanvasContextBase::RegisterDisposer() { RegisterPreFinalizer(this); }

// Runs as the pre-finalizer and may also be called earlier. Each tie is cleared once it is cut, so
// a second call does nothing.
void CanvasContextBase::Dispose() {
  if (frame_finish_scheduled_) {
    base::RemoveTaskTimeObserver(this);
    frame_finish_scheduled_ = false;
  }
  if (canvas_ != nullptr) {
    canvas_->DetachContext(this);
    canvas_ = nullptr;
  }
  if (offscreen_ != nullptr) {
    offscreen_->DetachContext(this);
    offscreen_ = nullptr;
  }
}

RefString CanvasContextBase::ColorSpaceName() const {
  switch (color_space_) {
    case kCanvasColorSpaceLegacy:
      return Utf8Text(kLegacyName);
    case kCanvasColorSpaceSrgb:
      return Utf8Text(kSrgbName);
    case kCanvasColorSpaceRec2020:
      return Utf8Text(kRec2020Name);
    case kCanvasColorSpaceP3:
      return Utf8Text(kP3Name);
  }
  abort();  // the setting holds one of the four values
}

RefString CanvasContextBase::PixelFormatName() const {
  switch (pixel_format_) {
    case kCanvasPixelFormatDefault:
      return Utf8Text(kUint8Name);
    case kCanvasPixelFormatUint10:
      return Utf8Text(kUint10Name);
    case kCanvasPixelFormatUint12:
      return Utf8Text(kUint12Name);
    case kCanvasPixelFormatFloat16:
      return Utf8Text(kFloat16Name);
  }
  abort();
}

gfx2d::ColorSpaceDescriptor CanvasContextBase::GraphicsColorSpace() const {
  // Checked before the general sRGB case below, which would otherwise answer the non-linear space
  // for float16 as well.
  if (color_space_ == kCanvasColorSpaceSrgb && pixel_format_ == kCanvasPixelFormatFloat16) {
    return gfx2d::ColorSpaceDescriptor::MakeLinearSrgb();
  }
  if (color_space_ == kCanvasColorSpaceLegacy || color_space_ == kCanvasColorSpaceSrgb) {
    return gfx2d::ColorSpaceDescriptor::MakeSrgb();
  }
  // The graphics layer describes no wide-gamut primaries: those spaces are the invalid one.
  return gfx2d::ColorSpaceDescriptor();
}

ColorDecodingBehavior CanvasContextBase::DecodeColorBehavior() const {
  // Reads the switch at the time of the call, while the space and format were fixed in Construct.
  if (!CanvasSwitches().extended_color) return DefaultColorDecoding();
  ColorDecodingBehavior behavior;
  behavior.tag = 2;
  behavior.color_space = GraphicsColorSpace();
  return behavior;
}

void CanvasContextBase::DidDrawRect(const gfx2d::IRect& rect) {
  // Only a canvas element host hears of the rectangle; with an offscreen host alone, drawing just
  // schedules the finish.
  if (canvas_ != nullptr) {
    canvas_->DidDraw(gfx2d::Rect::MakeLTRB(static_cast<float>(rect.left),
                                           static_cast<float>(rect.top),
                                           static_cast<float>(rect.right),
                                           static_cast<float>(rect.bottom)));
  }
  ScheduleFrameFinish();
}

void CanvasContextBase::DidDraw() {
  if (canvas_ != nullptr) {
    canvas_->DidDraw(gfx2d::Rect::MakeWH(static_cast<float>(canvas_->width()),
                                         static_cast<float>(canvas_->height())));
  }
  ScheduleFrameFinish();
}

void CanvasContextBase::ScheduleFrameFinish() {
  // Keeps the context in the observer list at most once, however many drawings a task makes.
  if (frame_finish_scheduled_) return;
  frame_finish_scheduled_ = true;
  base::AddTaskTimeObserver(this);
}

void CanvasContextBase::OnTaskProcessed() {
  // Leaving the list and clearing the flag come first, so a drawing made by the calls below can
  // schedule a finish of its own.
  base::RemoveTaskTimeObserver(this);
  frame_finish_scheduled_ = false;
  if (canvas_ != nullptr) {
    if (canvas_->HasDrawingSurface()) canvas_->FinalizeSurfaceFrame();
    if (!canvas_->TakeSuppressFrameNotification()) canvas_->NotifyFrameListeners();
  }
  if (offscreen_ != nullptr && offscreen_->HasPendingFrame()) offscreen_->DispatchPendingFrame();
  FinalizeFrame();
}

bool CanvasContextBase::WouldTaintOrigin(const ImageElementSource& source,
                                         const runtime_base::SecurityOrigin& origin) {
  const std::string url = source.SourceUrl();
  // An empty URL or "about:blank" does not identify an image, so such answers are neither looked
  // up nor stored.
  const bool counts = !url.empty() && url != "about:blank";
  std::string key;
  if (counts) {
    // Answered before the source is asked and without using the cache.
    if (IsDataUrl(url)) return false;
    // The response's answer mode is part of the key: a readable answer for one load of a URL
    // says nothing of an opaque load of the same URL.
    key = url + '\n' + std::to_string(static_cast<int32_t>(source.ResponseCorsMode()));
    // A key is in at most one of the sets, because it is inserted only after both lookups have
    // missed.
    if (clean_urls_.count(key) != 0) return false;
    if (tainting_urls_.count(key) != 0) return true;
  }
  const bool taints = source.WouldTaintOrigin(origin);
  if (counts) (taints ? tainting_urls_ : clean_urls_).insert(std::move(key));
  return taints;
}

void CanvasContextBase::Trace(GcTracer* tracer) const {
  TraceGcElement(tracer, canvas_);
  TraceGcElement(tracer, offscreen_);
}

}  // namespace engine
