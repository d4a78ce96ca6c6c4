/*
 * Draws filled and cleared rectangles into a canvas's drawing buffer and has the canvas finish its
 * frame after the task that drew. FillRect and ClearRect both go through DrawRect, which clips,
 * paints, notes the dirty area and registers the context as a task observer. DidProcessTask then
 * ends that registration and finishes the frame. frame_finish_scheduled_ is true exactly while the
 * observer is registered.
 */
#include "engine/html/canvas/canvas_basic_2d_context.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>

#include "engine/css/parser/simple_color_value.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/canvas/canvas_element.h"
#include "gfx2d/canvas.h"
#include "gfx2d/paint.h"

namespace engine {
namespace {

class Basic2dFactory final : public CanvasContextFactory {
 public:
  CanvasContext* Create(CanvasElement* host, const CanvasContextCreationAttributes& attributes,
                        Document*) override {
    auto* context = MakeGarbageCollected<CanvasBasic2dContext>(host);
    context->set_alpha(attributes.alpha);
    return context;
  }
  CanvasContextKind kind() const override { return kCanvasContextKind2d; }
};

}  // namespace

CanvasBasic2dContext::CanvasBasic2dContext(CanvasElement* host) : CanvasContext(host) {
  RegisterPreFinalizer(this);
}

CanvasBasic2dContext::~CanvasBasic2dContext() { PreFinalize(); }

// Shared by the collector, the destructor and DidProcessTask; the flag makes repeated calls
// harmless, so the observer is removed once per registration.
void CanvasBasic2dContext::PreFinalize() {
  if (!frame_finish_scheduled_) return;
  frame_finish_scheduled_ = false;
  base::RemoveTaskTimeObserver(this);
}

void CanvasBasic2dContext::DidProcessTask(double, double) {
  // Unregistering comes first, so a draw made during FinishFrame would register anew instead of
  // having its flag cleared afterwards.
  PreFinalize();
  if (CanvasElement* canvas = host()) canvas->FinishFrame();
}

bool CanvasBasic2dContext::IsPaintable() const {
  CanvasElement* canvas = host();
  // Asks only for an existing buffer, so the query does not create one as ImageOfContent may.
  return canvas != nullptr && canvas->ExistingDrawingBuffer() != nullptr;
}

base::RefPtr<gfx2d::Image> CanvasBasic2dContext::ImageOfContent(int32_t acceleration_hint,
                                                                int32_t reason) {
  CanvasElement* canvas = host();
  CanvasDrawingBuffer* buffer = canvas != nullptr ? canvas->DrawingBuffer() : nullptr;
  return buffer != nullptr ? buffer->Snapshot(acceleration_hint, reason) : nullptr;
}

void CanvasBasic2dContext::ClearRect(double x, double y, double width, double height) {
  DrawRect(x, y, width, height, 0, /*clear=*/true);
}

void CanvasBasic2dContext::FillRect(double x, double y, double width, double height) {
  DrawRect(x, y, width, height, fill_color_, /*clear=*/false);
}

// On a canvas 300 wide, x = 10 with width -20 becomes x = -10 with width 20, and is then clipped
// to 0..10.
void CanvasBasic2dContext::DrawRect(double x, double y, double width, double height,
                                    uint32_t color, bool clear) {
  CanvasElement* canvas = host();
  if (canvas == nullptr) return;
  if (!isfinite(x) || !isfinite(y) || !isfinite(width) || !isfinite(height)) return;
  if (width == 0 || height == 0) return;
  // A negative size extends the other way.
  if (width < 0) {
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
  // Only the part inside the bitmap is drawn (and noted), so far-away or huge rectangles reach
  // neither the rasteriser nor the dirty area as infinities.
  const double right = std::min<double>(x + width, canvas->width());
  const double bottom = std::min<double>(y + height, canvas->height());
  x = std::max(x, 0.0);
  y = std::max(y, 0.0);
  // A rectangle wholly outside ends here: x = 400 on a canvas 300 wide gives right = 300. This
  // precedes DrawingBuffer(), so no buffer is made for it.
  if (!(right > x) || !(bottom > y)) return;
  CanvasDrawingBuffer* buffer = canvas->DrawingBuffer();
  if (buffer == nullptr || buffer->canvas() == nullptr) return;
  const gfx2d::Rect rect = gfx2d::Rect::MakeLTRB(static_cast<float>(x), static_cast<float>(y),
                                                 static_cast<float>(right),
                                                 static_cast<float>(bottom));
  gfx2d::Paint paint;
  // An opaque canvas clears to black.
  paint.SetColor(clear ? (alpha() ? 0u : 0xff000000u) : color);
  // Clearing must replace the pixels; blending a transparent colour over them would change
  // nothing.
  paint.SetBlendMode(clear ? gfx2d::BlendMode::kSrc : gfx2d::BlendMode::kSrcOver);
  buffer->canvas()->DrawRect(rect, paint);
  canvas->NoteDrawnRect(rect);
  // Several draws in one task share a single registration.
  if (!frame_finish_scheduled_) {
    frame_finish_scheduled_ = true;
    base::AddTaskTimeObserver(this);
  }
}

void CanvasBasic2dContext::SetFillStyle(const RefString& text) {
  const std::string bytes = RefStringToUtf8(text);
  // Left unset until the parser succeeds, and read only then.
  uint32_t color;
  if (!bytes.empty() &&
      ParseSimpleColor(&color, bytes.data(), static_cast<uint32_t>(bytes.size()), false)) {
    fill_color_ = color;
  }
}

// The colour is packed as alpha, red, green, blue from the top byte: 0xff3366cc gives "#3366cc",
// and 0x80ff0000 gives "rgba(255, 0, 0, 0.501961)".
RefString CanvasBasic2dContext::FillStyle() const {
  char text[48];
  const uint32_t a = fill_color_ >> 24;
  if (a == 255) {
    snprintf(text, sizeof(text), "#%06x", fill_color_ & 0xffffff);
  } else {
    snprintf(text, sizeof(text), "rgba(%u, %u, %u, %g)", (fill_color_ >> 16) & 255,
             (fill_color_ >> 8) & 255, fill_color_ & 255, a / 255.0);
  }
  RefString out;
  MakeRefString(&out, text);
  return out;
}

void InstallCanvasBasic2dContext() {
  CanvasContextFactoryRegistry::Instance().Register(std::make_unique<Basic2dFactory>());
}

}  // namespace engine
