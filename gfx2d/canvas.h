// Canvas: the drawing front end of the 2D library. It keeps the stack of saved states (each a
// matrix and a conservative device clip), answers quick-reject and clip-bounds queries, and
// hands every state change and draw to a virtual hook, which subclasses override to rasterise,
// record, forward or inspect.
//
//   gfx2d::RasterCanvas canvas(&bitmap);          // or a NoDrawCanvas, a PictureRecorder's ...
//   canvas.Save();
//   canvas.Translate(10, 10);
//   canvas.ClipRect(gfx2d::Rect::MakeWH(50, 50));
//   canvas.DrawRect(gfx2d::Rect::MakeWH(80, 20), paint);   // shows only inside the clip
//   canvas.Restore();
//
// Hooks: WillSave, GetSaveLayerStrategy (a layer's start), WillRestore / DidRestore, DidConcat /
// DidSetMatrix, one On* per clip kind (subclasses call the base to keep the clip bounds), and one
// On* per draw. The save count starts at 1; Restore at count 1 does nothing. Clips always narrow
// the clip: kIntersect keeps the overlap, kDifference removes the shape.
//
// Not thread-safe: one thread draws into a canvas at a time. The canvas borrows paints, paths and
// images only for the call; pictures it plays are referenced while they play.

#ifndef GFX2D_CANVAS_H_
#define GFX2D_CANVAS_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/data.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"
#include "gfx2d/matrix.h"
#include "gfx2d/paint.h"
#include "gfx2d/path.h"
#include "gfx2d/region.h"
#include "gfx2d/rounded_rectangle.h"

namespace gfx2d {

class Picture;
class TextBlob;

enum class ClipOp : int32_t { kDifference = 0, kIntersect = 1 };

// Annotation keys: a link to an address over a rectangle, a named destination at a point, and a
// link to a named destination over a rectangle.
inline constexpr char kAnnotationUrl[] = "link-url";
inline constexpr char kAnnotationDefineDestination[] = "define-destination";
inline constexpr char kAnnotationLinkToDestination[] = "link-to-destination";

// Name-value pairs a canvas carries for whoever draws into it (what kind of target it is, say).
using CanvasMetaData = std::map<std::string, std::string>;

class Canvas {
 public:
  // Save-layer flags.
  static constexpr int32_t kPreserveLcdText = 2;
  static constexpr int32_t kInitWithPrevious = 4;
  // The layer starts as the pixels under its bounds run through the paint's image filter (those
  // around the bounds feeding it too), and goes back over them without the filter: what lies
  // behind a box, filtered, within the box. Canvases that keep no pixels start it empty.
  static constexpr int32_t kFilterPrevious = 8;

  struct LayerToSave {
    const Rect* bounds = nullptr;  // local bounds of the layer, none for the whole clip
    const Paint* paint = nullptr;  // alpha, blend mode, colour and image filter applied at restore
    const ImageFilter* backdrop = nullptr;
    int32_t flags = 0;
  };
  enum class SaveLayerStrategy { kFullLayer, kNoLayer };
  enum class SrcRectConstraint : int32_t { kStrict = 0, kFast = 1 };
  enum class PointMode : int32_t { kPoints = 0, kLines = 1, kPolygon = 2 };

  // A canvas whose device is width x height pixels (negative sizes are taken as 0).
  Canvas(int32_t width, int32_t height);
  explicit Canvas(const IRect& device_bounds);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  virtual ~Canvas();

  // State. Save and SaveLayer return the save count before they push.
  int32_t Save();
  int32_t SaveLayer(const Rect* bounds, const Paint* paint);
  int32_t SaveLayer(const LayerToSave& rec);
  int32_t SaveLayerAlpha(const Rect* bounds, uint32_t alpha);
  void Restore();
  int32_t GetSaveCount() const { return static_cast<int32_t>(states_.size()); }
  void RestoreToCount(int32_t count);

