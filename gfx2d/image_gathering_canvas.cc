/*
 * Gathers the lazily generated images a display list draws by overriding draw hooks and recording
 * instead of rasterising. Image draws go straight to RecordImage, while shape draws pass through
 * RecordShaderImage, which drops paints whose shader is not an image. RecordImage grows the device
 * rectangle through the paints, clips it to the canvas and appends to the caller's entry list and
 * per-id rectangle map. The save and restore hooks keep the stack of layer paints this growth
 * depends on. Once drawing ends, BuildIndex must run before FindImagesInRect can find the entries.
 */
#include "gfx2d/image_gathering_canvas.h"

#include <cmath>

namespace gfx2d {

GatheredImage::GatheredImage(base::RefPtr<Image> image, const IRect& source_rect,
                             FilterQuality quality, const Matrix& matrix,
                             const ColorSpaceDescriptor& color_space)
    : image_(std::move(image)),
      source_rect_(source_rect),
      quality_(quality),
      matrix_(matrix),
      color_space_(color_space) {
  // The type bits tested next are only meaningful once a stale mask has been recomputed.
  if (matrix_.stored_mask() & Matrix::kStaleMask) matrix_.RecomputeType();
  if (matrix_.stored_mask() & Matrix::kAffineMask) {
    float sx, sy;
    if (matrix_.DecomposeScale(&sx, &sy)) {
      scale_ = {sx, sy};
    } else {
      scale_ = {1, 1};
      decomposable_ = false;
    }
  } else {
    // Without skew or rotation the diagonal is the scale as it stands, sign included.
    scale_ = {matrix_.scale_x(), matrix_.scale_y()};
  }
}

GatheredImage GatheredImage::WithScale(float contents_scale) const {
  Matrix m = matrix_;
  // Going back through the constructor derives the scale again from the new matrix: a diagonal of
  // (2, 3) with a contents scale of 2 gives (4, 6).
  if (contents_scale != 1) m.PreScale(contents_scale, contents_scale);
  return GatheredImage(image_, source_rect_, quality_, m, color_space_);
}

void GatheredImageIndex::BuildIndex() {
  // The index refers to entries by position, so entries must not be reordered or removed after
  // this.
  index.Build(entries.size(), [&](size_t i) { return entries[i].second; });
}

void GatheredImageIndex::FindImagesInRect(const IntRect& rect, float contents_scale,
                                          const ColorSpaceDescriptor& color_space,
                                          std::vector<GatheredImage>* out) const {
  for (size_t i : index.Search(rect)) {
    GatheredImage image = entries[i].first.WithScale(contents_scale);
    // Entries are recorded with a default colour space; the wanted one is set on the copy, so one
    // index can serve queries for different colour spaces.
    image.set_target_color_space(color_space);
    out->push_back(std::move(image));
  }
}

IntRect GatheredImageIndex::GetImageRect(uint32_t image_id) const {
  auto it = image_rects.find(image_id);
  return it == image_rects.end() ? IntRect() : it->second;
}

ImageGatheringCanvas::ImageGatheringCanvas(int32_t width, int32_t height,
                                           std::vector<std::pair<GatheredImage, IntRect>>* entries,
                                           std::unordered_map<uint32_t, IntRect>* image_rects)
    : ForwardingCanvas(width, height),
      entries_(entries),
      image_rects_(image_rects),
      canvas_rect_(Rect::MakeWH(static_cast<float>(width), static_cast<float>(height))),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)) {}

ImageGatheringCanvas::~ImageGatheringCanvas() = default;

void ImageGatheringCanvas::WillSave() {
  // A plain save pushes a default paint so that WillRestore, which pops one entry for either kind
  // of save, stays in step.
  layer_paints_.emplace_back();
  ForwardingCanvas::WillSave();
}

Canvas::SaveLayerStrategy ImageGatheringCanvas::GetSaveLayerStrategy(const LayerToSave& rec) {
  layer_paints_.push_back(rec.paint ? *rec.paint : Paint());
  return ForwardingCanvas::GetSaveLayerStrategy(rec);
}

void ImageGatheringCanvas::WillRestore() {
  if (!layer_paints_.empty()) layer_paints_.pop_back();
  ForwardingCanvas::WillRestore();
}

bool ImageGatheringCanvas::ComputePaintBounds(const Rect& device_rect, const Paint* paint,
                                              Rect* bounds) const {
  *bounds = device_rect;
  if (paint) {
    if (!paint->CanComputeFastBounds()) return false;
    *bounds = paint->ComputeFastBounds(*bounds);
  }
  // Innermost layer first, as each layer's result is what the layer around it then draws. On a
  // false return the bounds may be half grown, and the caller must replace them.
  for (auto it = layer_paints_.rbegin(); it != layer_paints_.rend(); ++it) {
    if (!it->CanComputeFastBounds()) return false;
    *bounds = it->ComputeFastBounds(*bounds);
  }
  return true;
}

