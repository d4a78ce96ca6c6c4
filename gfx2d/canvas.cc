/*
 * Keeps the matrix and clip bounds of a drawing target and turns public calls into hooks that
 * subclasses override. Public draw methods drop or normalise bad arguments and then call their
 * hook; several default hooks restate the call in simpler terms, such as text as a blob or a ring
 * as a path. The state lives on the states_ stack, whose bottom entry is never popped. Its
 * clip_bounds is a device-space integer box around the clip, not the exact shape, and serves the
 * quick rejects. ForwardingCanvas repeats the calls on its targets while keeping its own stack in
 * step.
 */
#include "gfx2d/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gfx2d/picture.h"
#include "gfx2d/text_blob.h"

namespace gfx2d {

Canvas::Canvas(int32_t width, int32_t height)
    : Canvas(IRect::MakeWH(std::max(width, 0), std::max(height, 0))) {}

Canvas::Canvas(const IRect& device_bounds) : device_bounds_(device_bounds) {
  // Any empty or inverted box becomes the one default empty value before it is used as the base
  // clip.
  if (device_bounds_.IsEmpty()) device_bounds_ = {};
  states_.push_back({Matrix(), device_bounds_});
}

Canvas::~Canvas() = default;

// The count is taken before the push, so handing it to RestoreToCount undoes this save and
// whatever was saved after it. WillSave runs while the old state is still on top.
int32_t Canvas::Save() {
  int32_t count = GetSaveCount();
  WillSave();
  // push_back of the vector's own last element is valid even when the vector has to grow.
  states_.push_back(states_.back());
  return count;
}

int32_t Canvas::SaveLayer(const Rect* bounds, const Paint* paint) {
  LayerToSave rec;
  rec.bounds = bounds;
  rec.paint = paint;
  return SaveLayer(rec);
}

int32_t Canvas::SaveLayerAlpha(const Rect* bounds, uint32_t alpha) {
  Paint paint;
  // The hook gets a pointer to this local through rec.paint, so it is good only until SaveLayer
  // returns; a subclass that needs the paint later has to copy it.
  paint.SetAlpha(alpha);
  return SaveLayer(bounds, alpha == 255 ? nullptr : &paint);
}

int32_t Canvas::SaveLayer(const LayerToSave& rec) {
  int32_t count = GetSaveCount();
  // The layer's state starts as a copy; the clip narrows to the layer's bounds so that the layer
  // (and the hook that makes it) knows its device area.
  states_.push_back(states_.back());
  // With an image filter the bounds are not used to narrow the clip, because a filter can move or
  // spread pixels beyond them; kFilterPrevious brings the narrowing back.
  if (rec.bounds &&
      (!(rec.paint && rec.paint->image_filter()) || (rec.flags & kFilterPrevious) != 0)) {
    Rect device = GetTotalMatrix().MapRect(rec.bounds->MakeSorted());
    IRect clip = device.RoundOut();
    // Intersect returns false when nothing overlaps, so the empty clip is written explicitly.
    if (!states_.back().clip_bounds.Intersect(clip)) states_.back().clip_bounds = {};
  }
  GetSaveLayerStrategy(rec);
  return count;
}

void Canvas::Restore() {
  // The base state has to stay, since the other methods read states_.back() without a check. A
  // surplus Restore does nothing and calls no hook.
  if (states_.size() <= 1) return;
  // WillRestore sees the state that is about to go, DidRestore the one uncovered beneath it.
  WillRestore();
  states_.pop_back();
  DidRestore();
}

void Canvas::RestoreToCount(int32_t count) {
  // Zero and negative counts mean the base state, which Restore would refuse to pop; without the
  // clamp the loop would not end.
  if (count < 1) count = 1;
  while (GetSaveCount() > count) Restore();
}

void Canvas::Translate(float dx, float dy) {
  if (dx == 0 && dy == 0) return;
  Concat(Matrix::MakeTranslate(dx, dy));
}

void Canvas::Scale(float sx, float sy) {
  if (sx == 1 && sy == 1) return;
  Concat(Matrix::MakeScale(sx, sy));
}

void Canvas::Rotate(float degrees) { Concat(Matrix::MakeRotate(degrees)); }

// The new matrix applies to points before the present one: after Translate(10, 0) and Scale(2, 2),
// the point (1, 1) lands at (12, 2). An identity changes nothing and reaches no hook.
void Canvas::Concat(const Matrix& matrix) {
  if (matrix.IsIdentity()) return;
  states_.back().matrix.PreConcat(matrix);
  DidConcat(matrix);
}

void Canvas::SetMatrix(const Matrix& matrix) {
  states_.back().matrix = matrix;
  // The type is worked out afresh on the stored copy, before the hook or a later clip asks the
  // matrix whether it is scale-translate.
  states_.back().matrix.RecomputeType();
  DidSetMatrix(matrix);
}

void Canvas::NarrowClip(const Rect& device_rect, ClipOp op, bool anti_alias) {
  IRect& clip = states_.back().clip_bounds;
  if (op == ClipOp::kDifference) {
    // Only a difference that covers the whole clip shrinks the conservative bounds.
    IRect inner = device_rect.Round();
    // The matrix test matters because only under scale and translation is device_rect the shape
    // itself rather than a box around it. Taking the left half away from a 100-wide clip leaves
    // the bounds 100 wide.
    if (inner.left <= clip.left && inner.top <= clip.top && inner.right >= clip.right &&
        inner.bottom >= clip.bottom && GetTotalMatrix().IsScaleTranslate()) {
      clip = {};
    }
    return;
  }
  // Antialiased edges touch partly covered pixels, so the box rounds outwards: 10.6 to 20.4
  // becomes 10 to 21, against 11 to 20 without antialiasing.
  IRect bounds = anti_alias ? device_rect.RoundOut() : device_rect.Round();
  if (!device_rect.IsFinite() || !clip.Intersect(bounds)) clip = {};
}

void Canvas::ClipRect(const Rect& rect, ClipOp op, bool anti_alias) {
  // rect_clip can stay set only while the clip is an intersection of axis-aligned rectangles. It
  // is part of the saved state, so Restore brings the earlier value back.
  if (op != ClipOp::kIntersect || !GetTotalMatrix().IsScaleTranslate()) {
    states_.back().rect_clip = false;
  }
  Rect sorted = rect.MakeSorted();
  if (!sorted.IsFinite()) {
    // Intersecting with a rectangle that has no finite area leaves nothing; subtracting one
    // removes nothing.
    if (op == ClipOp::kIntersect) states_.back().clip_bounds = {};
    return;
  }
  OnClipRect(sorted, op, anti_alias);
}

void Canvas::ClipRRect(const RoundedRectangle& rrect, ClipOp op, bool anti_alias) {
  // Taking the rectangle route lets rect_clip survive a rounded rectangle with square corners.
  if (rrect.IsRect()) {
    ClipRect(rrect.rect(), op, anti_alias);
    return;
  }
  states_.back().rect_clip = false;
  OnClipRRect(rrect, op, anti_alias);
}

void Canvas::ClipPath(const Path& path, ClipOp op, bool anti_alias) {
  states_.back().rect_clip = false;
  OnClipPath(path, op, anti_alias);
}

void Canvas::ClipRegion(const Region& region, ClipOp op) {
  if (op != ClipOp::kIntersect || !region.IsRect()) states_.back().rect_clip = false;
  OnClipRegion(region, op);
}

// Made on the first call and owned by the canvas; later calls return the same object.
CanvasMetaData& Canvas::GetMetaData() {
  if (!meta_data_) meta_data_ = std::make_unique<CanvasMetaData>();
  return *meta_data_;
}

// Only the size is known at this level, so colour and alpha types are reported as unknown.
ImageInfo Canvas::GetImageInfo() const {
  return ImageInfo::Make(device_bounds_.width(), device_bounds_.height(), ColorType::kUnknown,
                         AlphaType::kUnknown);
}

bool Canvas::PeekPixels(Pixmap* out) {
  *out = Pixmap();
  return false;
}

bool Canvas::WritePixels(const ImageInfo& info, const void* pixels, size_t row_bytes, int32_t x,
                         int32_t y) {
  return false;
}

// Either output may be null. Both are given relative to the top layer's origin: with the layer at
// (30, 40), a point that maps to device (35, 45) comes out as (5, 5).
void Canvas::DescribeTopLayer(Matrix* matrix, IRect* clip_bounds) const {
  IPoint origin = TopLayerOrigin();
  if (matrix) {
    *matrix = Matrix::Concat(
        Matrix::MakeTranslate(static_cast<float>(-origin.x), static_cast<float>(-origin.y)),
        GetTotalMatrix());
  }
  if (clip_bounds) {
    *clip_bounds = GetDeviceClipBounds();
    if (!clip_bounds->IsEmpty()) clip_bounds->Offset(-origin.x, -origin.y);
  }
}

void Canvas::DrawBitmap(const Bitmap& bitmap, float left, float top, const Paint* paint) {
  if (bitmap.IsNull() || bitmap.IsEmpty()) return;
  OnDrawBitmap(bitmap, left, top, paint);
}

void Canvas::OnDrawBitmap(const Bitmap& bitmap, float left, float top, const Paint* paint) {
  // The local reference keeps the image alive during the draw. If no image could be made,
  // DrawImage ignores the null.
  base::RefPtr<Image> image = Image::MakeFromBitmap(bitmap);
  DrawImage(image.get(), left, top, paint);
}

void Canvas::DrawAnnotation(const Rect& rect, const char* key, const base::RefPtr<Data>& data) {
  // The hook takes the data by reference, so a null handle has to stop here.
  if (!data || !key) return;
  OnDrawAnnotation(rect, key, *data);
}

void Canvas::OnClipRect(const Rect& rect, ClipOp op, bool anti_alias) {
  bool axis_aligned = GetTotalMatrix().IsScaleTranslate();
  Rect device = GetTotalMatrix().MapRect(rect);
  // A rotated rectangle only bounds the clip; a difference by it cannot shrink the bounds.
  if (op == ClipOp::kDifference && !axis_aligned) return;
  // Under rotation, device is the box around the turned rectangle, so it rounds outwards even
  // without antialiasing.
  NarrowClip(device, op, anti_alias || !axis_aligned);
}

void Canvas::OnClipRRect(const RoundedRectangle& rrect, ClipOp op, bool anti_alias) {
  // The corners of the rounded rectangle would remain, so the bounds are left as they are. An
  // intersect uses the enclosing rectangle, rounded outwards whatever anti_alias says.
  if (op == ClipOp::kDifference) return;
  NarrowClip(GetTotalMatrix().MapRect(rrect.rect()), op, true);
}

void Canvas::OnClipPath(const Path& path, ClipOp op, bool anti_alias) {
  // An inverse intersect keeps everything outside the shape; a plain difference keeps the rest.
  bool keeps_inside = (op == ClipOp::kIntersect) != path.IsInverseFillType();
  if (!keeps_inside) return;
  if (path.IsEmpty()) {
    states_.back().clip_bounds = {};
    return;
  }
  NarrowClip(GetTotalMatrix().MapRect(path.GetBounds()), ClipOp::kIntersect, true);
}

void Canvas::OnClipRegion(const Region& region, ClipOp op) {
  // The region is taken in device coordinates; no matrix is applied to it. A difference is worked
  // out exactly, so removing the left half of a 100-wide clip does shrink the bounds to the right
  // half.
  IRect& clip = states_.back().clip_bounds;
  if (op == ClipOp::kDifference) {
    Region rest(clip);
    rest.Op(region, Region::Op::kDifference);
    clip = rest.GetBounds();
    return;
  }
  if (!clip.Intersect(region.GetBounds())) clip = {};
}

// True means the rectangle can be skipped; false only means that it may show. An empty clip and a
// non-finite rectangle are both rejected.
bool Canvas::QuickReject(const Rect& rect) const {
  const IRect& clip = states_.back().clip_bounds;
  if (clip.IsEmpty()) return true;
  Rect sorted = rect.MakeSorted();
  if (!sorted.IsFinite()) return true;
  Rect device = GetTotalMatrix().MapRect(sorted);
  // Grown by one pixel: antialiased edges may touch the pixel next to the bounds.
  device.Outset(1, 1);
  return !device.Intersects(Rect::Make(clip));
}

bool Canvas::QuickReject(const Path& path) const {
  // An inverse fill paints outside the path's bounds, so only an empty clip can rule it out.
  if (path.IsInverseFillType()) return IsClipEmpty();
  return QuickReject(path.GetBounds());
}

Rect Canvas::GetLocalClipBounds() const {
  IRect clip = states_.back().clip_bounds;
  if (clip.IsEmpty()) return {};
  Matrix inverse;
  // A matrix that flattens the plane, such as a scale by 0, has no inverse, and the answer is then
  // the empty rectangle.
  if (!GetTotalMatrix().Invert(&inverse)) return {};
  Rect device = Rect::Make(clip);
  // The same one-pixel margin as in QuickReject: under a scale of 2, a device clip of 0 to 100
  // gives local bounds of -0.5 to 50.5.
  device.Outset(1, 1);
  return inverse.MapRect(device);
}

void Canvas::DrawColor(Color color, BlendMode mode) {
  Paint paint(color);
  paint.SetBlendMode(mode);
  DrawPaint(paint);
}

void Canvas::DrawPaint(const Paint& paint) { OnDrawPaint(paint); }

void Canvas::DrawRect(const Rect& rect, const Paint& paint) {
  // Hooks receive sorted rectangles, so an override need not handle swapped edges.
  OnDrawRect(rect.MakeSorted(), paint);
}

void Canvas::DrawRRect(const RoundedRectangle& rrect, const Paint& paint) {
  // Simple shapes go to the rectangle and oval hooks, so OnDrawRRect sees neither. An empty shape
  // is dropped only for a plain fill, since a stroke can still leave a mark.
  if (rrect.IsRect()) {
    DrawRect(rrect.rect(), paint);
    return;
  }
  if (rrect.kind() == RoundedRectangle::Kind::kOval) {
    DrawOval(rrect.rect(), paint);
    return;
  }
  if (rrect.IsEmpty() && paint.style() == Paint::Style::kFill) return;
  OnDrawRRect(rrect, paint);
}

void Canvas::DrawDRRect(const RoundedRectangle& outer, const RoundedRectangle& inner,
                        const Paint& paint) {
  if (outer.IsEmpty()) return;
  if (inner.IsEmpty()) {
    DrawRRect(outer, paint);
    return;
  }
  OnDrawDRRect(outer, inner, paint);
}

void Canvas::OnDrawDRRect(const RoundedRectangle& outer, const RoundedRectangle& inner,
                          const Paint& paint) {
  Path path;
  path.AddRRect(outer);
  path.AddRRect(inner);
  // Even-odd makes the inner shape a hole whichever way the two contours run, because points
  // inside it are enclosed twice.
  path.SetFillType(Path::FillType::kEvenOdd);
  OnDrawPath(path, paint);
}

void Canvas::DrawOval(const Rect& oval, const Paint& paint) {
  OnDrawOval(oval.MakeSorted(), paint);
}

void Canvas::DrawCircle(float cx, float cy, float radius, const Paint& paint) {
  // DrawOval sorts its rectangle, so a radius of -5 would otherwise draw as a circle of radius 5.
  if (radius < 0) radius = 0;
  DrawOval(Rect::MakeLTRB(cx - radius, cy - radius, cx + radius, cy + radius), paint);
}

void Canvas::DrawArc(const Rect& oval, float start_degrees, float sweep_degrees, bool use_center,
                     const Paint& paint) {
  if (sweep_degrees == 0 || !std::isfinite(sweep_degrees) || !std::isfinite(start_degrees)) return;
  OnDrawArc(oval.MakeSorted(), start_degrees, sweep_degrees, use_center, paint);
}

Path Canvas::ArcPath(const Rect& oval, float start_degrees, float sweep_degrees, bool use_center) {
  Path path;
  float sweep = std::clamp(sweep_degrees, -360.0f, 360.0f);
  // A full turn without the centre is a plain oval. With the centre it goes on to the conics
  // below, which keep the lines to the middle.
  if (std::fabs(sweep) >= 360 && !use_center) {
    path.AddOval(oval);
    return path;
  }
  // Conics of at most 90 degrees each, weight cos(half the angle).
  float cx = oval.CenterX(), cy = oval.CenterY();
  float rx = oval.width() / 2, ry = oval.height() / 2;
  auto at = [&](double degrees) {
    double r = degrees * std::numbers::pi / 180;
    return Point{static_cast<float>(cx + rx * std::cos(r)),
                 static_cast<float>(cy + ry * std::sin(r))};
  };
  Point start = at(start_degrees);
  if (use_center) {
    path.MoveTo(cx, cy);
    path.LineTo(start.x, start.y);
  } else {
    path.MoveTo(start.x, start.y);
  }
  // A sweep of 200 degrees gives 3 pieces of about 66.7 each. At least one piece keeps the
  // division below valid for a zero sweep, and no piece passes 90 degrees, so w stays at about
  // 0.707 or more.
  int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 90)));
  double step = double{sweep} / pieces;
  for (int i = 0; i < pieces; ++i) {
    double a0 = start_degrees + step * i, a1 = a0 + step;
    double half = step / 2 * std::numbers::pi / 180;
    double w = std::cos(half);
    // The control point is where the tangents at the ends meet: the middle direction at 1/w.
    double mid = (a0 + a1) / 2 * std::numbers::pi / 180;
    // For a quarter of the unit circle from 0 degrees the middle is 45 and w is cos 45, so the
    // control point is (1, 1), the corner of the enclosing square.
    Point c{static_cast<float>(cx + rx * std::cos(mid) / w),
            static_cast<float>(cy + ry * std::sin(mid) / w)};
    Point e = at(a1);
    path.ConicTo(c.x, c.y, e.x, e.y, static_cast<float>(w));
  }
  if (use_center) path.Close();
  return path;
}

