/*
 * Replaces its raster surface whenever the viewport size changes and lends the canvas to each
 * paint.
 */
#include "app/graphics/raster_frame_output.h"

namespace app {

RasterFrameOutput::~RasterFrameOutput() {
  auxiliary_.reset();
  surface_ = nullptr;
}

void RasterFrameOutput::Resize(gfx2d::ISize viewport_size) {
  if (viewport_size == viewport_size_) return;
  // Recorded before the surface is made, so repeating a size that failed returns early.
  viewport_size_ = viewport_size;
  surface_ = gfx2d::RasterSurface::Make(
      gfx2d::ImageInfo::MakeN32Premul(viewport_size.width, viewport_size.height));
}

gfx2d::Canvas* RasterFrameOutput::BeginPaint(const gfx2d::IntRect& damage) {
  damage_rect_ = damage;
  return surface_ ? surface_->canvas() : nullptr;
}

}  // namespace app
