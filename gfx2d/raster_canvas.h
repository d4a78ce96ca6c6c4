// RasterCanvas: a canvas that draws into a premultiplied native (BGRA8888) bitmap, with
// antialiased fills and strokes, gradients, images under affine and projective matrices, every
// blend mode, rectangle, rounded-rectangle, path and region clips (intersect and difference),
// and layers that apply their colour filter, image filter, alpha and blend mode when restored.
//
//   gfx2d::Bitmap bitmap;
//   bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(100, 100));
//   gfx2d::RasterCanvas canvas(&bitmap);
//   canvas.DrawColor(gfx2d::kColorWhite);
//   canvas.DrawCircle(50, 50, 20, paint);
//
// Filled text is drawn from the shared glyph cache: each glyph's mask is rendered for the device
// transform at a quarter-pixel horizontal phase and composited at whole pixels, filled with the
// paint's colour or shader. Stroked text, and text under a perspective matrix, is drawn as the
// glyphs' outlines.
//
// A canvas made with a RasterHandleAllocator (gfx2d/raster_handle_allocator.h) has its base
// layer's and its saved layers' pixels made by that allocator, each with the allocator's handle;
// AccessTopRasterHandle answers the innermost layer's handle.
//
// The bitmap must be non-null, kBgra8888 and premultiplied; it is borrowed and must outlive the
// canvas (the Make* canvases own theirs). A canvas over any other bitmap draws nothing. One
// thread at a time.

#ifndef GFX2D_RASTER_CANVAS_H_
#define GFX2D_RASTER_CANVAS_H_

#include <memory>
#include <vector>

#include "gfx2d/bitmap.h"
#include "gfx2d/canvas.h"
#include "gfx2d/raster_handle_allocator.h"

namespace gfx2d {

class RasterBackend;

class RasterCanvas : public Canvas {
 public:
  explicit RasterCanvas(Bitmap* bitmap);
  ~RasterCanvas() override;

  // A canvas that owns `bitmap` (a copy sharing its pixels) and draws into it.
  static std::unique_ptr<RasterCanvas> MakeOwning(Bitmap bitmap);
  // A canvas whose base layer is `base` (the allocator makes one when it is null) and whose saved
  // layers the allocator makes. `info` must be native 32-bit; null when the base pixels cannot be
  // had. The canvas takes the base record's pixels even when it fails.
  static std::unique_ptr<RasterCanvas> MakeWithAllocator(
      std::unique_ptr<RasterHandleAllocator> allocator, const ImageInfo& info,
      const RasterHandleAllocator::Allocation* base);

  // The innermost layer's handle (the base's when no layer is open), first brought in step with
  // the current matrix and clip through the allocator. Null without an allocator or for a layer
  // kept in plain memory.
  RasterHandleAllocator::Handle AccessTopRasterHandle();
  // The allocator the canvas was made with, or null.
  RasterHandleAllocator* raster_handle_allocator() const { return allocator_.get(); }

  // The bitmap's description (unknown when the canvas cannot draw).
  ImageInfo GetImageInfo() const override;
  // The top layer's pixels: the bitmap, or the innermost open layer.
  bool PeekPixels(Pixmap* out) override;
  // True when the clip is whole device pixels with no coverage mask, so that a further clip to a
  // pixel rectangle only narrows its bounds.
  bool ClipIsPixelRectangle() const;
  // Native 32-bit premultiplied pixels only (other layouts give false).
  bool WritePixels(const ImageInfo& info, const void* pixels, size_t row_bytes, int32_t x,
                   int32_t y) override;

 protected:
  void WillSave() override;
  SaveLayerStrategy GetSaveLayerStrategy(const LayerToSave& rec) override;
  void WillRestore() override;
  void DidRestore() override;
  void OnClipRect(const Rect& rect, ClipOp op, bool anti_alias) override;
  void OnClipRRect(const RoundedRectangle& rrect, ClipOp op, bool anti_alias) override;
  void OnClipPath(const Path& path, ClipOp op, bool anti_alias) override;
  void OnClipRegion(const Region& region, ClipOp op) override;
  void OnDrawPaint(const Paint& paint) override;
  void OnDrawRect(const Rect& rect, const Paint& paint) override;
  void OnDrawRRect(const RoundedRectangle& rrect, const Paint& paint) override;
  void OnDrawOval(const Rect& oval, const Paint& paint) override;
  void OnDrawArc(const Rect& oval, float start_degrees, float sweep_degrees, bool use_center,
                 const Paint& paint) override;
  void OnDrawPoints(PointMode mode, size_t count, const Point points[],
                    const Paint& paint) override;
  void OnDrawPath(const Path& path, const Paint& paint) override;
  void OnDrawRegion(const Region& region, const Paint& paint) override;
  void OnDrawImage(const Image* image, float left, float top, const Paint* paint) override;
  void OnDrawImageRect(const Image* image, const Rect* src, const Rect& dst, const Paint* paint,
                       SrcRectConstraint constraint) override;
  void OnDrawTextBlob(const TextBlob* blob, float x, float y, const Paint& paint) override;
  IPoint TopLayerOrigin() const override;

 private:
  struct Layer;
  struct ClipState;

  void DrawPathWithMatrix(const Path& path, const Matrix& matrix, const Paint& paint);
  void DrawRectWithMatrix(const Rect& rect, const Matrix& matrix, const Paint& paint);
  // Runs `draw` directly, or inside a layer when the paint has an image filter (which grows the
  // state stack: references into it, such as GetTotalMatrix()'s, do not survive `draw`).
  template <typename Draw>
  void WithImageFilter(const Paint& paint, Draw draw);
  // WithImageFilter, handing `draw` the backend's target and clip for the top layer with the
  // paint to draw with.
  template <typename Draw>
  void DrawOnTopLayer(const Paint& paint, Draw draw);
  void ClipWithPath(const Path& path, const Matrix& matrix, ClipOp op, bool anti_alias);
  bool CanDraw() const;
  // Starts `layer` (over the device area `area`) as the pixels under it run through its paint's
  // image filter, and takes the filter off the paint.
  void FillWithFilteredBackdrop(const IRect& area, Layer* layer);
  // The pixels of a new layer of `info`, from the allocator when there is one.
  Bitmap AllocateLayer(const ImageInfo& info, RasterHandleAllocator::Handle* handle);

  // Declared first so it outlives every allocation it made.
  std::unique_ptr<RasterHandleAllocator> allocator_;
  RasterHandleAllocator::Handle base_handle_ = nullptr;
  Bitmap owned_base_;  // the base of the Make* canvases
  Bitmap* bitmap_;
  bool valid_;
  std::unique_ptr<RasterBackend> backend_;
  std::vector<ClipState> clips_;  // one per save level
  std::vector<Layer> layers_;     // open layers, innermost last
};

}  // namespace gfx2d

#endif  // GFX2D_RASTER_CANVAS_H_
