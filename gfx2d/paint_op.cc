/*
 * Keeps display list ops in growing blocks of equal slots and replays them one at a time on a
 * canvas. The store hands out raw slots that Append constructs into, and an op's address stays
 * fixed because growth adds a block instead of moving old ones. Playback dispatches on the kind
 * number and keeps no nesting state of its own: what a begin kind saves on the canvas stays open
 * until the matching end kind is played, so the caller must play the two in balance.
 */
#include "gfx2d/paint_op.h"

namespace gfx2d {

namespace {
// Rounded up so that consecutive slots all start aligned: with a 16-byte max_align_t, 88 becomes
// 103 / 16 * 16 = 96, and the first block holds 91 slots.
constexpr size_t kSlot = (kMaxPaintOpSize + alignof(std::max_align_t) - 1) /
                         alignof(std::max_align_t) * alignof(std::max_align_t);
}  // namespace

// Blocks are not zeroed: every slot is constructed before it is read, and clearing memory no op
// uses yet only faults its pages in early.
PaintOpStore::PaintOpStore() {
  blocks_.push_back({std::make_unique_for_overwrite<std::max_align_t[]>(kFirstBlockBytes /
                                                                        sizeof(std::max_align_t)),
                     kFirstBlockBytes / sizeof(std::max_align_t) * sizeof(std::max_align_t), 0});
}

PaintOpStore::~PaintOpStore() {
  // Ops were built with placement new, so their destructors must be called by hand, before the
  // member blocks_ frees the memory under them.
  for (PaintOp* op : ops_) op->~PaintOp();
}

void* PaintOpStore::AllocateSlot() {
  Block* block = &blocks_.back();
  // The tail too short for a slot stays unused. With 96-byte slots the first block stops at 8736
  // of 8800 bytes, and the next has 17600.
  if (block->bytes - block->used < kSlot) {
    size_t bytes = block->bytes * 2;
    blocks_.push_back(
        {std::make_unique_for_overwrite<std::max_align_t[]>(bytes / sizeof(std::max_align_t)),
         bytes / sizeof(std::max_align_t) * sizeof(std::max_align_t), 0});
    // Fetched again because push_back may have moved the Block records; the slot memory they own
    // does not move.
    block = &blocks_.back();
  }
  void* slot = reinterpret_cast<uint8_t*>(block->memory.get()) + block->used;
  block->used += kSlot;
  return slot;
}

size_t PaintOpStore::MemoryUsage() const {
  size_t bytes = ops_.capacity() * sizeof(PaintOp*) + blocks_.capacity() * sizeof(Block);
  // Whole blocks count, used or not; heap memory owned by the ops themselves does not.
  for (const Block& b : blocks_) bytes += b.bytes;
  return bytes;
}

void PlayPaintOp(PaintOp& op, Canvas* canvas, PlaybackAbortCallback* abort) {
  switch (op.kind()) {
    case PaintOpKind::kClipBegin: {
      auto& clip = static_cast<ClipBeginOp&>(op);
      canvas->Save();
      canvas->ClipRect(clip.clip_rect.ToRect(), ClipOp::kIntersect, clip.anti_alias);
      for (const RoundedRectangle& rr : clip.rounded_clip_rects) {
        if (rr.kind() == RoundedRectangle::Kind::kRect) {
          canvas->ClipRect(rr.rect(), ClipOp::kIntersect, clip.anti_alias);
        } else {
          canvas->ClipRRect(rr, ClipOp::kIntersect, clip.anti_alias);
        }
      }
      return;
    }
    case PaintOpKind::kClipPathBegin: {
      auto& clip = static_cast<ClipPathBeginOp&>(op);
      canvas->Save();
      canvas->ClipPath(*clip.path, ClipOp::kIntersect, clip.anti_alias);
      return;
    }
    case PaintOpKind::kCompositingBegin: {
      auto& c = static_cast<CompositingBeginOp&>(op);
      Paint paint;
      paint.SetColor(ColorSetArgb(c.alpha, 0, 0, 0));
      paint.SetBlendMode(c.blend_mode);
      paint.SetColorFilter(c.color_filter);
      Canvas::LayerToSave rec;
      rec.bounds = c.has_bounds ? &c.bounds : nullptr;
      rec.paint = &paint;
      rec.flags = c.plain_layer ? 0 : Canvas::kPreserveLcdText;
      canvas->SaveLayer(rec);
      return;
    }
    case PaintOpKind::kDrawing: {
      auto& d = static_cast<DrawingOp&>(op);
      if (!d.picture() || canvas->QuickReject(d.picture()->cull_rect())) return;
      d.picture()->Playback(canvas, abort);
      return;
    }
    case PaintOpKind::kFilterBegin: {
      // Opens two canvas states, this Save and the layer below, which is why kFilterEnd restores
      // twice. The layer bounds are given relative to the origin, and the second Translate cancels
      // the first so that the content keeps its own coordinates.
      auto& f = static_cast<FilterBeginOp&>(op);
      canvas->Save();
      canvas->Translate(f.origin.x, f.origin.y);
      base::RefPtr<ImageFilter> filter =
          BuildFilterLayerImageFilter(f.filter_ops, {f.bounds.width, f.bounds.height}, {0, 0});
      Rect bounds = f.bounds.ToRect().MakeOffset(-f.origin.x, -f.origin.y);
      Paint paint;
      paint.SetBlendMode(BlendMode::kSrcOver);
      paint.SetColor(kColorBlack);
      paint.SetImageFilter(std::move(filter));
      canvas->SaveLayer(&bounds, &paint);
      canvas->Translate(-f.origin.x, -f.origin.y);
      return;
    }
    case PaintOpKind::kFloatClipBegin: {
      auto& f = static_cast<FloatClipBeginOp&>(op);
      canvas->Save();
      canvas->ClipRect(f.clip_rect.ToRect(), ClipOp::kIntersect, false);
      return;
    }
    case PaintOpKind::kTransformBegin: {
      auto& t = static_cast<TransformBeginOp&>(op);
      canvas->Save();
      if (t.type_mask & TransformBeginOp::kStaleMask) t.type_mask = t.transform.ComputeType();
      // Returns only after Save, since the end op restores even when there was nothing to
      // concatenate.
      if (t.type_mask == 0) return;
      canvas->Concat(t.transform.To3x3());
      return;
    }
    case PaintOpKind::kClipEnd:
    case PaintOpKind::kClipPathEnd:
    case PaintOpKind::kCompositingEnd:
    case PaintOpKind::kFloatClipEnd:
    case PaintOpKind::kTransformEnd:
      canvas->Restore();
      return;
    case PaintOpKind::kFilterEnd:
      canvas->Restore();
      canvas->Restore();
      return;
  }
  // Kinds outside the list are skipped.
}

}  // namespace gfx2d
