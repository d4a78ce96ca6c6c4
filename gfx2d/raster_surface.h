// RasterSurface: pixels the surface allocates and owns, with the raster canvas that draws into
// them. Shared through counted references.
//
//   base::RefPtr<gfx2d::RasterSurface> surface =
//       gfx2d::RasterSurface::Make(gfx2d::ImageInfo::MakeN32Premul(800, 600));
//   if (surface) surface->canvas()->Clear(gfx2d::kColorWhite);
//
// One thread draws at a time; the pixels die with the last reference (wrapped pixels are released
// when the last copy of their bitmap goes).

#ifndef GFX2D_RASTER_SURFACE_H_
#define GFX2D_RASTER_SURFACE_H_

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/raster_canvas.h"

namespace gfx2d {

class RasterSurface : public base::RefCountedObject {
 public:
  // Null unless both dimensions are positive, the colour type is native 32-bit premultiplied and
  // the pixels can be allocated.
  static base::RefPtr<RasterSurface> Make(const ImageInfo& info);
  // A surface drawing into the pixels of `bitmap` (shared, not copied), which must be native
  // 32-bit and not unpremultiplied, with positive dimensions. Null otherwise.
  static base::RefPtr<RasterSurface> MakeOverBitmap(Bitmap bitmap);

  Canvas* canvas() { return canvas_.get(); }
  const Bitmap& bitmap() const { return bitmap_; }
  int32_t width() const { return bitmap_.width(); }
  int32_t height() const { return bitmap_.height(); }

 private:
  RasterSurface() = default;
  ~RasterSurface() override = default;

  Bitmap bitmap_;
  std::unique_ptr<RasterCanvas> canvas_;
};

}  // namespace gfx2d

#endif  // GFX2D_RASTER_SURFACE_H_
