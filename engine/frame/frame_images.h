// Frame images: parts of a frame painted into bitmaps for drag feedback (the image of a node, of
// the selection), and the raster surfaces they are drawn on.
//
//   std::unique_ptr<engine::DragImage> image = frame->NodeImage(*element);
//   if (image) ShowUnderPointer(image->image, image->opacity);
//
//   base::RefPtr<gfx2d::RasterSurface> surface = engine::CreateRasterSurface(
//       64, 32, gfx2d::kN32ColorType, gfx2d::AlphaType::kPremul);   // null when refused
//
// Images are in device pixels: a document rectangle is scaled by the page's device scale factor
// times its page scale. Main thread only; a drag image shares its pixels with no one.

#ifndef ENGINE_FRAME_FRAME_IMAGES_H_
#define ENGINE_FRAME_FRAME_IMAGES_H_

#include <stdint.h>

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "engine/dom/names/geometry_conversions.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/image.h"
#include "gfx2d/raster_surface.h"

namespace engine {

class InProcessFrame;

// How a drag image is resampled when it is shown at another size (3: the best the platform has).
inline constexpr int32_t kDragImageInterpolationQuality = 3;

struct DragImage {
  base::RefPtr<gfx2d::Image> image;
  // The orientation the image is shown in (0: as painted).
  int32_t orientation = 0;
  int32_t interpolation_quality = kDragImageInterpolationQuality;
  float opacity = 1;
  // How the image's pixels map to the drag's device pixels.
  float image_scale_x = 1;
  float image_scale_y = 1;
};

// A surface of `width` x `height` pixels of the colour and alpha types given, or null: for a size
// that is not positive, for types the raster canvas cannot draw into (only native 32-bit pixels,
// premultiplied or opaque), and when a row or the whole bitmap would take 2^31 bytes or more.
base::RefPtr<gfx2d::RasterSurface> CreateRasterSurface(int32_t width, int32_t height,
                                                       gfx2d::ColorType color_type,
                                                       gfx2d::AlphaType alpha_type);

// `record` (in document coordinates) drawn into an image of `bounds` at `frame`'s device scale
// factor times its page scale; null when the scaled size truncates to nothing or no surface can
// be made for it.
std::unique_ptr<DragImage> PaintRecordToImage(const InProcessFrame& frame, const FloatRect& bounds,
                                              float opacity, int32_t orientation,
                                              const gfx2d::DisplayList& record);

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_IMAGES_H_