  void Translate(float dx, float dy);
  void Scale(float sx, float sy);
  void Rotate(float degrees);
  void Concat(const Matrix& matrix);
  void SetMatrix(const Matrix& matrix);
  void ResetMatrix() { SetMatrix(Matrix()); }
  const Matrix& GetTotalMatrix() const { return states_.back().matrix; }

  void ClipRect(const Rect& rect, ClipOp op = ClipOp::kIntersect, bool anti_alias = false);
  void ClipRect(const Rect& rect, bool anti_alias) {
    ClipRect(rect, ClipOp::kIntersect, anti_alias);
  }
  void ClipRRect(const RoundedRectangle& rrect, ClipOp op = ClipOp::kIntersect,
                 bool anti_alias = false);
  void ClipRRect(const RoundedRectangle& rrect, bool anti_alias) {
    ClipRRect(rrect, ClipOp::kIntersect, anti_alias);
  }
  void ClipPath(const Path& path, ClipOp op = ClipOp::kIntersect, bool anti_alias = false);
  void ClipPath(const Path& path, bool anti_alias) {
    ClipPath(path, ClipOp::kIntersect, anti_alias);
  }
  // A region in device space: the matrix does not apply.
  void ClipRegion(const Region& region, ClipOp op = ClipOp::kIntersect);

  // True when nothing drawn inside `rect` (local) could show: outside the clip, empty or not
  // finite.
  bool QuickReject(const Rect& rect) const;
  bool QuickReject(const Path& path) const;
  // The clip's bounds in local space, grown by one device pixel for antialiasing; empty when the
  // clip is empty or the matrix cannot be inverted.
  Rect GetLocalClipBounds() const;
  // The clip's bounds in device space (conservative: difference clips do not shrink it).
  IRect GetDeviceClipBounds() const { return states_.back().clip_bounds; }
  bool IsClipEmpty() const { return states_.back().clip_bounds.IsEmpty(); }
  const IRect& device_bounds() const { return device_bounds_; }
  // True when the clip is one non-empty pixel rectangle (only axis-aligned rectangle clips made
  // it).
  bool IsClipRect() const { return !IsClipEmpty() && states_.back().rect_clip; }
  // The size of the base layer (the device).
  ISize GetBaseLayerSize() const { return {device_bounds_.width(), device_bounds_.height()}; }
  // The metadata store, made empty on first use and owned by the canvas.
  CanvasMetaData& GetMetaData();

  // Pixels. The base describes an unknown colour type of the device's size, grants no pixel
  // access and writes nothing; raster canvases override these.
  virtual ImageInfo GetImageInfo() const;
  // Sends pending work to the target; the base has none.
  virtual void Flush() {}
  // Access to the top layer's pixels; false (and the empty pixmap) without addressable pixels.
  virtual bool PeekPixels(Pixmap* out);
  // Copies pixels described by `info` into the base layer at (x, y), clipped to it, ignoring the
  // matrix and clip. False when nothing was written.
  virtual bool WritePixels(const ImageInfo& info, const void* pixels, size_t row_bytes, int32_t x,
                           int32_t y);
  // The top layer's matrix and device clip relative to the layer's origin (either may be null).
  void DescribeTopLayer(Matrix* matrix, IRect* clip_bounds) const;

