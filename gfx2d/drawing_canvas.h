// DrawingCanvas: the interface the document engine paints through, shaped after Canvas but
// taking shared objects (images, text blobs, pictures, display lists, annotation data) as
// counted references, which each call drops when it returns. DirectDrawingCanvas draws at once
// into one Canvas, which it either borrows or owns (made over a bitmap).
//
//   gfx2d::Bitmap bitmap;
//   bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(200, 100));
//   gfx2d::DirectDrawingCanvas canvas(bitmap);                 // owns a raster canvas
//   canvas.Clear(gfx2d::kColorWhite);
//   canvas.DrawTextBlob(blob, 10, 40, paint);
//   canvas.DrawDisplayList(list);                              // plays, then drops the list
//
// Apart from Annotate, DrawDisplayList and DrawRecord every operation is the canvas's own.
// One thread at a time; a borrowed canvas must outlive the DirectDrawingCanvas.

#ifndef GFX2D_DRAWING_CANVAS_H_
#define GFX2D_DRAWING_CANVAS_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/canvas.h"
#include "gfx2d/data.h"
#include "gfx2d/display_list.h"
#include "gfx2d/picture.h"
#include "gfx2d/text_blob.h"

namespace gfx2d {

// The kinds Annotate takes: a link to an address over a rectangle, a named destination at a
// point (the rectangle's left and top), a link to a named destination over a rectangle.
enum class AnnotationKind : int32_t { kUrl = 0, kNamedDestination = 1, kLinkToDestination = 2 };

class DrawingCanvas {
 public:
  virtual ~DrawingCanvas() = default;

  virtual CanvasMetaData& GetMetaData() = 0;
  virtual ImageInfo GetImageInfo() const = 0;
  virtual void Flush() = 0;
  virtual ISize GetBaseLayerSize() const = 0;
  virtual bool WritePixels(const ImageInfo& info, const void* pixels, size_t row_bytes, int32_t x,
                           int32_t y) = 0;

  virtual int32_t Save() = 0;
  virtual int32_t SaveLayer(const Rect* bounds, const Paint* paint) = 0;
  virtual int32_t SaveLayerAlpha(const Rect* bounds, uint8_t alpha) = 0;
  virtual void Restore() = 0;
  virtual int32_t GetSaveCount() const = 0;
  virtual void RestoreToCount(int32_t count) = 0;
  virtual void Translate(float dx, float dy) = 0;
  virtual void Scale(float sx, float sy) = 0;
  virtual void Rotate(float degrees) = 0;
  virtual void Concat(const Matrix& matrix) = 0;
  virtual void SetMatrix(const Matrix& matrix) = 0;

  virtual void ClipRect(const Rect& rect, ClipOp op, bool anti_alias) = 0;
  virtual void ClipRRect(const RoundedRectangle& rrect, ClipOp op, bool anti_alias) = 0;
  virtual void ClipPath(const Path& path, ClipOp op, bool anti_alias) = 0;
  virtual bool QuickReject(const Rect& rect) const = 0;
  virtual bool QuickReject(const Path& path) const = 0;
  virtual Rect GetLocalClipBounds() const = 0;
  // The bounds, and whether they are non-empty.
  virtual bool GetLocalClipBounds(Rect* bounds) const = 0;
  virtual IRect GetDeviceClipBounds() const = 0;
  virtual bool GetDeviceClipBounds(IRect* bounds) const = 0;

  virtual void DrawColor(Color color, BlendMode mode) = 0;
  // The colour drawn with the source blend mode.
  virtual void Clear(Color color) = 0;
  virtual void DrawLine(float x0, float y0, float x1, float y1, const Paint& paint) = 0;
  virtual void DrawRect(const Rect& rect, const Paint& paint) = 0;
  virtual void DrawIRect(const IRect& rect, const Paint& paint) = 0;
  virtual void DrawOval(const Rect& oval, const Paint& paint) = 0;
  virtual void DrawRRect(const RoundedRectangle& rrect, const Paint& paint) = 0;
  virtual void DrawDRRect(const RoundedRectangle& outer, const RoundedRectangle& inner,
                          const Paint& paint) = 0;
  virtual void DrawCircle(float cx, float cy, float radius, const Paint& paint) = 0;
  virtual void DrawArc(const Rect& oval, float start_degrees, float sweep_degrees, bool use_center,
                       const Paint& paint) = 0;
  virtual void DrawRoundRect(const Rect& rect, float rx, float ry, const Paint& paint) = 0;
  virtual void DrawPath(const Path& path, const Paint& paint) = 0;
  // A null image draws nothing.
  virtual void DrawImage(base::RefPtr<Image> image, float left, float top, const Paint* paint) = 0;
  virtual void DrawImageRect(base::RefPtr<Image> image, const Rect& src, const Rect& dst,
                             const Paint* paint, Canvas::SrcRectConstraint constraint) = 0;
  virtual void DrawBitmap(const Bitmap& bitmap, float left, float top, const Paint* paint) = 0;
  virtual void DrawText(const void* text, size_t byte_length, float x, float y,
                        const Paint& paint) = 0;
  virtual void DrawPosText(const void* text, size_t byte_length, const Point positions[],
                           const Paint& paint) = 0;
  virtual void DrawTextBlob(base::RefPtr<TextBlob> blob, float x, float y, const Paint& paint) = 0;
  // Plays the list (no abort callback), then drops the reference.
  virtual void DrawDisplayList(base::RefPtr<DisplayList> list) = 0;
  // Plays the picture (no abort callback), then drops the reference.
  virtual void DrawRecord(base::RefPtr<Picture> picture) = 0;