void Canvas::DrawLine(float x0, float y0, float x1, float y1, const Paint& paint) {
  Point points[2] = {{x0, y0}, {x1, y1}};
  // Lines have no hook of their own; a subclass sees them as two points in kLines mode.
  DrawPoints(PointMode::kLines, 2, points, paint);
}

void Canvas::DrawPoints(PointMode mode, size_t count, const Point points[], const Paint& paint) {
  if (count == 0 || !points) return;
  OnDrawPoints(mode, count, points, paint);
}

void Canvas::DrawPath(const Path& path, const Paint& paint) {
  // An inverse path with no contours covers everything, so it still has to be drawn.
  if (path.IsEmpty() && !path.IsInverseFillType()) return;
  OnDrawPath(path, paint);
}

void Canvas::DrawRegion(const Region& region, const Paint& paint) {
  if (region.IsEmpty()) return;
  OnDrawRegion(region, paint);
}

void Canvas::DrawImage(const Image* image, float left, float top, const Paint* paint) {
  if (!image) return;
  OnDrawImage(image, left, top, paint);
}

void Canvas::DrawImageRect(const Image* image, const Rect* src, const Rect& dst, const Paint* paint,
                           SrcRectConstraint constraint) {
  if (!image || dst.MakeSorted().IsEmpty()) return;
  if (src && src->MakeSorted().IsEmpty()) return;
  // dst is sorted for the hook, but src is only tested and passed on as given.
  OnDrawImageRect(image, src, dst.MakeSorted(), paint, constraint);
}