  // Draws.
  void DrawColor(Color color, BlendMode mode = BlendMode::kSrcOver);
  void Clear(Color color) { DrawColor(color, BlendMode::kSrc); }
  void DrawPaint(const Paint& paint);
  void DrawRect(const Rect& rect, const Paint& paint);
  void DrawIRect(const IRect& rect, const Paint& paint) { DrawRect(Rect::Make(rect), paint); }
  void DrawRRect(const RoundedRectangle& rrect, const Paint& paint);
  // The area between two rounded rectangles (inner inside outer).
  void DrawDRRect(const RoundedRectangle& outer, const RoundedRectangle& inner, const Paint& paint);
  void DrawOval(const Rect& oval, const Paint& paint);
  void DrawCircle(float cx, float cy, float radius, const Paint& paint);
  void DrawArc(const Rect& oval, float start_degrees, float sweep_degrees, bool use_center,
               const Paint& paint);
  void DrawLine(float x0, float y0, float x1, float y1, const Paint& paint);
  void DrawPoints(PointMode mode, size_t count, const Point points[], const Paint& paint);
  void DrawPath(const Path& path, const Paint& paint);
  void DrawRegion(const Region& region, const Paint& paint);
  // Null images draw nothing.
  void DrawImage(const Image* image, float left, float top, const Paint* paint = nullptr);
  // `src` (image pixels, none for the whole image) scaled into `dst`.
  void DrawImageRect(const Image* image, const Rect* src, const Rect& dst, const Paint* paint,
                     SrcRectConstraint constraint = SrcRectConstraint::kStrict);
  void DrawImageRect(const Image* image, const Rect& dst, const Paint* paint) {
    DrawImageRect(image, nullptr, dst, paint);
  }
  // Plays a picture under an optional extra matrix and paint (the paint makes a layer).
  void DrawPicture(const Picture* picture, const Matrix* matrix = nullptr,
                   const Paint* paint = nullptr);
  // A bitmap drawn as an image (its pixels are shared, not copied). A null or empty bitmap draws
  // nothing.
  void DrawBitmap(const Bitmap& bitmap, float left, float top, const Paint* paint = nullptr);
  // Attaches `data` under `key` to a local rectangle (a point is a zero-size rectangle). Null
  // data adds nothing.
  void DrawAnnotation(const Rect& rect, const char* key, const base::RefPtr<Data>& data);
  // Text, read in the paint's encoding with its typeface and text settings. (x, y) is the
  // baseline origin of the first glyph; DrawPosText takes one position per character. Null or
  // empty text draws nothing.
  void DrawText(const void* text, size_t byte_length, float x, float y, const Paint& paint);
  void DrawPosText(const void* text, size_t byte_length, const Point positions[],
                   const Paint& paint);
  // A null blob draws nothing.
  void DrawTextBlob(const TextBlob* blob, float x, float y, const Paint& paint);

 protected:
  // The path of an arc, as DrawArc draws it.
  static Path ArcPath(const Rect& oval, float start_degrees, float sweep_degrees, bool use_center);

  virtual void WillSave() {}
  virtual SaveLayerStrategy GetSaveLayerStrategy(const LayerToSave& rec) {
    return SaveLayerStrategy::kFullLayer;
  }
  virtual void WillRestore() {}
  virtual void DidRestore() {}
  virtual void DidConcat(const Matrix& matrix) {}
  virtual void DidSetMatrix(const Matrix& matrix) {}

  // Clip hooks: the base narrows the device clip bounds; overrides call it.
  virtual void OnClipRect(const Rect& rect, ClipOp op, bool anti_alias);
  virtual void OnClipRRect(const RoundedRectangle& rrect, ClipOp op, bool anti_alias);
  virtual void OnClipPath(const Path& path, ClipOp op, bool anti_alias);
  virtual void OnClipRegion(const Region& region, ClipOp op);

  // Draw hooks: the base draws nothing, except OnDrawPicture (plays the picture into this
  // canvas) and OnDrawDRRect (draws the difference as a path).
  virtual void OnDrawPaint(const Paint& paint) {}
  virtual void OnDrawRect(const Rect& rect, const Paint& paint) {}
  virtual void OnDrawRRect(const RoundedRectangle& rrect, const Paint& paint) {}
  virtual void OnDrawDRRect(const RoundedRectangle& outer, const RoundedRectangle& inner,
                            const Paint& paint);
  virtual void OnDrawOval(const Rect& oval, const Paint& paint) {}
  virtual void OnDrawArc(const Rect& oval, float start_degrees, float sweep_degrees,
                         bool use_center, const Paint& paint) {}
  virtual void OnDrawPoints(PointMode mode, size_t count, const Point points[],
                            const Paint& paint) {}
  virtual void OnDrawPath(const Path& path, const Paint& paint) {}
  virtual void OnDrawRegion(const Region& region, const Paint& paint) {}
  virtual void OnDrawImage(const Image* image, float left, float top, const Paint* paint) {}
  virtual void OnDrawImageRect(const Image* image, const Rect* src, const Rect& dst,
                               const Paint* paint, SrcRectConstraint constraint) {}
  virtual void OnDrawPicture(const Picture* picture, const Matrix* matrix, const Paint* paint);
  // The base draws the bitmap as an image over its pixels.
  virtual void OnDrawBitmap(const Bitmap& bitmap, float left, float top, const Paint* paint);
  // The text hooks' base lays the text out as a blob and calls OnDrawTextBlob.
  virtual void OnDrawText(const void* text, size_t byte_length, float x, float y,
                          const Paint& paint);
  virtual void OnDrawPosText(const void* text, size_t byte_length, const Point positions[],
                             const Paint& paint);
  virtual void OnDrawTextBlob(const TextBlob* blob, float x, float y, const Paint& paint) {}
  virtual void OnDrawAnnotation(const Rect& rect, const char* key, const Data& data) {}
  // The device position of the top layer's top-left pixel; the base has no layers.
  virtual IPoint TopLayerOrigin() const { return {0, 0}; }

