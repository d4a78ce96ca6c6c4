/*
 * Builds surfaces in two ways, over newly allocated pixels or over a caller's bitmap, and returns
 * null before creating a canvas when the format or size does not fit.
 */
#include "gfx2d/raster_surface.h"

namespace gfx2d {

base::RefPtr<RasterSurface> RasterSurface::Make(const ImageInfo& info) {
  if (info.width <= 0 || info.height <= 0 || info.color_type != kN32ColorType ||
      info.alpha_type != AlphaType::kPremul) {
    return nullptr;
  }
  base::RefPtr<RasterSurface> surface(new RasterSurface);
  if (!surface->bitmap_.Allocate(info)) return nullptr;
  // The canvas gets the address of the surface's own bitmap_, so the pixels must be in place
  // first. Members are destroyed in reverse order, so the canvas goes before the bitmap it points
  // to.
  surface->canvas_ = std::make_unique<RasterCanvas>(&surface->bitmap_);
  return surface;
}

base::RefPtr<RasterSurface> RasterSurface::MakeOverBitmap(Bitmap bitmap) {
  if (bitmap.IsNull() || bitmap.width() <= 0 || bitmap.height() <= 0 ||
      bitmap.color_type() != kN32ColorType || bitmap.alpha_type() == AlphaType::kUnpremul) {
    return nullptr;
  }
  base::RefPtr<RasterSurface> surface(new RasterSurface);
  surface->bitmap_ = std::move(bitmap);
  surface->canvas_ = std::make_unique<RasterCanvas>(&surface->bitmap_);
  return surface;
}

}  // namespace gfx2d