  virtual bool IsClipEmpty() const = 0;
  virtual bool IsClipRect() const = 0;
  virtual const Matrix& GetTotalMatrix() const = 0;
  virtual void DescribeTopLayer(Matrix* matrix, IRect* clip_bounds) const = 0;
  // The top layer's pixels; false with the empty pixmap when they cannot be addressed.
  virtual bool ToPixmap(Pixmap* out) = 0;
  // Adds an annotation of `kind` (any other value adds nothing); null data adds nothing. The
  // data reference is dropped afterwards.
  virtual void Annotate(int32_t kind, const Rect& rect, base::RefPtr<Data> data) = 0;
};

class DirectDrawingCanvas final : public DrawingCanvas {
 public:
  // Borrows `canvas`.
  explicit DirectDrawingCanvas(Canvas* canvas);
  // Owns a new raster canvas over `bitmap` (whose pixels are shared, so drawing shows in every
  // copy of the bitmap). `meta_data` (when given) fills the new canvas's metadata.
  explicit DirectDrawingCanvas(const Bitmap& bitmap, const CanvasMetaData* meta_data = nullptr);
  // Takes the other's canvas; the other keeps a pointer to it but no longer owns it.
  DirectDrawingCanvas(DirectDrawingCanvas&& other) noexcept;
  DirectDrawingCanvas& operator=(DirectDrawingCanvas&&) = delete;
  ~DirectDrawingCanvas() override;

  Canvas* canvas() const { return canvas_; }
  bool owns_canvas() const { return owned_canvas_ != nullptr; }

  CanvasMetaData& GetMetaData() override;
  ImageInfo GetImageInfo() const override;
  void Flush() override;
  ISize GetBaseLayerSize() const override;
  bool WritePixels(const ImageInfo& info, const void* pixels, size_t row_bytes, int32_t x,
                   int32_t y) override;
  int32_t Save() override;
  int32_t SaveLayer(const Rect* bounds, const Paint* paint) override;
  int32_t SaveLayerAlpha(const Rect* bounds, uint8_t alpha) override;
  void Restore() override;
  int32_t GetSaveCount() const override;
  void RestoreToCount(int32_t count) override;
  void Translate(float dx, float dy) override;
  void Scale(float sx, float sy) override;
  void Rotate(float degrees) override;
  void Concat(const Matrix& matrix) override;
  void SetMatrix(const Matrix& matrix) override;
  void ClipRect(const Rect& rect, ClipOp op, bool anti_alias) override;
  void ClipRRect(const RoundedRectangle& rrect, ClipOp op, bool anti_alias) override;
  void ClipPath(const Path& path, ClipOp op, bool anti_alias) override;
  bool QuickReject(const Rect& rect) const override;
  bool QuickReject(const Path& path) const override;
  Rect GetLocalClipBounds() const override;
  bool GetLocalClipBounds(Rect* bounds) const override;
  IRect GetDeviceClipBounds() const override;
  bool GetDeviceClipBounds(IRect* bounds) const override;
  void DrawColor(Color color, BlendMode mode) override;
  void Clear(Color color) override;
  void DrawLine(float x0, float y0, float x1, float y1, const Paint& paint) override;
  void DrawRect(const Rect& rect, const Paint& paint) override;
  void DrawIRect(const IRect& rect, const Paint& paint) override;
  void DrawOval(const Rect& oval, const Paint& paint) override;
  void DrawRRect(const RoundedRectangle& rrect, const Paint& paint) override;
  void DrawDRRect(const RoundedRectangle& outer, const RoundedRectangle& inner,
                  const Paint& paint) override;
  void DrawCircle(float cx, float cy, float radius, const Paint& paint) override;
  void DrawArc(const Rect& oval, float start_degrees, float sweep_degrees, bool use_center,
               const Paint& paint) override;
  void DrawRoundRect(const Rect& rect, float rx, float ry, const Paint& paint) override;
  void DrawPath(const Path& path, const Paint& paint) override;
  void DrawImage(base::RefPtr<Image> image, float left, float top, const Paint* paint) override;
  void DrawImageRect(base::RefPtr<Image> image, const Rect& src, const Rect& dst,
                     const Paint* paint, Canvas::SrcRectConstraint constraint) override;
  void DrawBitmap(const Bitmap& bitmap, float left, float top, const Paint* paint) override;
  void DrawText(const void* text, size_t byte_length, float x, float y,
                const Paint& paint) override;
  void DrawPosText(const void* text, size_t byte_length, const Point positions[],
                   const Paint& paint) override;
  void DrawTextBlob(base::RefPtr<TextBlob> blob, float x, float y, const Paint& paint) override;
  void DrawDisplayList(base::RefPtr<DisplayList> list) override;
  void DrawRecord(base::RefPtr<Picture> picture) override;
  bool IsClipEmpty() const override;
  bool IsClipRect() const override;
  const Matrix& GetTotalMatrix() const override;
  void DescribeTopLayer(Matrix* matrix, IRect* clip_bounds) const override;
  bool ToPixmap(Pixmap* out) override;
  void Annotate(int32_t kind, const Rect& rect, base::RefPtr<Data> data) override;

 private:
  Canvas* canvas_;
  std::unique_ptr<Canvas> owned_canvas_;
  // The pixels an owned raster canvas draws into, on the heap so that a move keeps its address.
  std::unique_ptr<Bitmap> bitmap_;
};

}  // namespace gfx2d

#endif  // GFX2D_DRAWING_CANVAS_H_