void Canvas::DrawText(const void* text, size_t byte_length, float x, float y, const Paint& paint) {
  if (!text || byte_length == 0) return;
  OnDrawText(text, byte_length, x, y, paint);
}

void Canvas::DrawPosText(const void* text, size_t byte_length, const Point positions[],
                         const Paint& paint) {
  if (!text || byte_length == 0 || !positions) return;
  OnDrawPosText(text, byte_length, positions, paint);
}

void Canvas::DrawTextBlob(const TextBlob* blob, float x, float y, const Paint& paint) {
  if (!blob) return;
  Rect bounds = blob->bounds().MakeOffset(x, y);
  if (paint.style() != Paint::Style::kFill) {
    // A stroke reaches past the outline by half its width, further at mitred corners.
    const float reach = paint.stroke_width() * std::max(1.0f, paint.stroke_miter());
    bounds.Outset(reach, reach);
  }
  if (QuickReject(bounds)) return;
  OnDrawTextBlob(blob, x, y, paint);
}

void Canvas::OnDrawText(const void* text, size_t byte_length, float x, float y,
                        const Paint& paint) {
  // Default text drawing goes through a blob, so a subclass that handles blobs gets plain text as
  // well; a null blob is ignored by DrawTextBlob.
  base::RefPtr<TextBlob> blob = TextBlob::MakeFromText(text, byte_length, paint);
  DrawTextBlob(blob.get(), x, y, paint);
}

