/*
 * Keeps a canvas's pixels in an in-memory raster surface and hands out copies of them as images. A
 * buffer owns one surface: callers draw through the surface's canvas and report it with DidDraw,
 * and Snapshot flips the same state back, which tells whether anything was drawn in between.
 * ReplaceSurface carries the pixels over to a new surface. GPU bridge surfaces add themselves to
 * two shared totals while they live.
 */
#include "engine/html/canvas/canvas_drawing_buffer.h"

#include <utility>

#include "gfx2d/canvas.h"
#include "gfx2d/paint.h"

namespace engine {

CanvasBufferSurface::CanvasBufferSurface(gfx2d::ISize size, int32_t opacity,
                                         CanvasSurfaceKind kind)
    : size_(size), opacity_(opacity), kind_(kind) {
  // A size without area leaves surface_ null, which is what IsValid() tests; callers must ask,
  // since the constructor reports failure no other way.
  if (size.width <= 0 || size.height <= 0) return;
  surface_ = gfx2d::RasterSurface::Make(gfx2d::ImageInfo::MakeN32Premul(size.width, size.height));
  // An opaque canvas starts black, a transparent one transparent black.
  if (surface_ != nullptr && opacity == kCanvasOpaque) {
    surface_->canvas()->Clear(gfx2d::Color{0xff000000});
  }
}

CanvasBufferSurface::~CanvasBufferSurface() = default;

base::RefPtr<gfx2d::Image> CanvasBufferSurface::Snapshot() const {
  if (surface_ == nullptr) return nullptr;
  gfx2d::Bitmap copy;
  // The deep copy keeps later drawing from changing an image already handed out.
  if (!surface_->bitmap().DeepCopy(&copy)) return nullptr;
  return gfx2d::Image::MakeFromBitmap(copy);
}

namespace {
int32_t g_live_gpu_surfaces = 0;
int64_t g_live_gpu_bytes = 0;
}  // namespace

GpuBridgeSurface::GpuBridgeSurface(gfx2d::ISize size, int32_t opacity, int32_t multisample_count,
                                   bool colour_managed)
    : CanvasBufferSurface(size, opacity, CanvasSurfaceKind::kGpuBridge),
      multisample_count_(multisample_count),
      colour_managed_(colour_managed) {
  if (!IsValid()) return;
  // Four bytes a pixel, widened to 64 bits before multiplying: 300 x 150 counts 180,000.
  bytes_ = int64_t{4} * size.width * size.height;
  ++g_live_gpu_surfaces;
  g_live_gpu_bytes += bytes_;
}

GpuBridgeSurface::~GpuBridgeSurface() {
  // The same test as in the constructor, so an invalid surface is neither added nor taken off.
  if (!IsValid()) return;
  --g_live_gpu_surfaces;
  g_live_gpu_bytes -= bytes_;
}

int32_t GpuBridgeSurface::LiveCount() { return g_live_gpu_surfaces; }
int64_t GpuBridgeSurface::LiveBytes() { return g_live_gpu_bytes; }

std::unique_ptr<CanvasBufferSurface> SoftwareSurfaceFactory::CreateSurface(gfx2d::ISize size,
                                                                           int32_t opacity,
                                                                           int32_t) {
  return std::make_unique<CanvasBufferSurface>(size, opacity, CanvasSurfaceKind::kSoftware);
}

CanvasDrawingBuffer::CanvasDrawingBuffer(std::unique_ptr<CanvasBufferSurface> surface)
    : surface_(std::move(surface)) {}

CanvasDrawingBuffer::~CanvasDrawingBuffer() = default;

base::RefPtr<gfx2d::Image> CanvasDrawingBuffer::Snapshot(int32_t, int32_t) {
  snapshot_state_ = kSnapshotTaken;
  return surface_->Snapshot();
}

void CanvasDrawingBuffer::DrawInto(gfx2d::Canvas* canvas, const gfx2d::Rect& dest,
                                   gfx2d::BlendMode mode) {
  // Asks the surface directly, so painting the buffer leaves snapshot_state_ as it was.
  base::RefPtr<gfx2d::Image> image = surface_->Snapshot();
  if (image == nullptr || canvas == nullptr) return;
  gfx2d::Paint paint;
  paint.SetBlendMode(mode);
  paint.SetFilterQuality(surface_->filter_quality() == 0 ? gfx2d::FilterQuality::kNone
                                                         : gfx2d::FilterQuality::kLow);
  canvas->DrawImageRect(image.get(), dest, &paint);
}

void CanvasDrawingBuffer::DidDraw(const gfx2d::Rect& rect) {
  if (!rect.IsEmpty()) snapshot_state_ = kDrawnSinceSnapshot;
}

void CanvasDrawingBuffer::SwitchToUnacceleratedRendering() {
  if (surface_->IsAccelerated()) surface_->LeaveAcceleratedMode();
}

void CanvasDrawingBuffer::ReplaceSurface(std::unique_ptr<CanvasBufferSurface> surface) {
  // A null or invalid replacement is dropped and the old surface stays in use.
  if (surface == nullptr || !surface->IsValid()) return;
  if (base::RefPtr<gfx2d::Image> old = surface_->Snapshot()) {
    gfx2d::Paint paint;
    // kSrc copies alpha as well, so the new surface's starting colour does not blend with the old
    // pixels.
    paint.SetBlendMode(gfx2d::BlendMode::kSrc);
    surface->canvas()->DrawImage(old.get(), 0, 0, &paint);
  }
  surface_ = std::move(surface);
}

}  // namespace engine
