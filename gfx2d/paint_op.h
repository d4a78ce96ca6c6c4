// PaintOp: one recorded operation of a display list, a kind number with the payload of its kind.
// Begin operations (clip, path clip, compositing layer, filter layer, float clip, transform) open
// a canvas state that their end operation closes; Drawing carries a recorded picture.
// PlayPaintOp plays one op onto a canvas.
//
//   gfx2d::DrawingOp op(std::move(picture));          // takes the picture reference over
//   gfx2d::PlayPaintOp(op, &canvas, nullptr);
//
// Ops live in a display list's PaintOpStore (slots of at most kMaxPaintOpSize bytes). Playing an
// op reads it, except that a TransformBegin stores its recomputed type mask back. One thread at
// a time.

#ifndef GFX2D_PAINT_OP_H_
#define GFX2D_PAINT_OP_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <new>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/blend_mode.h"
#include "gfx2d/canvas.h"
#include "gfx2d/color_filter.h"
#include "gfx2d/filter_operation.h"
#include "gfx2d/geometry.h"
#include "gfx2d/path.h"
#include "gfx2d/picture.h"
#include "gfx2d/rounded_rectangle.h"

namespace gfx2d {

enum class PaintOpKind : int32_t {
  kClipBegin = 0,
  kClipEnd = 1,
  kClipPathBegin = 2,
  kClipPathEnd = 3,
  kCompositingBegin = 4,
  kCompositingEnd = 5,
  kDrawing = 6,
  kFilterBegin = 7,
  kFilterEnd = 8,
  kFloatClipBegin = 9,
  kFloatClipEnd = 10,
  kTransformBegin = 11,
  kTransformEnd = 12,
};

inline constexpr size_t kMaxPaintOpSize = 88;

// True for the begin kinds, which an end kind (kind + 1) closes.
inline bool IsBeginPaintOp(PaintOpKind kind) {
  int32_t k = static_cast<int32_t>(kind);
  return k >= 0 && k <= 11 && kind != PaintOpKind::kDrawing && k % 2 == (k < 6 ? 0 : 1);
}
inline bool IsEndPaintOp(PaintOpKind kind) {
  int32_t k = static_cast<int32_t>(kind);
  return k >= 1 && k <= 12 && kind != PaintOpKind::kDrawing && !IsBeginPaintOp(kind);
}

class PaintOp {
 public:
  explicit PaintOp(PaintOpKind kind) : kind_(kind) {}
  virtual ~PaintOp() = default;
  PaintOpKind kind() const { return kind_; }

 private:
  PaintOpKind kind_;
};

// An end op: no payload.
class EndPaintOp : public PaintOp {
 public:
  using PaintOp::PaintOp;
};

class ClipBeginOp : public PaintOp {
 public:
  ClipBeginOp(const IntRect& clip_rect, std::vector<RoundedRectangle> rounded, bool anti_alias)
      : PaintOp(PaintOpKind::kClipBegin),
        clip_rect(clip_rect),
        rounded_clip_rects(std::move(rounded)),
        anti_alias(anti_alias) {}
  IntRect clip_rect;
  std::vector<RoundedRectangle> rounded_clip_rects;
  bool anti_alias;
};

class ClipPathBeginOp : public PaintOp {
 public:
  ClipPathBeginOp(const Path& path, bool anti_alias)
      : PaintOp(PaintOpKind::kClipPathBegin),
        path(std::make_unique<Path>(path)),
        anti_alias(anti_alias) {}
  std::unique_ptr<Path> path;  // held apart so that the op fits its slot
  bool anti_alias;
};

class CompositingBeginOp : public PaintOp {
 public:
  CompositingBeginOp(uint8_t alpha, BlendMode mode, const Rect* bounds,
                     base::RefPtr<ColorFilter> filter, bool plain_layer)
      : PaintOp(PaintOpKind::kCompositingBegin),
        alpha(alpha),
        blend_mode(mode),
        has_bounds(bounds != nullptr),
        bounds(bounds ? *bounds : Rect()),
        color_filter(std::move(filter)),
        plain_layer(plain_layer) {}
  uint8_t alpha;
  BlendMode blend_mode;
  bool has_bounds;
  Rect bounds;
  base::RefPtr<ColorFilter> color_filter;
  bool plain_layer;  // saved without flags; otherwise with the keep-LCD-text flag
};

class DrawingOp : public PaintOp {
 public:
  // Takes the reference over: `picture` is left empty.
  explicit DrawingOp(base::RefPtr<Picture>&& picture)
      : PaintOp(PaintOpKind::kDrawing), picture_(std::move(picture)) {}
  DrawingOp(const DrawingOp& other) : PaintOp(other), picture_(other.picture_) {}
  const base::RefPtr<Picture>& picture() const { return picture_; }
  // The picture's approximate size, passed through.
  size_t ApproximateBytesUsed() const { return picture_ ? picture_->ApproximateBytesUsed() : 0; }