void Canvas::OnDrawPosText(const void* text, size_t byte_length, const Point positions[],
                           const Paint& paint) {
  base::RefPtr<TextBlob> blob = TextBlob::MakeFromPosText(text, byte_length, positions, paint);
  // The positions already place the glyphs, so the blob is drawn at the origin.
  DrawTextBlob(blob.get(), 0, 0, paint);
}

void Canvas::DrawPicture(const Picture* picture, const Matrix* matrix, const Paint* paint) {
  if (!picture) return;
  OnDrawPicture(picture, matrix, paint);
}

void Canvas::OnDrawPicture(const Picture* picture, const Matrix* matrix, const Paint* paint) {
  Rect cull = picture->cull_rect();
  // The matrix is not on the stack yet, so the cull rectangle is mapped by hand before the test.
  if (matrix) cull = matrix->MapRect(cull);
  if (QuickReject(cull)) return;
  int32_t count = GetSaveCount();
  if (paint) {
    Rect bounds = picture->cull_rect();
    SaveLayer(&bounds, paint);
  } else {
    Save();
  }
  if (matrix) Concat(*matrix);
  picture->Playback(this);
  // Also closes any saves that the playback left open, so the caller's state comes back whole.
  RestoreToCount(count);
}

// Forwarding.

void ForwardingCanvas::WillSave() {
  for (Canvas* c : targets_) c->Save();
}

