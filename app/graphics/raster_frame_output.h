// RasterFrameOutput: the base of the objects that receive software-composited frames. It keeps a
// native 32-bit premultiplied raster surface at the viewport's size and hands out its canvas for
// each paint; subclasses add their presentation (a device context, a bitmap).
//
//   app::RasterFrameOutput output;
//   output.Resize({800, 600});
//   if (gfx2d::Canvas* canvas = output.BeginPaint({0, 0, 800, 600})) { ... draw ... }
//
// One thread at a time. The surface is shared with whoever holds a reference to it.

#ifndef APP_GRAPHICS_RASTER_FRAME_OUTPUT_H_
#define APP_GRAPHICS_RASTER_FRAME_OUTPUT_H_

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/geometry.h"
#include "gfx2d/raster_surface.h"

namespace app {

class RasterFrameOutput {
 public:
  // Something a subclass keeps alive as long as its device (destroyed first).
  class Auxiliary {
   public:
    virtual ~Auxiliary() = default;
  };

  RasterFrameOutput() = default;
  RasterFrameOutput(const RasterFrameOutput&) = delete;
  RasterFrameOutput& operator=(const RasterFrameOutput&) = delete;
  virtual ~RasterFrameOutput();

  // A new surface for a new size (none when a side is not positive or the pixels cannot be
  // had); the same size keeps the surface.
  void Resize(gfx2d::ISize viewport_size);
  // Notes the damage and returns the surface's canvas, or null without a surface.
  gfx2d::Canvas* BeginPaint(const gfx2d::IntRect& damage);

  gfx2d::ISize viewport_size() const { return viewport_size_; }
  const gfx2d::IntRect& damage_rect() const { return damage_rect_; }
  const base::RefPtr<gfx2d::RasterSurface>& surface() const { return surface_; }

 protected:
  void set_auxiliary(std::unique_ptr<Auxiliary> auxiliary) { auxiliary_ = std::move(auxiliary); }

 private:
  gfx2d::ISize viewport_size_;
  gfx2d::IntRect damage_rect_;
  base::RefPtr<gfx2d::RasterSurface> surface_;
  std::unique_ptr<Auxiliary> auxiliary_;
};

}  // namespace app

#endif  // APP_GRAPHICS_RASTER_FRAME_OUTPUT_H_
