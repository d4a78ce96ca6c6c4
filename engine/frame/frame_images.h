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
#include <utility>

#include "base/memory/ref_counted_object.h"
#include "engine/dom/names/geometry_conversions.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/image.h"
#include "gfx2d/raster_surface.h"

namespace engine {

class InProcessFrame;

// One node of the state a paint record is drawn in: a translation (a transform node), a clip
// rectangle (a clip node) or an opacity (an effect node), under its parent's. A node keeps its
// parent alive; the chain ends at a root node of its kind, which changes nothing.
class PaintStateNode final : public base::RefCountedObject {
 public:
  enum class Kind : int32_t { kTransform = 0, kClip = 1, kEffect = 2 };

  // The root node of `kind` (shared; it translates by nothing, clips nothing, is opaque).
  static base::RefPtr<PaintStateNode> Root(Kind kind);
  static base::RefPtr<PaintStateNode> Translation(base::RefPtr<PaintStateNode> parent,
                                                  FloatPoint offset);
  static base::RefPtr<PaintStateNode> Clip(base::RefPtr<PaintStateNode> parent, FloatRect rect);
  static base::RefPtr<PaintStateNode> Effect(base::RefPtr<PaintStateNode> parent, float opacity);

  Kind kind() const { return kind_; }
  const base::RefPtr<PaintStateNode>& parent() const { return parent_; }
  FloatPoint offset() const { return offset_; }
  const FloatRect& clip_rect() const { return clip_rect_; }
  float opacity() const { return opacity_; }

  PaintStateNode(Kind kind, base::RefPtr<PaintStateNode> parent)
      : kind_(kind), parent_(std::move(parent)) {}

 private:
  Kind kind_;
  base::RefPtr<PaintStateNode> parent_;
  FloatPoint offset_;
  FloatRect clip_rect_;
  float opacity_ = 1;
};

// The transform, clip and effect nodes a paint record is drawn under; copies share the nodes.
struct PaintStateNodes {
  base::RefPtr<PaintStateNode> transform;
  base::RefPtr<PaintStateNode> clip;
  base::RefPtr<PaintStateNode> effect;

  // The three root nodes: the record drawn as it was recorded.
  static PaintStateNodes Root();
};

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

// `record` (in document coordinates) drawn under `state` into an image of `bounds` at `frame`'s
// device scale factor times its page scale: the translations of the transform chain move it,
// the clip chain's rectangles cut it, the effect chain's opacities fade it (each chain applied
// from its root down). Null when the scaled size truncates to nothing or no surface can be made.
std::unique_ptr<DragImage> PaintRecordToImage(const InProcessFrame& frame, const FloatRect& bounds,
                                              float opacity, int32_t orientation,
                                              const gfx2d::DisplayList& record,
                                              const PaintStateNodes& state);

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_IMAGES_H_