Canvas::SaveLayerStrategy ForwardingCanvas::GetSaveLayerStrategy(const LayerToSave& rec) {
  // The targets make the layers themselves. This canvas asks for none, though Canvas::SaveLayer
  // has already pushed its state, so the depths stay matched.
  for (Canvas* c : targets_) c->SaveLayer(rec);
  return SaveLayerStrategy::kNoLayer;
}

void ForwardingCanvas::WillRestore() {
  // Canvas::Restore returns before this hook at the base state, so surplus restores do not reach
  // the targets.
  for (Canvas* c : targets_) c->Restore();
}

void ForwardingCanvas::DidConcat(const Matrix& matrix) {
  for (Canvas* c : targets_) c->Concat(matrix);
}

void ForwardingCanvas::DidSetMatrix(const Matrix& matrix) {
  // Replaces each target's whole matrix, including any transform it had before the forwarding
  // began.
  for (Canvas* c : targets_) c->SetMatrix(matrix);
}

void ForwardingCanvas::OnClipRect(const Rect& rect, ClipOp op, bool anti_alias) {
  // Targets get the rectangle in local coordinates and map it with their own matrix. The base call
  // then narrows this canvas's own bounds, which its clip queries and QuickReject read.
  for (Canvas* c : targets_) c->ClipRect(rect, op, anti_alias);
  NoDrawCanvas::OnClipRect(rect, op, anti_alias);
}

