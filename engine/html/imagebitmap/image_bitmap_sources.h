// What an image bitmap reads of the canvas element, the offscreen canvas and the video element.
// Those elements implement these; until they exist, tests stand recording sources behind them.

#ifndef ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_SOURCES_H_
#define ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_SOURCES_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/canvas.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"
#include "gfx2d/paint.h"

namespace runtime_base {
class SecurityOrigin;
}

namespace engine {

// Why a canvas's pixels are copied.
inline constexpr int32_t kSnapshotForImageBitmap = 17;

class CanvasElementBitmapSource {
 public:
  // The canvas's current image, or null; then a copy of its back buffer, unaccelerated.
  virtual base::RefPtr<gfx2d::Image> CurrentImage() = 0;
  virtual base::RefPtr<gfx2d::Image> CopyBackBuffer(bool accelerated, int32_t reason) = 0;
  virtual bool OriginClean() const = 0;

 protected:
  ~CanvasElementBitmapSource() = default;
};

class OffscreenCanvasBitmapSource {
 public:
  // Status 0 with the image, or another status without one.
  virtual base::RefPtr<gfx2d::Image> GetSourceImageForCanvas(int32_t* status,
                                                             int32_t acceleration_hint,
                                                             int32_t reason, float width,
                                                             float height) = 0;
  virtual gfx2d::ISize Size() const = 0;
  virtual bool OriginClean() const = 0;
  virtual bool ReadingDisabled() const = 0;

 protected:
  ~OffscreenCanvasBitmapSource() = default;
};

class VideoElementBitmapSource {
 public:
  // The media player's natural size; false without a player.
  virtual bool NaturalSize(gfx2d::ISize* size) const = 0;
  // Paints the current frame into `rect` of `canvas` with `paint` (none when null).
  virtual void PaintCurrentFrame(gfx2d::Canvas* canvas, const gfx2d::Rect& rect,
                                 const gfx2d::Paint* paint) = 0;
  virtual bool IsMediaDataSameOrigin(const runtime_base::SecurityOrigin& origin) const = 0;

 protected:
  ~VideoElementBitmapSource() = default;
};

}  // namespace engine

#endif  // ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_SOURCES_H_
