// DisplayList: what the document engine paints, as an ordered list of paint operations with the
// device rectangle each can touch. Recording appends ops (pairing every begin op with its end
// op); Finalize builds the rectangle index; then the list plays onto canvases whole and culled
// by the clip (Play), scaled into a target (PlayScaled), or into an image-gathering canvas
// (GatherImages).
//
//   base::RefPtr<gfx2d::DisplayList> list = base::MakeRefCounted<gfx2d::DisplayList>();
//   list->AppendBegin<gfx2d::ClipBeginOp>(IntRect{0, 0, 50, 50}, IntRect{0, 0, 50, 50},
//                                          std::vector<gfx2d::RoundedRectangle>{}, false);
//   list->AppendDrawing(std::move(picture), IntRect{10, 10, 20, 20});
//   list->AppendEnd(gfx2d::PaintOpKind::kClipEnd);
//   list->Finalize();
//   list->Play(&canvas, nullptr);
//
// Every begin op leaves as many saves open as its end op restores. Recording gives each end op
// its begin op's rectangle, grown by everything recorded inside the pair, so that culling finds
// both or neither; playback plays an end op only after its begin and restores the canvas to the
// save count it found (an abort included).
//
// A raster canvas much larger than the processor's caches is played in bands of rows, each band
// under a clip of its own, so that what the ops draw over the same pixels (the canvas colour, a
// box's background, its text) meets them while they are still cached. Only lists whose ops each
// put at a pixel what depends on that pixel alone play so (pictures that draw per pixel, clips of
// rectangles, layers, transforms that scale and translate), so that the pixels are those of
// playing the list whole.
//
// Shared through counted references (atomic: a list may be released on any thread). Recording
// and Finalize on one thread; after Finalize, playback only reads the list, except that a
// TransformBegin op caches its type mask.

#ifndef GFX2D_DISPLAY_LIST_H_
#define GFX2D_DISPLAY_LIST_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/canvas.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image_gathering_canvas.h"
#include "gfx2d/paint_op.h"
#include "gfx2d/picture.h"
#include "gfx2d/rectangle_index.h"

namespace base {
class TracedValue;
}

namespace gfx2d {

class DisplayList : public base::RefCountedObject {
 public:
  // The fixed part of a list's memory estimate.
  static constexpr uint64_t kListRecordBytes = 320;

  DisplayList();

  // Recording.
  // Appends a begin op and opens its range; its rectangle grows with everything inside.
  template <typename Op, typename... Args>
  size_t AppendBegin(const IntRect& visual_rect, Args&&... args) {
    Op* op = store_.Append<Op>(std::forward<Args>(args)...);
    return DidAppend(op, visual_rect);
  }
  size_t AppendDrawing(base::RefPtr<Picture>&& picture, const IntRect& visual_rect);
  // Closes the innermost open range with its end op (its kind must be the begin's kind + 1);
  // false, appending nothing, when it does not match or no range is open.
  bool AppendEnd(PaintOpKind end_kind);
  // Unites `rect` into the innermost open begin op's rectangle.
  void GrowOpenRangeVisualRect(const IntRect& rect);
  void set_retain_visual_rects(bool retain) { retain_visual_rects_ = retain; }

  // Builds the op index (once recording is done); frees the rectangles unless retained.
  void Finalize();

  // Playback.
  void Play(Canvas* canvas, PlaybackAbortCallback* abort) const;
  // Plays the list band by band, `band_rows` device rows at a time, over the canvas's clip (Play
  // does so for large raster canvases); plays it whole when the list may not play in bands.
  void PlayInBands(Canvas* canvas, int32_t band_rows) const;
  // True when every op puts at a pixel what depends on that pixel alone. Needs Finalize.
  bool plays_in_bands() const { return plays_in_bands_; }
  // A raster canvas whose clip holds more bytes of pixels than this is played in bands.
  static constexpr uint64_t kBandedPlaybackBytes = uint64_t{4} << 20;
  // The bytes of pixels in each band.
  static constexpr uint64_t kBandBytes = uint64_t{256} << 10;
  void PlayScaled(Canvas* canvas, const IntRect& target, float scale) const;
  void GatherImages();

  uint64_t ApproximateMemoryUsage() const;

  // Tracing. The trace categories of snapshots and of their op descriptions.
  static constexpr char kSnapshotCategory[] = "disabled-by-default-display-list.snapshot";
  static constexpr char kOpsCategory[] = "disabled-by-default-display-list.ops";
  // Records the list as an object snapshot ('O', the list's address as id) when the snapshot
  // category is on, with op descriptions when the ops category is on too.
  void TraceSnapshot() const;
  // The snapshot's value: a parameters dictionary (op descriptions when `include_ops`, the layer
  // rectangle of the op index's bounds) and the whole list as picture text. Needs Finalize.
  std::unique_ptr<base::TracedValue> AsTraceArgumentPayload(bool include_ops) const;

  size_t op_count() const { return store_.size(); }
  PaintOp* op(size_t i) const { return store_.at(i); }
  const std::vector<IntRect>& visual_rects() const { return visual_rects_; }
  const RectangleIndex& op_index() const { return op_index_; }
  const GatheredImageIndex& gathered_images() const { return images_; }
  const PaintOpStore& op_store() const { return store_; }
  bool has_open_ranges() const { return !open_ranges_.empty(); }
  // The position of the op paired with op `i` (an end's begin, a begin's end), or -1.
  int64_t paired_op(size_t i) const { return pairs_[i]; }

 private:
  ~DisplayList() override;
  size_t DidAppend(PaintOp* op, const IntRect& visual_rect);
  // Plays the ops the canvas's clip meets, in order.
  void PlayUnderClip(Canvas* canvas, PlaybackAbortCallback* abort) const;

  RectangleIndex op_index_;
  GatheredImageIndex images_;
  PaintOpStore store_;
  std::vector<IntRect> visual_rects_;
  std::vector<uint64_t> open_ranges_;
  std::vector<int64_t> pairs_;
  bool retain_visual_rects_ = false;
  bool plays_in_bands_ = false;
};

}  // namespace gfx2d

#endif  // GFX2D_DISPLAY_LIST_H_