void ForwardingCanvas::OnClipRRect(const RoundedRectangle& rrect, ClipOp op, bool anti_alias) {
  for (Canvas* c : targets_) c->ClipRRect(rrect, op, anti_alias);
  NoDrawCanvas::OnClipRRect(rrect, op, anti_alias);
}

void ForwardingCanvas::OnClipPath(const Path& path, ClipOp op, bool anti_alias) {
  for (Canvas* c : targets_) c->ClipPath(path, op, anti_alias);
  NoDrawCanvas::OnClipPath(path, op, anti_alias);
}

void ForwardingCanvas::OnClipRegion(const Region& region, ClipOp op) {
  for (Canvas* c : targets_) c->ClipRegion(region, op);
  NoDrawCanvas::OnClipRegion(region, op);
}

void ForwardingCanvas::OnDrawPaint(const Paint& paint) {
  // Draws go through the targets' public methods, so each target applies its own checks and picks
  // its own hook.
  for (Canvas* c : targets_) c->DrawPaint(paint);
}

void ForwardingCanvas::OnDrawRect(const Rect& rect, const Paint& paint) {
  for (Canvas* c : targets_) c->DrawRect(rect, paint);
}

void ForwardingCanvas::OnDrawRRect(const RoundedRectangle& rrect, const Paint& paint) {
  for (Canvas* c : targets_) c->DrawRRect(rrect, paint);
}

