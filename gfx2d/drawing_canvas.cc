/*
 * Forwards drawing, state and query calls to a single Canvas through canvas_, whether that canvas
 * is borrowed or was made here over a bitmap. Most methods pass their arguments straight on; the
 * rest adapt them, by turning counted references into raw pointers, skipping some null objects, or
 * building a matrix or rounded rectangle first. Save, clip and transform state lives in the canvas
 * and none is kept here, so calls made directly on a borrowed canvas mix with calls made through
 * this class.
 */
#include "gfx2d/drawing_canvas.h"

#include "gfx2d/raster_canvas.h"

namespace gfx2d {

// Leaves owned_canvas_ and bitmap_ null, which is what makes owns_canvas() false and keeps the
// destructor from deleting the caller's canvas.
DirectDrawingCanvas::DirectDrawingCanvas(Canvas* canvas) : canvas_(canvas) {}

DirectDrawingCanvas::DirectDrawingCanvas(const Bitmap& bitmap, const CanvasMetaData* meta_data)
    : bitmap_(std::make_unique<Bitmap>(bitmap)) {
  // The raster canvas is given the address of the heap copy, not of the caller's Bitmap object, so
  // the caller's object may go away while this one still draws.
  owned_canvas_ = std::make_unique<RasterCanvas>(bitmap_.get());
  canvas_ = owned_canvas_.get();
  // Assigns the contents into the new canvas's own metadata, so `meta_data` need not outlive the
  // constructor.
  if (meta_data) canvas_->GetMetaData() = *meta_data;
}

// Copying the raw pointer is enough, because moving a unique_ptr hands over the same heap object
// and canvas_ still points at it. If the source owned its canvas, its leftover pointer is good
// only while the new object lives.
DirectDrawingCanvas::DirectDrawingCanvas(DirectDrawingCanvas&& other) noexcept
    : canvas_(other.canvas_),
      owned_canvas_(std::move(other.owned_canvas_)),
      bitmap_(std::move(other.bitmap_)) {}

DirectDrawingCanvas::~DirectDrawingCanvas() = default;

// Returns a reference into the canvas, so writes through it change the canvas's metadata directly.
CanvasMetaData& DirectDrawingCanvas::GetMetaData() { return canvas_->GetMetaData(); }
ImageInfo DirectDrawingCanvas::GetImageInfo() const { return canvas_->GetImageInfo(); }
void DirectDrawingCanvas::Flush() { canvas_->Flush(); }
ISize DirectDrawingCanvas::GetBaseLayerSize() const { return canvas_->GetBaseLayerSize(); }
bool DirectDrawingCanvas::WritePixels(const ImageInfo& info, const void* pixels, size_t row_bytes,
                                      int32_t x, int32_t y) {
  return canvas_->WritePixels(info, pixels, row_bytes, x, y);
}

int32_t DirectDrawingCanvas::Save() { return canvas_->Save(); }
int32_t DirectDrawingCanvas::SaveLayer(const Rect* bounds, const Paint* paint) {
  return canvas_->SaveLayer(bounds, paint);
}
int32_t DirectDrawingCanvas::SaveLayerAlpha(const Rect* bounds, uint8_t alpha) {
  return canvas_->SaveLayerAlpha(bounds, alpha);
}
void DirectDrawingCanvas::Restore() { canvas_->Restore(); }
int32_t DirectDrawingCanvas::GetSaveCount() const { return canvas_->GetSaveCount(); }
// `count` belongs to the canvas's own numbering, as returned by GetSaveCount. With a borrowed
// canvas that includes saves made before this object existed.
void DirectDrawingCanvas::RestoreToCount(int32_t count) { canvas_->RestoreToCount(count); }
void DirectDrawingCanvas::Translate(float dx, float dy) { canvas_->Translate(dx, dy); }
void DirectDrawingCanvas::Scale(float sx, float sy) { canvas_->Scale(sx, sy); }
// Builds the rotation as a matrix and concatenates it, so it combines with the current transform
// instead of replacing it as SetMatrix does.
void DirectDrawingCanvas::Rotate(float degrees) { canvas_->Concat(Matrix::MakeRotate(degrees)); }
void DirectDrawingCanvas::Concat(const Matrix& matrix) { canvas_->Concat(matrix); }
void DirectDrawingCanvas::SetMatrix(const Matrix& matrix) { canvas_->SetMatrix(matrix); }

void DirectDrawingCanvas::ClipRect(const Rect& rect, ClipOp op, bool anti_alias) {
  canvas_->ClipRect(rect, op, anti_alias);
}
void DirectDrawingCanvas::ClipRRect(const RoundedRectangle& rrect, ClipOp op, bool anti_alias) {
  canvas_->ClipRRect(rrect, op, anti_alias);
}
void DirectDrawingCanvas::ClipPath(const Path& path, ClipOp op, bool anti_alias) {
  canvas_->ClipPath(path, op, anti_alias);
}
bool DirectDrawingCanvas::QuickReject(const Rect& rect) const { return canvas_->QuickReject(rect); }
bool DirectDrawingCanvas::QuickReject(const Path& path) const { return canvas_->QuickReject(path); }
Rect DirectDrawingCanvas::GetLocalClipBounds() const { return canvas_->GetLocalClipBounds(); }
// The bounds are written in both cases; a false result means that the rectangle stored is empty,
// not that it was left alone.
bool DirectDrawingCanvas::GetLocalClipBounds(Rect* bounds) const {
  *bounds = canvas_->GetLocalClipBounds();
  return !bounds->IsEmpty();
}
IRect DirectDrawingCanvas::GetDeviceClipBounds() const { return canvas_->GetDeviceClipBounds(); }
// As with the local bounds, `bounds` is overwritten even when the result is false, so it must not
// be null.
bool DirectDrawingCanvas::GetDeviceClipBounds(IRect* bounds) const {
  *bounds = canvas_->GetDeviceClipBounds();
  return !bounds->IsEmpty();
}

void DirectDrawingCanvas::DrawColor(Color color, BlendMode mode) {
  canvas_->DrawColor(color, mode);
}
// The source mode replaces the destination instead of blending over it, so clearing to a
// transparent colour erases, where ordinary blending would leave the old pixels.
void DirectDrawingCanvas::Clear(Color color) { canvas_->DrawColor(color, BlendMode::kSrc); }
void DirectDrawingCanvas::DrawLine(float x0, float y0, float x1, float y1, const Paint& paint) {
  canvas_->DrawLine(x0, y0, x1, y1, paint);
}
void DirectDrawingCanvas::DrawRect(const Rect& rect, const Paint& paint) {
  canvas_->DrawRect(rect, paint);
}
void DirectDrawingCanvas::DrawIRect(const IRect& rect, const Paint& paint) {
  canvas_->DrawIRect(rect, paint);
}
void DirectDrawingCanvas::DrawOval(const Rect& oval, const Paint& paint) {
  canvas_->DrawOval(oval, paint);
}
void DirectDrawingCanvas::DrawRRect(const RoundedRectangle& rrect, const Paint& paint) {
  canvas_->DrawRRect(rrect, paint);
}
void DirectDrawingCanvas::DrawDRRect(const RoundedRectangle& outer, const RoundedRectangle& inner,
                                     const Paint& paint) {
  canvas_->DrawDRRect(outer, inner, paint);
}
void DirectDrawingCanvas::DrawCircle(float cx, float cy, float radius, const Paint& paint) {
  canvas_->DrawCircle(cx, cy, radius, paint);
}
void DirectDrawingCanvas::DrawArc(const Rect& oval, float start_degrees, float sweep_degrees,
                                  bool use_center, const Paint& paint) {
  canvas_->DrawArc(oval, start_degrees, sweep_degrees, use_center, paint);
}
// Gives the four corners the same rx and ry, then takes the same path as DrawRRect.
void DirectDrawingCanvas::DrawRoundRect(const Rect& rect, float rx, float ry, const Paint& paint) {
  canvas_->DrawRRect(RoundedRectangle::MakeRectXY(rect, rx, ry), paint);
}
void DirectDrawingCanvas::DrawPath(const Path& path, const Paint& paint) {
  canvas_->DrawPath(path, paint);
}

// The by-value reference keeps the image alive until the canvas call returns, which is why a raw
// pointer can be passed on.
void DirectDrawingCanvas::DrawImage(base::RefPtr<Image> image, float left, float top,
                                    const Paint* paint) {
  if (image) canvas_->DrawImage(image.get(), left, top, paint);
}
// The canvas takes the source rectangle by pointer. Here it is a required reference, so the
// pointer is never null.
void DirectDrawingCanvas::DrawImageRect(base::RefPtr<Image> image, const Rect& src, const Rect& dst,
                                        const Paint* paint, Canvas::SrcRectConstraint constraint) {
  if (image) canvas_->DrawImageRect(image.get(), &src, dst, paint, constraint);
}
void DirectDrawingCanvas::DrawBitmap(const Bitmap& bitmap, float left, float top,
                                     const Paint* paint) {
  canvas_->DrawBitmap(bitmap, left, top, paint);
}
// The length counts bytes, not characters, so text in a multi-byte encoding needs its full encoded
// size.
void DirectDrawingCanvas::DrawText(const void* text, size_t byte_length, float x, float y,
                                   const Paint& paint) {
  canvas_->DrawText(text, byte_length, x, y, paint);
}
// The positions come without a length of their own, so the caller must supply enough entries for
// the text.
void DirectDrawingCanvas::DrawPosText(const void* text, size_t byte_length, const Point positions[],
                                      const Paint& paint) {
  canvas_->DrawPosText(text, byte_length, positions, paint);
}
void DirectDrawingCanvas::DrawTextBlob(base::RefPtr<TextBlob> blob, float x, float y,
                                       const Paint& paint) {
  canvas_->DrawTextBlob(blob.get(), x, y, paint);
}

// Plays straight into canvas_, so the list's operations do not pass back through the methods of
// this class. A null list draws nothing.
void DirectDrawingCanvas::DrawDisplayList(base::RefPtr<DisplayList> list) {
  if (list) list->Play(canvas_, nullptr);
}

// Like DrawDisplayList, replays directly on the underlying canvas and ignores a null picture.
void DirectDrawingCanvas::DrawRecord(base::RefPtr<Picture> picture) {
  if (picture) picture->Playback(canvas_, nullptr);
}

bool DirectDrawingCanvas::IsClipEmpty() const { return canvas_->IsClipEmpty(); }
bool DirectDrawingCanvas::IsClipRect() const { return canvas_->IsClipRect(); }
const Matrix& DirectDrawingCanvas::GetTotalMatrix() const { return canvas_->GetTotalMatrix(); }
void DirectDrawingCanvas::DescribeTopLayer(Matrix* matrix, IRect* clip_bounds) const {
  canvas_->DescribeTopLayer(matrix, clip_bounds);
}

// Succeeds only if the canvas reports pixels and their address is non-null. Peeking into a local
// first means that a failed attempt cannot leave partial values in `out`, which is reset to an
// empty pixmap instead.
bool DirectDrawingCanvas::ToPixmap(Pixmap* out) {
  Pixmap pixels;
  if (canvas_->PeekPixels(&pixels) && pixels.addr) {
    *out = pixels;
    return true;
  }
  *out = Pixmap();
  return false;
}

// `kind` is a plain integer, so the enumerators are cast for the comparison and any other number
// reaches the default, which adds nothing. The null check comes first and covers every kind.
void DirectDrawingCanvas::Annotate(int32_t kind, const Rect& rect, base::RefPtr<Data> data) {
  if (!data) return;
  switch (kind) {
    case static_cast<int32_t>(AnnotationKind::kUrl):
      canvas_->DrawAnnotation(rect, kAnnotationUrl, data);
      break;
    case static_cast<int32_t>(AnnotationKind::kNamedDestination):
      // A destination is a point, so the rectangle is collapsed onto its left and top: edges 10,
      // 20, 110, 40 become 10, 20, 10, 20, with no width or height.
      canvas_->DrawAnnotation(Rect::MakeLTRB(rect.left, rect.top, rect.left, rect.top),
                              kAnnotationDefineDestination, data);
      break;
    case static_cast<int32_t>(AnnotationKind::kLinkToDestination):
      // Unlike the destination it refers to, a link keeps its whole rectangle, since it covers an
      // area.
      canvas_->DrawAnnotation(rect, kAnnotationLinkToDestination, data);
      break;
    default:
      break;
  }
}

}  // namespace gfx2d