 private:
  struct State {
    Matrix matrix;
    IRect clip_bounds;
    bool rect_clip = true;
  };
  void NarrowClip(const Rect& device_rect, ClipOp op, bool anti_alias);

  IRect device_bounds_;
  std::vector<State> states_;
  std::unique_ptr<CanvasMetaData> meta_data_;
};

// A canvas that draws nothing but keeps the matrix and clip (for measuring and as a base for
// canvases that only watch draws). Layers are never made.
class NoDrawCanvas : public Canvas {
 public:
  using Canvas::Canvas;

 protected:
  SaveLayerStrategy GetSaveLayerStrategy(const LayerToSave& rec) override {
    return SaveLayerStrategy::kNoLayer;
  }
};

// A no-draw canvas that repeats every state change, clip and draw onto a list of target
// canvases (borrowed; they must outlive this canvas or be removed first).
class ForwardingCanvas : public NoDrawCanvas {
 public:
  ForwardingCanvas(int32_t width, int32_t height) : NoDrawCanvas(width, height) {}
  void AddCanvas(Canvas* canvas) { targets_.push_back(canvas); }
  void RemoveAll() { targets_.clear(); }
  const std::vector<Canvas*>& targets() const { return targets_; }

 protected:
  void WillSave() override;
  SaveLayerStrategy GetSaveLayerStrategy(const LayerToSave& rec) override;
  void WillRestore() override;
  void DidConcat(const Matrix& matrix) override;
  void DidSetMatrix(const Matrix& matrix) override;
  void OnClipRect(const Rect& rect, ClipOp op, bool anti_alias) override;
  void OnClipRRect(const RoundedRectangle& rrect, ClipOp op, bool anti_alias) override;
  void OnClipPath(const Path& path, ClipOp op, bool anti_alias) override;
  void OnClipRegion(const Region& region, ClipOp op) override;
  void OnDrawPaint(const Paint& paint) override;
  void OnDrawRect(const Rect& rect, const Paint& paint) override;
  void OnDrawRRect(const RoundedRectangle& rrect, const Paint& paint) override;
  void OnDrawDRRect(const RoundedRectangle& outer, const RoundedRectangle& inner,
                    const Paint& paint) override;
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
  void OnDrawPicture(const Picture* picture, const Matrix* matrix, const Paint* paint) override;
  void OnDrawBitmap(const Bitmap& bitmap, float left, float top, const Paint* paint) override;
  void OnDrawText(const void* text, size_t byte_length, float x, float y,
                  const Paint& paint) override;
  void OnDrawPosText(const void* text, size_t byte_length, const Point positions[],
                     const Paint& paint) override;
  void OnDrawTextBlob(const TextBlob* blob, float x, float y, const Paint& paint) override;
  void OnDrawAnnotation(const Rect& rect, const char* key, const Data& data) override;

 private:
  std::vector<Canvas*> targets_;
};

}  // namespace gfx2d

#endif  // GFX2D_CANVAS_H_