void ForwardingCanvas::OnDrawDRRect(const RoundedRectangle& outer, const RoundedRectangle& inner,
                                    const Paint& paint) {
  // Sends the ring whole instead of as the even-odd path of the base hook, so a target can draw it
  // its own way.
  for (Canvas* c : targets_) c->DrawDRRect(outer, inner, paint);
}

void ForwardingCanvas::OnDrawOval(const Rect& oval, const Paint& paint) {
  for (Canvas* c : targets_) c->DrawOval(oval, paint);
}

void ForwardingCanvas::OnDrawArc(const Rect& oval, float start_degrees, float sweep_degrees,
                                 bool use_center, const Paint& paint) {
  for (Canvas* c : targets_) c->DrawArc(oval, start_degrees, sweep_degrees, use_center, paint);
}

void ForwardingCanvas::OnDrawPoints(PointMode mode, size_t count, const Point points[],
                                    const Paint& paint) {
  for (Canvas* c : targets_) c->DrawPoints(mode, count, points, paint);
}

void ForwardingCanvas::OnDrawPath(const Path& path, const Paint& paint) {
  for (Canvas* c : targets_) c->DrawPath(path, paint);
}

void ForwardingCanvas::OnDrawRegion(const Region& region, const Paint& paint) {
  for (Canvas* c : targets_) c->DrawRegion(region, paint);
}

void ForwardingCanvas::OnDrawImage(const Image* image, float left, float top, const Paint* paint) {
  for (Canvas* c : targets_) c->DrawImage(image, left, top, paint);
}

void ForwardingCanvas::OnDrawImageRect(const Image* image, const Rect* src, const Rect& dst,
                                       const Paint* paint, SrcRectConstraint constraint) {
  for (Canvas* c : targets_) c->DrawImageRect(image, src, dst, paint, constraint);
}

void ForwardingCanvas::OnDrawPicture(const Picture* picture, const Matrix* matrix,
                                     const Paint* paint) {
  // The picture is handed over unplayed; culling, saving and playback are left to each target.
  for (Canvas* c : targets_) c->DrawPicture(picture, matrix, paint);
}

}  // namespace gfx2d

namespace gfx2d {

void ForwardingCanvas::OnDrawText(const void* text, size_t byte_length, float x, float y,
                                  const Paint& paint) {
  // The raw text is passed on, so no blob is made here and targets with their own text hook still
  // see it.
  for (Canvas* c : targets_) c->DrawText(text, byte_length, x, y, paint);
}

void ForwardingCanvas::OnDrawPosText(const void* text, size_t byte_length, const Point positions[],
                                     const Paint& paint) {
  for (Canvas* c : targets_) c->DrawPosText(text, byte_length, positions, paint);
}

void ForwardingCanvas::OnDrawTextBlob(const TextBlob* blob, float x, float y, const Paint& paint) {
  // Canvas::DrawTextBlob has already tested the blob against this canvas's clip, so a blob outside
  // it does not get here.
  for (Canvas* c : targets_) c->DrawTextBlob(blob, x, y, paint);
}

void ForwardingCanvas::OnDrawBitmap(const Bitmap& bitmap, float left, float top,
                                    const Paint* paint) {
  for (Canvas* c : targets_) c->DrawBitmap(bitmap, left, top, paint);
}

void ForwardingCanvas::OnDrawAnnotation(const Rect& rect, const char* key, const Data& data) {
  // The hook has a plain reference but the targets' DrawAnnotation takes a counted handle, so the
  // same object is wrapped again rather than copied.
  base::RefPtr<Data> shared(const_cast<Data*>(&data));
  for (Canvas* c : targets_) c->DrawAnnotation(rect, key, shared);
}

}  // namespace gfx2d
