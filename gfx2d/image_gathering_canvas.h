// Image gathering: which lazily generated images a display list draws, where each lands on the
// page and how it is drawn. ImageGatheringCanvas is a forwarding canvas with no targets that,
// for every draw touching a lazily generated image (directly or through an image shader),
// records a GatheredImage with the device rectangle the draw can affect into a
// GatheredImageIndex, which then answers queries by rectangle.
//
//   gfx2d::GatheredImageIndex index;
//   {
//     gfx2d::ImageGatheringCanvas canvas(width, height, &index.entries, &index.image_rects);
//     list->Play(&canvas);
//   }
//   index.BuildIndex();
//   std::vector<gfx2d::GatheredImage> found;
//   index.FindImagesInRect({0, 0, 256, 256}, 2.0f, gfx2d::ColorSpaceDescriptor::MakeSrgb(),
//   &found);
//
// One thread at a time; image references are counted atomically.

#ifndef GFX2D_IMAGE_GATHERING_CANVAS_H_
#define GFX2D_IMAGE_GATHERING_CANVAS_H_

#include <stdint.h>

#include <unordered_map>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/canvas.h"
#include "gfx2d/color_space.h"
#include "gfx2d/image.h"
#include "gfx2d/image_filter.h"
#include "gfx2d/matrix.h"
#include "gfx2d/rectangle_index.h"

namespace gfx2d {

class GatheredImage {
 public:
  GatheredImage() = default;
  // Derives the scale: the scale decomposition for a matrix with skew or rotation ((1, 1) and not
  // decomposable when that fails), otherwise the diagonal.
  GatheredImage(base::RefPtr<Image> image, const IRect& source_rect, FilterQuality quality,
                const Matrix& matrix, const ColorSpaceDescriptor& color_space);

  // The same image with the matrix pre-scaled by `contents_scale` (unless it is exactly 1).
  GatheredImage WithScale(float contents_scale) const;

  const base::RefPtr<Image>& image() const { return image_; }
  const IRect& source_rect() const { return source_rect_; }
  FilterQuality filter_quality() const { return quality_; }
  const Matrix& matrix() const { return matrix_; }
  Point scale() const { return scale_; }
  bool matrix_is_decomposable() const { return decomposable_; }
  const ColorSpaceDescriptor& target_color_space() const { return color_space_; }
  void set_target_color_space(const ColorSpaceDescriptor& c) { color_space_ = c; }

 private:
  base::RefPtr<Image> image_;
  IRect source_rect_;
  FilterQuality quality_ = FilterQuality::kNone;
  Matrix matrix_;
  Point scale_{1, 1};
  bool decomposable_ = true;
  ColorSpaceDescriptor color_space_;
};

struct GatheredImageIndex {
  std::vector<std::pair<GatheredImage, IntRect>> entries;
  std::unordered_map<uint32_t, IntRect> image_rects;
  RectangleIndex index;

  // Builds the rectangle index over the entries (call once they are gathered).
  void BuildIndex();
  // Appends, in entry order, every image whose rectangle meets `rect`, scaled by
  // `contents_scale` and wanted in `color_space`.
  void FindImagesInRect(const IntRect& rect, float contents_scale,
                        const ColorSpaceDescriptor& color_space,
                        std::vector<GatheredImage>* out) const;
  // The union of the rectangles gathered for an image id; empty when none were.
  IntRect GetImageRect(uint32_t image_id) const;
};

class ImageGatheringCanvas : public ForwardingCanvas {
 public:
  // Width and height below 0 count as 0. Both pointers are borrowed.
  ImageGatheringCanvas(int32_t width, int32_t height,
                       std::vector<std::pair<GatheredImage, IntRect>>* entries,
                       std::unordered_map<uint32_t, IntRect>* image_rects);
  ~ImageGatheringCanvas() override;

 protected:
  void WillSave() override;
  SaveLayerStrategy GetSaveLayerStrategy(const LayerToSave& rec) override;
  void WillRestore() override;
  void OnDrawRect(const Rect& rect, const Paint& paint) override;
  void OnDrawRRect(const RoundedRectangle& rrect, const Paint& paint) override;
  void OnDrawOval(const Rect& oval, const Paint& paint) override;
  void OnDrawArc(const Rect& oval, float start_degrees, float sweep_degrees, bool use_center,
                 const Paint& paint) override;
  void OnDrawPath(const Path& path, const Paint& paint) override;
  void OnDrawImage(const Image* image, float left, float top, const Paint* paint) override;
  void OnDrawImageRect(const Image* image, const Rect* src, const Rect& dst, const Paint* paint,
                       SrcRectConstraint constraint) override;
  void OnDrawPicture(const Picture* picture, const Matrix* matrix, const Paint* paint) override;

 private:
  // (bounded, bounds): the device rectangle grown through the draw's paint and every open
  // layer's paint; unbounded when any of them cannot say.
  bool ComputePaintBounds(const Rect& device_rect, const Paint* paint, Rect* bounds) const;
  void RecordImage(base::RefPtr<Image> image, const Rect& source, const Rect& device_rect,
                   const Matrix& matrix, const Paint* paint);
  void RecordShaderImage(const Rect& bounds, const Paint& paint);

  std::vector<std::pair<GatheredImage, IntRect>>* entries_;
  std::unordered_map<uint32_t, IntRect>* image_rects_;
  Rect canvas_rect_;
  int32_t width_;
  int32_t height_;
  std::vector<Paint> layer_paints_;
};

}  // namespace gfx2d

#endif  // GFX2D_IMAGE_GATHERING_CANVAS_H_