void ImageGatheringCanvas::RecordImage(base::RefPtr<Image> image, const Rect& source,
                                       const Rect& device_rect, const Matrix& matrix,
                                       const Paint* paint) {
  if (!image->IsLazyGenerated()) return;
  Rect bounds;
  // A draw with no computable bounds may touch any pixel, so it counts as covering the whole
  // canvas.
  if (!ComputePaintBounds(device_rect, paint, &bounds)) bounds = canvas_rect_;
  if (!bounds.Intersects(canvas_rect_)) return;
  FilterQuality quality = paint ? paint->filter_quality() : FilterQuality::kNone;
  // Rounded outwards to keep partly covered source pixels: (0.5, 0.5, 9.2, 9.2) becomes (0, 0, 10,
  // 10).
  IRect src{static_cast<int32_t>(std::floor(source.left)),
            static_cast<int32_t>(std::floor(source.top)),
            static_cast<int32_t>(std::ceil(source.right)),
            static_cast<int32_t>(std::ceil(source.bottom))};

  // Clip (x, y, w, h) to (0, 0, W, H); a width or height that is not clearly positive is 0.
  constexpr float kEpsilon = 1.0f / (1 << 12);
  float x = bounds.left, y = bounds.top, w = bounds.width(), h = bounds.height();
  float cx = std::max(x, 0.0f), cy = std::max(y, 0.0f);
  // The part left of the canvas comes off the width, then the right edge limits it. On a canvas
  // 100 wide, x = -10 and w = 50 give cx = 0 and cw = 40; x = 90 and w = 50 give cw = 10.
  float cw = std::min(static_cast<float>(width_) - cx, w + std::min(x, 0.0f));
  float ch = std::min(static_cast<float>(height_) - cy, h + std::min(y, 0.0f));
  // Written as a negated comparison so that NaN also becomes 0.
  if (!(cw > kEpsilon)) cw = 0;
  if (!(ch > kEpsilon)) ch = 0;
  IntRect rect = IntRect::Enclosing(Rect::MakeXYWH(cx, cy, cw, ch));
  // The one pixel margin is added after clipping, so a recorded rectangle can reach just outside
  // the canvas, for example to -1.
  rect.Outset(1);

  // The first draw of an id starts from an empty rectangle and later ones widen it, whereas the
  // entry list gains a separate entry for every draw.
  auto [it, inserted] = image_rects_->try_emplace(image->unique_id(), IntRect());
  it->second.Union(rect);
  entries_->emplace_back(GatheredImage(image, src, quality, matrix, ColorSpaceDescriptor()), rect);
}

void ImageGatheringCanvas::RecordShaderImage(const Rect& bounds, const Paint& paint) {
  const Shader* shader = paint.shader().get();
  if (!shader) return;
  Matrix local;
  Image* image = shader->IsAImage(&local, nullptr);
  if (!image) return;
  Matrix total = GetTotalMatrix();
  if (total.stored_mask() & Matrix::kStaleMask) total.RecomputeType();
  // The shader's local matrix applies first, then the canvas matrix, taking image pixels to device
  // space.
  Matrix matrix = total.IsIdentity() ? local : Matrix::Concat(total, local);
  // The area affected is that of the shape being filled, not of the image, which is why the
  // shape's bounds are mapped here.
  Rect device = total.MapRect(bounds);
  Rect source =
      Rect::MakeWH(static_cast<float>(image->width()), static_cast<float>(image->height()));
  RecordImage(base::RefPtr<Image>(image), source, device, matrix, &paint);
}

void ImageGatheringCanvas::OnDrawRect(const Rect& rect, const Paint& paint) {
  RecordShaderImage(rect, paint);
}

void ImageGatheringCanvas::OnDrawRRect(const RoundedRectangle& rrect, const Paint& paint) {
  RecordShaderImage(rrect.rect(), paint);
}

void ImageGatheringCanvas::OnDrawOval(const Rect& oval, const Paint& paint) {
  RecordShaderImage(oval, paint);
}

// The sweep is ignored: the full oval's bounds contain any arc of it, at the price of a larger
// rectangle.
void ImageGatheringCanvas::OnDrawArc(const Rect& oval, float, float, bool, const Paint& paint) {
  RecordShaderImage(oval, paint);
}

void ImageGatheringCanvas::OnDrawPath(const Path& path, const Paint& paint) {
  RecordShaderImage(path.GetBounds(), paint);
}

void ImageGatheringCanvas::OnDrawImage(const Image* image, float left, float top,
                                       const Paint* paint) {
  Rect dst = Rect::MakeXYWH(left, top, static_cast<float>(image->width()),
                            static_cast<float>(image->height()));
  Rect source =
      Rect::MakeWH(static_cast<float>(image->width()), static_cast<float>(image->height()));
  RecordImage(base::RefPtr<Image>(const_cast<Image*>(image)), source, GetTotalMatrix().MapRect(dst),
              GetTotalMatrix(), paint);
}

void ImageGatheringCanvas::OnDrawImageRect(const Image* image, const Rect* src, const Rect& dst,
                                           const Paint* paint, SrcRectConstraint) {
  Rect source =
      src ? *src
          : Rect::MakeWH(static_cast<float>(image->width()), static_cast<float>(image->height()));
  // Source to device is the canvas matrix after the rectangle mapping: T x R.
  Matrix matrix = Matrix::MakeRectToRect(source, dst);
  // For a 10 x 10 source drawn to (100, 100, 120, 120) under a canvas scale of 2, the mapping
  // scales by 2 and moves by 100; the combined matrix scales by 4 and moves by 200, and the device
  // rectangle is (200, 200, 240, 240).
  const Matrix& total = GetTotalMatrix();
  if (!total.IsIdentity()) matrix = Matrix::Concat(total, matrix);
  RecordImage(base::RefPtr<Image>(const_cast<Image*>(image)), source, total.MapRect(dst), matrix,
              paint);
}

void ImageGatheringCanvas::OnDrawPicture(const Picture* picture, const Matrix* matrix,
                                         const Paint* paint) {
  // Nested pictures are played into this canvas, so their images are gathered too.
  Canvas::OnDrawPicture(picture, matrix, paint);
}

}  // namespace gfx2d
