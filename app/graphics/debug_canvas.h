// DebugCanvas: wraps one target canvas. Every state change, clip and draw goes on to the target
// and is also recorded as a dictionary: the operation's name, its arguments as values, and the
// milliseconds the target took. Reading the list back shows which commands of a picture cost
// the most.
//
//   gfx2d::RasterCanvas raster(&bitmap);
//   app::DebugCanvas debug(&raster);
//   picture->Playback(&debug);
//   for (size_t i = 0; i < debug.OpCount(); ++i) total += debug.GetOpTime(i);
//
// The target is borrowed and must outlive the canvas. One thread at a time.

#ifndef APP_GRAPHICS_DEBUG_CANVAS_H_
#define APP_GRAPHICS_DEBUG_CANVAS_H_

#include <memory>

#include "base/values/value.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "gfx2d/canvas.h"
#include "gfx2d/paint.h"

namespace app {

// The paint's fields that differ from a default paint (an empty dictionary for the default).
std::unique_ptr<base::Value> PaintToValue(const gfx2d::Paint& paint);

class DebugCanvas final : public gfx2d::ForwardingCanvas {
 public:
  explicit DebugCanvas(gfx2d::Canvas* target);

  size_t OpCount() const { return ops_.size(); }
  const base::ValueList& Ops() const { return ops_; }
  // The op's milliseconds; 0 past the end or for an entry without a number.
  double GetOpTime(size_t index) const;

 protected:
  void WillSave() override;
  SaveLayerStrategy GetSaveLayerStrategy(const LayerToSave& rec) override;
  void WillRestore() override;
  void DidConcat(const gfx2d::Matrix& matrix) override;
  void DidSetMatrix(const gfx2d::Matrix& matrix) override;
  void OnClipRect(const gfx2d::Rect& rect, gfx2d::ClipOp op, bool anti_alias) override;
  void OnClipRRect(const gfx2d::RoundedRectangle& rrect, gfx2d::ClipOp op,
                   bool anti_alias) override;
  void OnClipPath(const gfx2d::Path& path, gfx2d::ClipOp op, bool anti_alias) override;
  void OnClipRegion(const gfx2d::Region& region, gfx2d::ClipOp op) override;
  void OnDrawPaint(const gfx2d::Paint& paint) override;
  void OnDrawPoints(PointMode mode, size_t count, const gfx2d::Point points[],
                    const gfx2d::Paint& paint) override;
  void OnDrawRect(const gfx2d::Rect& rect, const gfx2d::Paint& paint) override;
  void OnDrawOval(const gfx2d::Rect& oval, const gfx2d::Paint& paint) override;
  void OnDrawRRect(const gfx2d::RoundedRectangle& rrect, const gfx2d::Paint& paint) override;
  void OnDrawDRRect(const gfx2d::RoundedRectangle& outer, const gfx2d::RoundedRectangle& inner,
                    const gfx2d::Paint& paint) override;
  void OnDrawArc(const gfx2d::Rect& oval, float start_degrees, float sweep_degrees, bool use_center,
                 const gfx2d::Paint& paint) override;
  void OnDrawPath(const gfx2d::Path& path, const gfx2d::Paint& paint) override;
  void OnDrawRegion(const gfx2d::Region& region, const gfx2d::Paint& paint) override;
  void OnDrawPicture(const gfx2d::Picture* picture, const gfx2d::Matrix* matrix,
                     const gfx2d::Paint* paint) override;
  void OnDrawBitmap(const gfx2d::Bitmap& bitmap, float left, float top,
                    const gfx2d::Paint* paint) override;
  void OnDrawImage(const gfx2d::Image* image, float left, float top,
                   const gfx2d::Paint* paint) override;
  void OnDrawImageRect(const gfx2d::Image* image, const gfx2d::Rect* src, const gfx2d::Rect& dst,
                       const gfx2d::Paint* paint, SrcRectConstraint constraint) override;
  void OnDrawText(const void* text, size_t byte_length, float x, float y,
                  const gfx2d::Paint& paint) override;
  void OnDrawPosText(const void* text, size_t byte_length, const gfx2d::Point positions[],
                     const gfx2d::Paint& paint) override;
  void OnDrawTextBlob(const gfx2d::TextBlob* blob, float x, float y,
                      const gfx2d::Paint& paint) override;

 private:
  class Op;
  base::ValueList ops_;
};

}  // namespace app

#endif  // APP_GRAPHICS_DEBUG_CANVAS_H_