 private:
  base::RefPtr<Picture> picture_;
};

class FilterBeginOp : public PaintOp {
 public:
  FilterBeginOp(std::vector<FilterOperation> ops, const FloatRect& bounds, Point origin)
      : PaintOp(PaintOpKind::kFilterBegin),
        filter_ops(std::move(ops)),
        bounds(bounds),
        origin(origin) {}
  std::vector<FilterOperation> filter_ops;
  FloatRect bounds;
  Point origin;
};

class FloatClipBeginOp : public PaintOp {
 public:
  explicit FloatClipBeginOp(const FloatRect& clip)
      : PaintOp(PaintOpKind::kFloatClipBegin), clip_rect(clip) {}
  FloatRect clip_rect;
};

class TransformBeginOp : public PaintOp {
 public:
  static constexpr int32_t kStaleMask = 0x80;
  // `type_mask` as recorded; kStaleMask asks playback to compute it.
  TransformBeginOp(const Matrix44& transform, int32_t type_mask)
      : PaintOp(PaintOpKind::kTransformBegin), transform(transform), type_mask(type_mask) {}
  Matrix44 transform;
  int32_t type_mask;
};

static_assert(sizeof(ClipBeginOp) <= kMaxPaintOpSize);
static_assert(sizeof(ClipPathBeginOp) <= kMaxPaintOpSize);
static_assert(sizeof(CompositingBeginOp) <= kMaxPaintOpSize);
static_assert(sizeof(DrawingOp) <= kMaxPaintOpSize);
static_assert(sizeof(FilterBeginOp) <= kMaxPaintOpSize);
static_assert(sizeof(FloatClipBeginOp) <= kMaxPaintOpSize);
static_assert(sizeof(TransformBeginOp) <= kMaxPaintOpSize);

// Plays one op; `abort` only reaches pictures played by Drawing ops. Kinds outside 0..12 do
// nothing.
void PlayPaintOp(PaintOp& op, Canvas* canvas, PlaybackAbortCallback* abort);

// The owner of a display list's ops: fixed-size slots in blocks (the first of 8800 bytes, each
// next one twice the last), and the ops' addresses in list order. Destroying the store runs each
// op's destructor in order.
class PaintOpStore {
 public:
  static constexpr size_t kFirstBlockBytes = 8800;

  PaintOpStore();
  ~PaintOpStore();
  PaintOpStore(const PaintOpStore&) = delete;
  PaintOpStore& operator=(const PaintOpStore&) = delete;

  template <typename Op, typename... Args>
  Op* Append(Args&&... args) {
    static_assert(sizeof(Op) <= kMaxPaintOpSize && alignof(Op) <= alignof(std::max_align_t));
    Op* op = new (AllocateSlot()) Op(std::forward<Args>(args)...);
    ops_.push_back(op);
    return op;
  }
  size_t size() const { return ops_.size(); }
  PaintOp* at(size_t i) const { return ops_[i]; }
  // Bytes of the blocks and of the address vector.
  size_t MemoryUsage() const;

 private:
  void* AllocateSlot();

  struct Block {
    std::unique_ptr<std::max_align_t[]> memory;
    size_t bytes;
    size_t used;
  };
  std::vector<Block> blocks_;
  std::vector<PaintOp*> ops_;
};

}  // namespace gfx2d

#endif  // GFX2D_PAINT_OP_H_
