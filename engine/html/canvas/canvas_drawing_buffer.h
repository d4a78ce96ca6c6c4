// The drawing buffer of a canvas element and the surfaces it draws into.
//
//   auto surface = SoftwareSurfaceFactory().CreateSurface({w, h}, kCanvasNotOpaque, 5);
//   auto buffer = std::make_unique<CanvasDrawingBuffer>(std::move(surface));
//   buffer->canvas()->DrawRect(...);
//   base::RefPtr<gfx2d::Image> image = buffer->Snapshot(2, reason);
//
// There is no GPU in this runtime: the GPU bridge surface is a mode the surface keeps (it answers
// accelerated and is counted as a GPU buffer) while its pixels stay in memory, so switching to
// unaccelerated rendering keeps what was drawn. A recording surface records nothing of its own
// either: it draws through the software surface its factory made. Surfaces are owned by their
// buffer; the buffer by its element. Main thread.

#ifndef ENGINE_HTML_CANVAS_CANVAS_DRAWING_BUFFER_H_
#define ENGINE_HTML_CANVAS_CANVAS_DRAWING_BUFFER_H_

#include <stdint.h>

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "gfx2d/blend_mode.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"
#include "gfx2d/raster_surface.h"

namespace gfx2d {
class Canvas;
}

namespace engine {

inline constexpr int32_t kCanvasNotOpaque = 0;
inline constexpr int32_t kCanvasOpaque = 1;

enum class CanvasSurfaceKind { kSoftware, kRecording, kGpuBridge, k3d };

class CanvasBufferSurface {
 public:
  CanvasBufferSurface(gfx2d::ISize size, int32_t opacity, CanvasSurfaceKind kind);
  virtual ~CanvasBufferSurface();

  bool IsValid() const { return surface_ != nullptr; }
  bool IsAccelerated() const { return kind_ == CanvasSurfaceKind::kGpuBridge && accelerated_; }
  bool IsRecording() const { return kind_ == CanvasSurfaceKind::kRecording; }
  // 0 none, 1 low.
  void SetFilterQuality(int32_t quality) { filter_quality_ = quality; }
  int32_t filter_quality() const { return filter_quality_; }
  CanvasSurfaceKind kind() const { return kind_; }
  int32_t opacity() const { return opacity_; }
  gfx2d::ISize size() const { return size_; }
  // The canvas that draws into the pixels; null for an invalid surface.
  gfx2d::Canvas* canvas() { return surface_ != nullptr ? surface_->canvas() : nullptr; }
  // A copy of the pixels as an image; null for an invalid surface.
  base::RefPtr<gfx2d::Image> Snapshot() const;
  // The GPU mode ends; the pixels stay.
  void LeaveAcceleratedMode() { accelerated_ = false; }

 private:
  gfx2d::ISize size_;
  int32_t opacity_;
  CanvasSurfaceKind kind_;
  bool accelerated_ = true;
  int32_t filter_quality_ = 1;
  base::RefPtr<gfx2d::RasterSurface> surface_;
};

// The surface of an accelerated canvas. It keeps the GPU mode (its pixels stay in memory here)
// and is counted while it lives: how many there are and how many bytes they hold, which the GPU
// limits of new buffers read.
class GpuBridgeSurface final : public CanvasBufferSurface {
 public:
  GpuBridgeSurface(gfx2d::ISize size, int32_t opacity, int32_t multisample_count,
                   bool colour_managed);
  ~GpuBridgeSurface() override;
  int32_t multisample_count() const { return multisample_count_; }
  bool colour_managed() const { return colour_managed_; }

  static int32_t LiveCount();
  static int64_t LiveBytes();

 private:
  int32_t multisample_count_;
  bool colour_managed_;
  int64_t bytes_ = 0;
};

class SoftwareSurfaceFactory {
 public:
  virtual ~SoftwareSurfaceFactory() = default;
  // `format` 5 (8-bit) or 8 (half float, drawn as 8-bit here).
  virtual std::unique_ptr<CanvasBufferSurface> CreateSurface(gfx2d::ISize size, int32_t opacity,
                                                             int32_t format);
};

// What a drawing buffer tells its canvas element.
class CanvasDrawingBufferClient {
 public:
  virtual void OnBufferSurfaceLost() = 0;
  virtual void RestoreCanvasMatrixClipStack() = 0;
  virtual void DidDrawAllOfBuffer() = 0;
  virtual void RequestLayerUpdate() = 0;

 protected:
  ~CanvasDrawingBufferClient() = default;
};

class CanvasDrawingBuffer {
 public:
  // 2: drawn since the last snapshot.
  static constexpr int32_t kDrawnSinceSnapshot = 2;
  static constexpr int32_t kSnapshotTaken = 1;

  explicit CanvasDrawingBuffer(std::unique_ptr<CanvasBufferSurface> surface);
  ~CanvasDrawingBuffer();

  CanvasBufferSurface* surface() const { return surface_.get(); }
  void set_client(CanvasDrawingBufferClient* client) { client_ = client; }
  CanvasDrawingBufferClient* client() const { return client_; }
  int32_t snapshot_state() const { return snapshot_state_; }
  gfx2d::Canvas* canvas() { return surface_->canvas(); }

  base::RefPtr<gfx2d::Image> Snapshot(int32_t acceleration_hint, int32_t reason);
  // Draws the pixels into `canvas` over `dest` with `mode`.
  void DrawInto(gfx2d::Canvas* canvas, const gfx2d::Rect& dest, gfx2d::BlendMode mode);
  // Something was drawn into `rect` of the buffer.
  void DidDraw(const gfx2d::Rect& rect);
  void InvalidateRect(const gfx2d::IRect& rect) { last_invalidated_ = rect; }
  gfx2d::IRect last_invalidated() const { return last_invalidated_; }
  // Continues on an unaccelerated surface with the same pixels.
  void SwitchToUnacceleratedRendering();
  // Replaces the surface, keeping what the old one shows.
  void ReplaceSurface(std::unique_ptr<CanvasBufferSurface> surface);
  base::WeakLink<CanvasDrawingBuffer> GetWeakLink() { return weak_links_.GetWeakLink(); }

 private:
  std::unique_ptr<CanvasBufferSurface> surface_;
  CanvasDrawingBufferClient* client_ = nullptr;
  int32_t snapshot_state_ = 0;
  gfx2d::IRect last_invalidated_;
  base::WeakLinkIssuerFor<CanvasDrawingBuffer> weak_links_{this};
};

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_CANVAS_DRAWING_BUFFER_H_
