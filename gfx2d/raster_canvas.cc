/*
 * Draws canvas calls into a 32-bit bitmap through a raster backend, keeping two stacks next to the
 * base class's save stack. clips_ gains an entry per save and loses one per restore, so its back
 * is the clip in force. layers_ gains an entry only for a saved layer, and drawing goes to the top
 * layer's bitmap or, with none open, to the base bitmap. Shapes, images and text reach the backend
 * through DrawOnTopLayer, which picks target and clip and sends a paint with an image filter
 * through a temporary layer. Restoring a layer composites it onto its parent under the parent's
 * clip.
 */
#include "gfx2d/raster_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx2d/image_filter.h"
#include "gfx2d/internal/glyph_cache.h"
#include "gfx2d/internal/raster_backend.h"
#include "gfx2d/text_blob.h"

namespace gfx2d {

struct RasterCanvas::ClipState {
  IRect bounds;
  Bitmap mask;  // null: the bounds are the whole clip
};

// Clips and matrices stay in device coordinates while a layer is open; only pixel access subtracts
// the origin. With origin (30, 10), device pixel (35, 12) is column 5 of row 2 in the layer's
// bitmap.
struct RasterCanvas::Layer {
  Bitmap bitmap;
  RasterHandleAllocator::Handle handle = nullptr;  // from the allocator, if it made the pixels
  IPoint origin;
  int32_t save_count;  // the save count while the layer is open
  bool has_paint;
  Paint paint;
  Matrix matrix;  // the matrix when the layer was saved, for its image filter
};

// A null bitmap gives a 0 x 0 canvas with valid_ false, and CanDraw then turns draws away. The
// clip entry pushed here belongs to no save: it stays at the bottom, so that WillRestore finds a
// parent entry below that of any layer.
RasterCanvas::RasterCanvas(Bitmap* bitmap)
    : Canvas(bitmap ? bitmap->width() : 0, bitmap ? bitmap->height() : 0),
      bitmap_(bitmap),
      valid_(bitmap && !bitmap->IsNull() && bitmap->color_type() == kN32ColorType &&
             bitmap->alpha_type() != AlphaType::kUnpremul),
      backend_(MakeCairoBackend()) {
  clips_.push_back({device_bounds(), Bitmap()});
}

RasterCanvas::~RasterCanvas() {
  // Open layers go before the base, innermost first, as restores would free them.
  while (!layers_.empty()) layers_.pop_back();
}

std::unique_ptr<RasterCanvas> RasterCanvas::MakeOwning(Bitmap bitmap) {
  // The constructor sees the parameter, so valid_ is worked out while it still has its pixels.
  // After the move bitmap_ must be pointed at the member, since the parameter dies on return.
  auto canvas = std::unique_ptr<RasterCanvas>(new RasterCanvas(&bitmap));
  canvas->owned_base_ = std::move(bitmap);
  canvas->bitmap_ = &canvas->owned_base_;
  return canvas;
}

// Given a base record, its pixels are used as they are and the allocator may be null; without one,
// the allocator has to supply 32-bit pixels itself.
std::unique_ptr<RasterCanvas> RasterCanvas::MakeWithAllocator(
    std::unique_ptr<RasterHandleAllocator> allocator, const ImageInfo& info,
    const RasterHandleAllocator::Allocation* base) {
  RasterHandleAllocator::Allocation rec;
  if (base) {
    rec = *base;
  } else if (!allocator || info.color_type != kN32ColorType ||
             !allocator->AllocateHandle(info, &rec)) {
    return nullptr;
  }
  Bitmap bitmap;
  // A refused install has released the record's pixels already.
  if (!bitmap.InstallPixels(info, rec.pixels, rec.row_bytes, rec.release, rec.release_context)) {
    return nullptr;
  }
  std::unique_ptr<RasterCanvas> canvas = MakeOwning(std::move(bitmap));
  canvas->allocator_ = std::move(allocator);
  canvas->base_handle_ = rec.raster_handle;
  return canvas;
}

// Matrix and clip are handed to the allocator on each call, so a caller should ask again after
// changing either. The result is null for a layer whose pixels came from plain memory, even when
// the base has a handle.
RasterHandleAllocator::Handle RasterCanvas::AccessTopRasterHandle() {
  if (!allocator_) return nullptr;
  RasterHandleAllocator::Handle handle = layers_.empty() ? base_handle_ : layers_.back().handle;
  if (!handle) return nullptr;
  Matrix matrix;
  IRect clip;
  DescribeTopLayer(&matrix, &clip);
  allocator_->UpdateHandle(handle, matrix, clip);
  return handle;
}

// The handle is set only once the allocator's pixels are installed, so a null handle marks a layer
// in plain memory. If that memory cannot be had either, the layer becomes 0 x 0 instead of the
// save failing.
Bitmap RasterCanvas::AllocateLayer(const ImageInfo& info, RasterHandleAllocator::Handle* handle) {
  *handle = nullptr;
  Bitmap bitmap;
  RasterHandleAllocator::Allocation rec;
  if (allocator_ && info.width > 0 && info.height > 0 && allocator_->AllocateHandle(info, &rec) &&
      bitmap.InstallPixels(info, rec.pixels, rec.row_bytes, rec.release, rec.release_context)) {
    *handle = rec.raster_handle;
    return bitmap;
  }
  // Plain zeroed memory: no allocator, an empty layer, or an allocation that failed.
  if (!bitmap.Allocate(info)) bitmap.Allocate(ImageInfo::MakeN32Premul(0, 0));
  return bitmap;
}

ImageInfo RasterCanvas::GetImageInfo() const {
  return valid_ ? bitmap_->info() : Canvas::GetImageInfo();
}

// Describes the top layer if one is open, so pixel (0, 0) of the result lies at TopLayerOrigin in
// device space. On failure the caller is left with an empty pixmap.
bool RasterCanvas::PeekPixels(Pixmap* out) {
  *out = Pixmap();
  if (!valid_) return false;
  const Bitmap& top = layers_.empty() ? *bitmap_ : layers_.back().bitmap;
  if (top.IsEmpty() || !top.GetRow(0)) return false;
  *out = {top.info(), top.GetRow(0), top.row_bytes()};
  return true;
}

IPoint RasterCanvas::TopLayerOrigin() const {
  return layers_.empty() ? IPoint{0, 0} : layers_.back().origin;
}

// Copies straight into the base bitmap, past matrix, clip and open layers. Parts outside the
// bitmap are cut off on both sides of the copy: 5 pixels written at x = -2 give area.left 0, so
// each row skips 2 source pixels (8 bytes) and copies 3.
bool RasterCanvas::WritePixels(const ImageInfo& info, const void* pixels, size_t row_bytes,
                               int32_t x, int32_t y) {
  if (!valid_ || !pixels || info.color_type != kN32ColorType ||
      info.alpha_type == AlphaType::kUnpremul || info.width <= 0 || info.height <= 0 ||
      row_bytes < info.MinRowBytes()) {
    return false;
  }
  IRect area = IRect::MakeXYWH(x, y, info.width, info.height);
  if (!area.Intersect(IRect::MakeWH(bitmap_->width(), bitmap_->height()))) return false;
  const uint8_t* from = static_cast<const uint8_t*>(pixels);
  for (int32_t row = area.top; row < area.bottom; ++row) {
    std::memcpy(
        bitmap_->GetRow(row) + static_cast<size_t>(area.left) * 4,
        from + static_cast<size_t>(row - y) * row_bytes + static_cast<size_t>(area.left - x) * 4,
        static_cast<size_t>(area.width()) * 4);
  }
  return true;
}

bool RasterCanvas::ClipIsPixelRectangle() const { return clips_.back().mask.IsNull(); }

bool RasterCanvas::CanDraw() const { return valid_ && !clips_.back().bounds.IsEmpty(); }

void RasterCanvas::WillSave() { clips_.push_back(clips_.back()); }

Canvas::SaveLayerStrategy RasterCanvas::GetSaveLayerStrategy(const LayerToSave& rec) {
  // This is the layer's own clip entry, the one DidRestore pops.
  clips_.push_back(clips_.back());
  // The front end has narrowed the clip bounds to the layer's bounds already.
  IRect area = clips_.back().bounds;
  if (!area.Intersect(GetDeviceClipBounds())) area = {};
  Layer layer;
  layer.origin = {area.left, area.top};
  layer.save_count = GetSaveCount();
  layer.has_paint = rec.paint != nullptr;
  // Paint and matrix are copied because they are needed at restore, long after this call has
  // returned.
  if (rec.paint) layer.paint = *rec.paint;
  layer.matrix = GetTotalMatrix();
  layer.bitmap =
      AllocateLayer(ImageInfo::MakeN32Premul(area.width(), area.height()), &layer.handle);
  if ((rec.flags & kInitWithPrevious) && !area.IsEmpty()) {
    const Bitmap& parent = layers_.empty() ? *bitmap_ : layers_.back().bitmap;
    IPoint parent_origin = layers_.empty() ? IPoint{0, 0} : layers_.back().origin;
    for (int32_t y = 0; y < area.height(); ++y) {
      std::memcpy(layer.bitmap.GetRow(y),
                  parent.GetRow(y + area.top - parent_origin.y) + (area.left - parent_origin.x) * 4,
                  static_cast<size_t>(area.width()) * 4);
    }
  }
  if ((rec.flags & kFilterPrevious) && layer.has_paint && layer.paint.image_filter() &&
      !area.IsEmpty() && !layer.bitmap.IsNull()) {
    FillWithFilteredBackdrop(area, &layer);
  }
  // Pushed last, because the backdrop steps above still take layers_.back() as the parent. An
  // empty layer is pushed as well, so that its restore finds an entry with the matching save
  // count.
  layers_.push_back(std::move(layer));
  return SaveLayerStrategy::kFullLayer;
}

// Starts the layer with a filtered copy of what lies beneath it: copy the parent's pixels around
// the area, run the filter, keep what falls inside the area. Each way out clears the paint's image
// filter, or WillRestore would run it a second time over the layer's content.
void RasterCanvas::FillWithFilteredBackdrop(const IRect& area, Layer* layer) {
  const Bitmap& parent = layers_.empty() ? *bitmap_ : layers_.back().bitmap;
  const IPoint parent_origin = layers_.empty() ? IPoint{0, 0} : layers_.back().origin;
  const ImageFilter& filter = *layer->paint.image_filter();
  // The filter reads as far around the area as its output reaches beyond its source, bounded
  // so a huge blur copies no more than a bounded margin of what lies under the layer.
  constexpr float kMaxReach = 2048;
  float reach = 0;
  if (filter.CanComputeFastBounds()) {
    const Rect local = Rect::MakeLTRB(0, 0, 1, 1);
    // The reach is measured by growing a unit square and mapping both squares to device space. If
    // the filter adds 6 units on each side and the matrix scales by 2, the unit square spans 0 to
    // 2 and the grown one -12 to 14, so the reach is 12 pixels.
    const Rect grown = layer->matrix.MapRect(filter.ComputeFastBounds(local));
    const Rect unit = layer->matrix.MapRect(local);
    reach = std::max({unit.left - grown.left, unit.top - grown.top, grown.right - unit.right,
                      grown.bottom - unit.bottom, 0.0f});
    // Written as a negated comparison so that a NaN from the mapping is replaced by the limit too;
    // a NaN must not get to the integer cast below.
    if (!(reach < kMaxReach)) reach = kMaxReach;
  }
  const int32_t margin = static_cast<int32_t>(std::ceil(reach));
  IRect source = IRect::MakeLTRB(area.left - margin, area.top - margin, area.right + margin,
                                 area.bottom + margin);
  if (!source.Intersect(
          IRect::MakeXYWH(parent_origin.x, parent_origin.y, parent.width(), parent.height()))) {
    layer->paint.SetImageFilter(nullptr);
    return;
  }
  // The copy carries its device position, so the filter's result comes back with an origin that
  // can be compared with the area directly.
  DeviceImage under{Bitmap(), {source.left, source.top}};
  if (!under.bitmap.Allocate(ImageInfo::MakeN32Premul(source.width(), source.height()))) {
    layer->paint.SetImageFilter(nullptr);
    return;
  }
  for (int32_t y = 0; y < source.height(); ++y) {
    std::memcpy(under.bitmap.GetRow(y),
                parent.GetRow(y + source.top - parent_origin.y) +
                    static_cast<size_t>(source.left - parent_origin.x) * 4,
                static_cast<size_t>(source.width()) * 4);
  }
  const DeviceImage filtered = filter.Apply(under, layer->matrix, Rect::Make(area));
  // The filtered pixels that fall inside the area start the layer; the filter has run.
  IRect within = IRect::MakeXYWH(filtered.origin.x, filtered.origin.y, filtered.bitmap.width(),
                                 filtered.bitmap.height());
  // The result may be larger or smaller than the area, so only the overlap is copied. With the
  // area starting at x = 100 and the result at x = 95, each row reads from column 5 of the result
  // and writes from column 0 of the layer.
  if (!filtered.bitmap.IsNull() && within.Intersect(area)) {
    for (int32_t y = within.top; y < within.bottom; ++y) {
      std::memcpy(
          layer->bitmap.GetRow(y - area.top) + static_cast<size_t>(within.left - area.left) * 4,
          filtered.bitmap.GetRow(y - filtered.origin.y) +
              static_cast<size_t>(within.left - filtered.origin.x) * 4,
          static_cast<size_t>(within.width()) * 4);
    }
  }
  layer->paint.SetImageFilter(nullptr);
}

void RasterCanvas::WillRestore() {
  // Plain saves come through here as well; the count tells whether the save being undone is the
  // one that opened the top layer.
  if (layers_.empty() || layers_.back().save_count != GetSaveCount()) return;
  // Taken off the stack before compositing, so that layers_.back(), or the base bitmap if none is
  // left, is the parent to draw on.
  Layer layer = std::move(layers_.back());
  layers_.pop_back();
  if (!valid_) return;
  // The layer goes onto its parent through the colour filter, the image filter, then its alpha
  // and blend mode, under the parent's clip.
  DeviceImage image{layer.bitmap, layer.origin};
  uint32_t alpha = 255;
  BlendMode mode = BlendMode::kSrcOver;
  // The layer's own clip entry is still on top, as DidRestore pops it only afterwards, so the
  // parent's is the one below. With a single layer open over the base, clips_ has 2 entries and
  // this reads index 0.
  const ClipState& parent_clip = clips_[clips_.size() - 2];
  if (layer.has_paint) {
    if (layer.paint.color_filter()) layer.paint.color_filter()->FilterBitmap(&image.bitmap);
    // Only what lands inside the parent's clip is filtered: nothing else can show.
    if (layer.paint.image_filter()) {
      image = layer.paint.image_filter()->Apply(image, layer.matrix,
                                                Rect::Make(parent_clip.bounds));
    }
    alpha = layer.paint.alpha();
    mode = layer.paint.blend_mode();
  }
  RasterBackend::Target target =
      layers_.empty() ? RasterBackend::Target{bitmap_, {0, 0}}
                      : RasterBackend::Target{&layers_.back().bitmap, layers_.back().origin};
  RasterBackend::Clip clip{parent_clip.bounds,
                           parent_clip.mask.IsNull() ? nullptr : &parent_clip.mask};
  backend_->CompositeLayer(target, clip, image, alpha, mode);
}

void RasterCanvas::DidRestore() { clips_.pop_back(); }

// The path is given with the matrix that takes it to device space, and the backend updates the top
// entry's bounds and mask in place. A clip that is already empty is left alone.
void RasterCanvas::ClipWithPath(const Path& path, const Matrix& matrix, ClipOp op,
                                bool anti_alias) {
  ClipState& clip = clips_.back();
  if (clip.bounds.IsEmpty()) return;
  backend_->ClipPath(&clip.bounds, &clip.mask, device_bounds(), path, matrix, op, anti_alias);
}

void RasterCanvas::OnClipRect(const Rect& rect, ClipOp op, bool anti_alias) {
  // The base class is told first, in this and the other clip overrides, so that its own clip
  // record follows along; the code below updates only clips_.
  Canvas::OnClipRect(rect, op, anti_alias);
  const Matrix& m = GetTotalMatrix();
  Rect device = m.MapRect(rect);
  IRect rounded = device.Round();
  // Such a rectangle needs no mask, only tighter bounds. With anti-aliasing, edges 10 and 20
  // scaled by 1.5 land on 15 and 30 and qualify; scaled by 1.25 they land on 12.5 and 25, and the
  // half-covered column needs a mask. Without anti-aliasing the rounded edges are used in any
  // case.
  bool pixel_aligned = m.IsScaleTranslate() && (!anti_alias || Rect::Make(rounded) == device);
  if (op == ClipOp::kIntersect && pixel_aligned && clips_.back().mask.IsNull()) {
    // With no overlap the bounds are emptied explicitly, so the result does not hang on what a
    // failed Intersect leaves in them.
    if (!clips_.back().bounds.Intersect(rounded)) clips_.back().bounds = {};
    return;
  }
  Path path;
  path.AddRect(pixel_aligned ? Rect::Make(rounded) : rect);
  // The rounded rectangle is in device pixels already, so it goes with an identity matrix;
  // applying m again would transform it twice.
  ClipWithPath(path, pixel_aligned ? Matrix() : m, op, anti_alias && !pixel_aligned);
}

void RasterCanvas::OnClipRRect(const RoundedRectangle& rrect, ClipOp op, bool anti_alias) {
  Canvas::OnClipRRect(rrect, op, anti_alias);
  Path path;
  path.AddRRect(rrect);
  ClipWithPath(path, GetTotalMatrix(), op, anti_alias);
}

void RasterCanvas::OnClipPath(const Path& path, ClipOp op, bool anti_alias) {
  Canvas::OnClipPath(path, op, anti_alias);
  ClipWithPath(path, GetTotalMatrix(), op, anti_alias);
}

void RasterCanvas::OnClipRegion(const Region& region, ClipOp op) {
  Canvas::OnClipRegion(region, op);
  // A region is taken in device pixels and the total matrix is not applied. Its edges lie on whole
  // pixels, which is why the path below goes without anti-aliasing.
  if (op == ClipOp::kIntersect && region.IsRect() && clips_.back().mask.IsNull()) {
    if (!clips_.back().bounds.Intersect(region.GetBounds())) clips_.back().bounds = {};
    return;
  }
  Path path;
  for (const IRect& r : region.Rects()) path.AddRect(Rect::Make(r));
  ClipWithPath(path, Matrix(), op, false);
}

template <typename Draw>
void RasterCanvas::WithImageFilter(const Paint& paint, Draw draw) {
  if (!paint.image_filter()) {
    draw(paint);
    return;
  }
  // A paint's image filter applies to what the draw alone produces: draw into a layer whose
  // restore runs the filter and the paint's blend mode.
  Paint layer_paint;
  // The effects are split so that each is applied once: filter and blend mode go to the layer and
  // take effect at restore, while the rest of the paint, its alpha included, stays with the inner
  // draw. The inner draw uses source-over because it lands on the layer, not on the real backdrop.
  layer_paint.SetImageFilter(paint.image_filter());
  layer_paint.SetBlendMode(paint.blend_mode());
  Paint inner = paint;
  inner.SetImageFilter(nullptr);
  inner.SetBlendMode(BlendMode::kSrcOver);
  // This pushes onto layers_ and clips_, so references into either stack taken before this point
  // may dangle, and the target of the draw changes.
  int32_t count = SaveLayer(nullptr, &layer_paint);
  draw(inner);
  RestoreToCount(count);
}

template <typename Draw>
void RasterCanvas::DrawOnTopLayer(const Paint& paint, Draw draw) {
  WithImageFilter(paint, [&](const Paint& p) {
    // Clip and target are looked up inside the lambda, after WithImageFilter has opened its layer.
    // Looked up earlier, they would name the parent and the filter would see an empty layer.
    const ClipState& c = clips_.back();
    RasterBackend::Target target =
        layers_.empty() ? RasterBackend::Target{bitmap_, {0, 0}}
                        : RasterBackend::Target{&layers_.back().bitmap, layers_.back().origin};
    draw(target, RasterBackend::Clip{c.bounds, c.mask.IsNull() ? nullptr : &c.mask}, p);
  });
}

void RasterCanvas::DrawPathWithMatrix(const Path& path, const Matrix& given, const Paint& paint) {
  if (!CanDraw()) return;
  // A copy: `given` is often the total matrix, whose storage the filter's layer may move.
  const Matrix matrix = given;
  DrawOnTopLayer(paint, [&](const RasterBackend::Target& target, const RasterBackend::Clip& clip,
                            const Paint& p) { backend_->DrawPath(target, clip, path, matrix, p); });
}

void RasterCanvas::DrawRectWithMatrix(const Rect& rect, const Matrix& given, const Paint& paint) {
  if (!CanDraw()) return;
  // Copied for the same reason as in DrawPathWithMatrix.
  const Matrix matrix = given;
  DrawOnTopLayer(paint, [&](const RasterBackend::Target& target, const RasterBackend::Clip& clip,
                            const Paint& p) { backend_->DrawRect(target, clip, rect, matrix, p); });
}

void RasterCanvas::OnDrawPaint(const Paint& paint) {
  // Covering the clip's bounds in local space is enough to paint everything visible. The style is
  // forced to fill below, since a stroke would draw just the outline of that rectangle.
  Rect local = GetLocalClipBounds();
  if (local.IsEmpty()) return;
  Paint fill = paint;
  fill.SetStyle(Paint::Style::kFill);
  DrawRectWithMatrix(local, GetTotalMatrix(), fill);
}

void RasterCanvas::OnDrawRect(const Rect& rect, const Paint& paint) {
  DrawRectWithMatrix(rect, GetTotalMatrix(), paint);
}

void RasterCanvas::OnDrawRRect(const RoundedRectangle& rrect, const Paint& paint) {
  Path path;
  path.AddRRect(rrect);
  DrawPathWithMatrix(path, GetTotalMatrix(), paint);
}

void RasterCanvas::OnDrawOval(const Rect& oval, const Paint& paint) {
  Path path;
  path.AddOval(oval);
  DrawPathWithMatrix(path, GetTotalMatrix(), paint);
}

void RasterCanvas::OnDrawArc(const Rect& oval, float start_degrees, float sweep_degrees,
                             bool use_center, const Paint& paint) {
  DrawPathWithMatrix(ArcPath(oval, start_degrees, sweep_degrees, use_center), GetTotalMatrix(),
                     paint);
}

void RasterCanvas::OnDrawPoints(PointMode mode, size_t count, const Point points[],
                                const Paint& paint) {
  Path path;
  Paint stroke = paint;
  stroke.SetStyle(Paint::Style::kStroke);
  switch (mode) {
    case PointMode::kPoints: {
      // Each point is a dot of the stroke width: round caps make circles, others squares.
      float r = std::max(paint.stroke_width(), 1.0f) / 2;
      for (size_t i = 0; i < count; ++i) {
        Rect dot =
            Rect::MakeLTRB(points[i].x - r, points[i].y - r, points[i].x + r, points[i].y + r);
        if (paint.stroke_cap() == Paint::Cap::kRound) {
          path.AddOval(dot);
        } else {
          path.AddRect(dot);
        }
      }
      // The dots already have the stroke width built into their size; stroking them would add it
      // again.
      stroke.SetStyle(Paint::Style::kFill);
      break;
    }
    case PointMode::kLines:
      // Points are taken in pairs and an odd last one is dropped: with 5 points the loop runs for
      // i = 0 and 2. Testing i + 1 instead of count - 1 also keeps a count of 0 from wrapping
      // around.
      for (size_t i = 0; i + 1 < count; i += 2) {
        path.MoveTo(points[i].x, points[i].y);
        path.LineTo(points[i + 1].x, points[i + 1].y);
      }
      break;
    case PointMode::kPolygon:
      path.MoveTo(points[0].x, points[0].y);
      for (size_t i = 1; i < count; ++i) path.LineTo(points[i].x, points[i].y);
      break;
  }
  DrawPathWithMatrix(path, GetTotalMatrix(), stroke);
}

void RasterCanvas::OnDrawPath(const Path& path, const Paint& paint) {
  DrawPathWithMatrix(path, GetTotalMatrix(), paint);
}

void RasterCanvas::OnDrawRegion(const Region& region, const Paint& paint) {
  Path path;
  // Unlike in OnClipRegion, the rectangles here are in local units and follow the total matrix.
  for (const IRect& r : region.Rects()) path.AddRect(Rect::Make(r));
  DrawPathWithMatrix(path, GetTotalMatrix(), paint);
}

void RasterCanvas::OnDrawImage(const Image* image, float left, float top, const Paint* paint) {
  Rect dst = Rect::MakeXYWH(left, top, image->width(), image->height());
  OnDrawImageRect(image, nullptr, dst, paint, SrcRectConstraint::kStrict);
}

void RasterCanvas::OnDrawImageRect(const Image* image, const Rect* src, const Rect& dst,
                                   const Paint* paint, SrcRectConstraint constraint) {
  if (!CanDraw()) return;
  const Bitmap* pixels = image->GetPixels();
  if (!pixels) return;
  Rect whole = Rect::MakeWH(image->width(), image->height());
  Rect source = src ? src->MakeSorted() : whole;
  Rect target_rect = dst;
  if (!whole.Contains(source)) {
    // Only the part of the source inside the image is drawn, into the matching part of dst.
    Matrix to_dst = Matrix::MakeRectToRect(source, dst);
    if (!source.Intersect(whole)) return;
    target_rect = to_dst.MapRect(source);
  }
  Paint p = paint ? *paint : Paint();
  p.SetStyle(Paint::Style::kFill);
  DrawOnTopLayer(p, [&](const RasterBackend::Target& target, const RasterBackend::Clip& clip,
                        const Paint& inner) {
    // The total matrix is read here, after any filter layer has been opened, so no copy of it is
    // needed.
    backend_->DrawImageRect(target, clip, *pixels, source, target_rect, GetTotalMatrix(), inner);
  });
}

namespace {

// Adds `count` coverage values of `from` to those of `to`, saturating at 255: sixteen at a time
// where the processor has 128-bit saturating adds, eight at a time in a 64-bit word (the sum of
// each byte pair without carries between bytes, and every byte whose sum passed 255 set to
// 255), then one by one.
void AddCoverage(uint8_t* to, const uint8_t* from, int32_t count) {
  constexpr uint64_t kHigh = 0x8080808080808080u;
  constexpr uint64_t kLow = 0x7f7f7f7f7f7f7f7fu;
  int32_t i = 0;
#if defined(__SSE2__)
  // Each loop leaves its remainder to the next: with 29 values, this one takes 16, the 64-bit one
  // 8 and the last one 5. The loads are unaligned because glyph rows can start at any address.
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_adds_epu8(a, b));
  }
#endif
  for (; i + 8 <= count; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, to + i, 8);
    std::memcpy(&b, from + i, 8);
    // Adding only the low 7 bits of each byte cannot spill into its neighbour; the top bits are
    // put back by the xor. For bytes 200 and 100, low is 72 + 100 = 172, and flipping the top bit
    // gives 44, which is 300 - 256.
    const uint64_t low = (a & kLow) + (b & kLow);
    const uint64_t sum = low ^ ((a ^ b) & kHigh);
    // A byte overflows if both top bits are set, or if one is set and the low bits carried into
    // it. In the example 200 and 100 differ in the top bit and 172 has it set, so the byte counts
    // as overflowed.
    const uint64_t carry = ((a & b) | ((a ^ b) & low)) & kHigh;
    // The shift leaves 0 or 1 in each byte, so the multiplication fills just the overflowed bytes
    // with 255; 44 becomes 255. For 100 + 100 there is no carry and 200 stays.
    const uint64_t result = sum | ((carry >> 7) * 0xff);
    std::memcpy(to + i, &result, 8);
  }
  for (; i < count; ++i) {
    const uint32_t sum = uint32_t{to[i]} + from[i];
    to[i] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
  }
}

