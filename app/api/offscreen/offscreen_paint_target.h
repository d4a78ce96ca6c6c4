// OffscreenPaintTarget: the software output of an off-screen page view's compositor. Frames are
// drawn into a bitmap of the target's own instead of a window, and each finished frame goes to
// the paint callback as (damaged rectangle, bitmap) while the target is active.
//
//   app::OffscreenPaintTarget target(/*transparent=*/false, paint_callback);
//   target.ResizeSurface(800, 600);                     // white, the whole bitmap
//   gfx2d::Canvas* canvas = target.StartFrame({0, 0, 10, 10});   // damage cleared first
//   ... draw ...
//   target.FinishFrame();                               // delivered when active
//   target.SetActive(true);  target.DeliverRect({0, 0, 800, 600});
//
// The background is 0x00000000 for a transparent target, opaque white otherwise. A failed or
// empty allocation leaves no bitmap: StartFrame gives null and nothing is delivered until a later
// resize succeeds. Main thread only; the compositor owns the target. The callback must not
// resize or destroy the target.

#ifndef APP_API_OFFSCREEN_OFFSCREEN_PAINT_TARGET_H_
#define APP_API_OFFSCREEN_OFFSCREEN_PAINT_TARGET_H_

#include <stdint.h>

#include <memory>

#include "app/graphics/raster_frame_output.h"
#include "app/graphics/view_compositor.h"
#include "base/callback/callback.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/drawing_canvas.h"
#include "gfx2d/geometry.h"

namespace app {

// What a painted frame is handed to: the damaged rectangle and the whole frame's bitmap, which
// the callee may keep (it shares the pixels, which the next frame overwrites).
using PaintCallback = base::Callback<void(const gfx2d::IntRect& damage, const gfx2d::Bitmap&)>;

// `rect` cut to (0, 0, width, height); the empty rectangle when nothing is left.
gfx2d::IntRect ClipRectToSize(const gfx2d::IntRect& rect, int32_t width, int32_t height);

class OffscreenPaintTarget final : public RasterFrameOutput, public CompositorPaintTarget {
 public:
  OffscreenPaintTarget(bool transparent, PaintCallback paint_callback);
  ~OffscreenPaintTarget() override;

  // CompositorPaintTarget.
  void ResizeSurface(int32_t width, int32_t height) override;
  gfx2d::Canvas* StartFrame(const gfx2d::IntRect& damage) override;
  void FinishFrame() override;

  // Delivers `rect` of the current bitmap, clipped to it; nothing when the clip is empty.
  void DeliverRect(const gfx2d::IntRect& rect);

  bool active() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  uint32_t background_color() const { return transparent_ ? 0x00000000u : 0xFFFFFFFFu; }
  gfx2d::ISize size() const { return size_; }
  const gfx2d::IntRect& frame_damage() const { return damage_; }
  // Null without pixels.
  const gfx2d::Bitmap& bitmap() const { return bitmap_; }

 private:
  void Fill(const gfx2d::IntRect& rect);

  const bool transparent_;
  PaintCallback paint_callback_;
  gfx2d::ISize size_;
  gfx2d::IntRect damage_;
  bool active_ = false;
  gfx2d::Bitmap bitmap_;
  std::unique_ptr<gfx2d::DirectDrawingCanvas> canvas_;
};

}  // namespace app

#endif  // APP_API_OFFSCREEN_OFFSCREEN_PAINT_TARGET_H_