// Holding the mask by shared pointer keeps its pixels alive until they are added up, whatever the
// glyph cache does in between.
struct PlacedGlyph {
  std::shared_ptr<const win::GlyphMask> mask;
  IPoint at;  // device pixel of the glyph origin
};

}  // namespace

// Works in three passes: find the glyph masks and their common box, add the visible parts into a
// single coverage mask, then paint through that mask once. Painting once means that a translucent
// colour is not blended twice where glyphs overlap.
void RasterCanvas::OnDrawTextBlob(const TextBlob* blob, float x, float y, const Paint& paint) {
  if (!CanDraw()) return;
  // A copy: an image filter's layer may move the state that holds the total matrix.
  const Matrix ctm = GetTotalMatrix();
  // Stroked text, and any text under perspective, is drawn as the glyphs' outlines: a mask made
  // for the affine part would not follow the projection.
  if (paint.style() != Paint::Style::kFill || ctm.HasPerspective()) {
    DrawPathWithMatrix(TextBlobOutlines(*blob, x, y), ctm, paint);
    return;
  }
  // Glyph masks first, with the device box they cover together.
  std::vector<PlacedGlyph> placed;
  placed.reserve(blob->glyph_count());
  // Scratch lists of one run at a time, kept per thread so that no draw allocates them.
  thread_local std::vector<GlyphKey> keys;
  thread_local std::vector<IPoint> places;
  thread_local std::vector<std::shared_ptr<const win::GlyphMask>> masks;
  IRect box;
  for (const TextBlob::Run& run : blob->runs()) {
    base::RefPtr<Typeface> face = run.font.ResolvedTypeface();
    if (!face) continue;
    // Only the scale and skew terms go into the key, so a glyph at another place can reuse its
    // mask. Glyph id and phase are filled in per glyph below.
    Matrix device = Matrix::Concat(ctm, run.font.GlyphMatrix());
    GlyphKey key{face->unique_id(),
                 0,
                 0,
                 run.font.embolden,
                 device.scale_x(),
                 device.skew_x(),
                 device.skew_y(),
                 device.scale_y()};
    // The run's glyph keys and device places first, then their masks in one lookup.
    keys.clear();
    places.clear();
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
      Point origin = ctm.MapPoint({run.positions[i].x + x, run.positions[i].y + y});
      // The limit keeps the rounded positions, with a mask's offsets added, well inside the 32-bit
      // range; infinities and NaN have no pixel to go to.
      if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || std::fabs(origin.x) > 1e8f ||
          std::fabs(origin.y) > 1e8f) {
        continue;
      }
      key.glyph = run.glyphs[i];
      int32_t px = 0;
      // Horizontally the position splits into a pixel and a phase that is part of the key;
      // vertically it is rounded to a whole pixel, so 20.6 becomes 21.
      SnapGlyphX(origin.x, &px, &key.phase);
      // Both lists grow together and a skipped glyph enters neither, so index i means the same
      // glyph in keys, places and masks.
      keys.push_back(key);
      places.push_back({px, static_cast<int32_t>(std::lround(origin.y))});
    }
    masks.resize(keys.size());
    FindOrRenderGlyphs(*face, keys.data(), keys.size(), masks.data());
    for (size_t i = 0; i < keys.size(); ++i) {
      std::shared_ptr<const win::GlyphMask>& mask = masks[i];
      if (!mask || mask->width == 0 || mask->height == 0) continue;
      const IPoint at = places[i];
      box.Join(IRect::MakeXYWH(at.x + mask->left, at.y + mask->top, mask->width, mask->height));
      placed.push_back({std::move(mask), at});
    }
    // The list outlives the draw, so it must not go on holding masks.
    masks.clear();
  }
  // Cutting the box to the clip first keeps the coverage bitmap no larger than what can show,
  // however long the text is.
  if (!box.Intersect(clips_.back().bounds)) return;
  // One coverage mask for the whole blob: overlapping glyphs add up, saturating.
  Bitmap coverage;
  // Rows are padded to a multiple of four bytes, as cairo expects of image data: a width of 13
  // gives 16, and 16 stays 16.
  uint64_t stride = (static_cast<uint64_t>(box.width()) + 3) & ~uint64_t{3};
  if (!coverage.Allocate(
          ImageInfo::Make(box.width(), box.height(), ColorType::kAlpha8, AlphaType::kPremul),
          stride)) {
    return;
  }
  uint8_t* const pixels = coverage.pixels();
  const size_t row_bytes = coverage.row_bytes();
  for (const PlacedGlyph& g : placed) {
    IRect area =
        IRect::MakeXYWH(g.at.x + g.mask->left, g.at.y + g.mask->top, g.mask->width, g.mask->height);
    IRect kept = area;
    if (!kept.Intersect(box)) continue;
    const int32_t width = kept.width();
    const size_t from_stride = static_cast<size_t>(g.mask->width);
    // Skips the rows and columns of the glyph that the box cut off. For a glyph starting at x = 8
    // and a box at x = 10, reading starts at column 2 of the mask and writing at column 0 of the
    // coverage.
    const uint8_t* from = g.mask->pixels.data() +
                          static_cast<size_t>(kept.top - area.top) * from_stride +
                          (kept.left - area.left);
    uint8_t* to =
        pixels + static_cast<size_t>(kept.top - box.top) * row_bytes + (kept.left - box.left);
    for (int32_t row = kept.top; row < kept.bottom; ++row) {
      AddCoverage(to, from, width);
      from += from_stride;
      to += row_bytes;
    }
  }
  Paint fill = paint;
  fill.SetStyle(Paint::Style::kFill);
  DrawOnTopLayer(fill, [&](const RasterBackend::Target& target, const RasterBackend::Clip& clip,
                           const Paint& inner) {
    backend_->DrawCoverage(target, clip, coverage, {box.left, box.top}, ctm, inner);
  });
}

}  // namespace gfx2d
