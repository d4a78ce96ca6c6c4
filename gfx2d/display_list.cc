#include "gfx2d/display_list.h"

#include <algorithm>

#include "base/trace/trace_scope.h"
#include "gfx2d/raster_canvas.h"

namespace gfx2d {

namespace {

bool OpDrawsPerPixel(const PaintOp& op) {
  switch (op.kind()) {
    case PaintOpKind::kDrawing: {
      const Picture* picture = static_cast<const DrawingOp&>(op).picture().get();
      return picture == nullptr || picture->draws_per_pixel();
    }
    case PaintOpKind::kClipBegin:
      for (const RoundedRectangle& rr : static_cast<const ClipBeginOp&>(op).rounded_clip_rects) {
        if (rr.kind() != RoundedRectangle::Kind::kRect) return false;
      }
      return true;
    case PaintOpKind::kTransformBegin: {
      const int32_t type = static_cast<const TransformBeginOp&>(op).transform.ComputeType();
      return !(type & (Matrix::kAffineMask | Matrix::kPerspectiveMask));
    }
    case PaintOpKind::kCompositingBegin:
    case PaintOpKind::kFloatClipBegin:
    case PaintOpKind::kClipEnd:
    case PaintOpKind::kCompositingEnd:
    case PaintOpKind::kFloatClipEnd:
    case PaintOpKind::kTransformEnd:
      return true;
    case PaintOpKind::kClipPathBegin:
    case PaintOpKind::kClipPathEnd:
    case PaintOpKind::kFilterBegin:
    case PaintOpKind::kFilterEnd:
      return false;
  }
  return false;
}

}  // namespace

DisplayList::DisplayList() = default;
DisplayList::~DisplayList() = default;

size_t DisplayList::DidAppend(PaintOp* op, const IntRect& visual_rect) {
  size_t position = store_.size() - 1;
  visual_rects_.push_back(visual_rect);
  pairs_.push_back(-1);
  // What a range holds widens the range.
  GrowOpenRangeVisualRect(visual_rect);
  if (IsBeginPaintOp(op->kind())) open_ranges_.push_back(position);
  return position;
}

size_t DisplayList::AppendDrawing(base::RefPtr<Picture>&& picture, const IntRect& visual_rect) {
  DrawingOp* op = store_.Append<DrawingOp>(std::move(picture));
  return DidAppend(op, visual_rect);
}

bool DisplayList::AppendEnd(PaintOpKind end_kind) {
  if (open_ranges_.empty()) return false;
  uint64_t begin = open_ranges_.back();
  if (static_cast<int32_t>(store_.at(begin)->kind()) + 1 != static_cast<int32_t>(end_kind)) {
    return false;
  }
  open_ranges_.pop_back();
  store_.Append<EndPaintOp>(end_kind);
  // The end op takes its begin's grown rectangle, so that a culled search finds both or neither
  // (an empty one is skipped with its begin). The outer range grows by it.
  IntRect rect = visual_rects_[begin];
  size_t position = store_.size() - 1;
  visual_rects_.push_back(rect);
  pairs_.push_back(static_cast<int64_t>(begin));
  pairs_[begin] = static_cast<int64_t>(position);
  GrowOpenRangeVisualRect(rect);
  return true;
}

void DisplayList::GrowOpenRangeVisualRect(const IntRect& rect) {
  if (open_ranges_.empty()) return;
  visual_rects_[open_ranges_.back()].Union(rect);
}

void DisplayList::Finalize() {
  KILN_TRACE_SCOPE("gfx2d", "DisplayList::Finalize");
  op_index_.Build(visual_rects_);
  if (!retain_visual_rects_) std::vector<IntRect>().swap(visual_rects_);
  // A filter reads the pixels around the one it writes, and a curved or rotated edge may round
  // otherwise where a band's clip cuts it: a list with any of them plays whole.
  plays_in_bands_ = true;
  for (size_t i = 0; i < store_.size() && plays_in_bands_; ++i) {
    plays_in_bands_ = OpDrawsPerPixel(*store_.at(i));
  }
}

void DisplayList::Play(Canvas* canvas, PlaybackAbortCallback* abort) const {
  // Bands pay only where the pixels do not stay cached from one op to the next: a raster canvas
  // with a large clip of whole pixels (a band's clip then only narrows its bounds), under no
  // rotation. A playback that may abort plays whole, so that what it leaves is a prefix of the
  // ops.
  auto* raster = dynamic_cast<RasterCanvas*>(canvas);
  if (plays_in_bands_ && abort == nullptr && raster != nullptr && raster->ClipIsPixelRectangle() &&
      canvas->GetTotalMatrix().IsScaleTranslate()) {
    const IRect clip = canvas->GetDeviceClipBounds();
    const uint64_t row_bytes = static_cast<uint64_t>(std::max(clip.width(), 0)) * 4;
    if (row_bytes > 0 &&
        row_bytes * static_cast<uint64_t>(std::max(clip.height(), 0)) > kBandedPlaybackBytes) {
      const uint64_t rows = std::max<uint64_t>(kBandBytes / row_bytes, 16);
      PlayInBands(canvas, static_cast<int32_t>(std::min<uint64_t>(rows, INT32_MAX)));
      return;
    }
  }
  PlayUnderClip(canvas, abort);
}

void DisplayList::PlayInBands(Canvas* canvas, int32_t band_rows) const {
  if (!plays_in_bands_ || band_rows <= 0) {
    PlayUnderClip(canvas, nullptr);
    return;
  }
  const IRect clip = canvas->GetDeviceClipBounds();
  for (int64_t top = clip.top; top < clip.bottom; top += band_rows) {
    const int32_t bottom = static_cast<int32_t>(std::min<int64_t>(top + band_rows, clip.bottom));
    const int32_t save_count = canvas->Save();
    canvas->ClipRegion(
        Region(IRect::MakeLTRB(clip.left, static_cast<int32_t>(top), clip.right, bottom)));
    PlayUnderClip(canvas, nullptr);
    canvas->RestoreToCount(save_count);
  }
}

void DisplayList::PlayUnderClip(Canvas* canvas, PlaybackAbortCallback* abort) const {
  Rect bounds = canvas->GetLocalClipBounds();
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return;
  IntRect query = IntRect::Enclosing(bounds);
  std::vector<size_t> positions = op_index_.Search(query);
  int32_t save_count = canvas->GetSaveCount();
  // Begin ops played and not yet closed, innermost last: an end op plays only on top of its own
  // begin.
  std::vector<size_t> open;
  for (size_t position : positions) {
    PaintOp* op = store_.at(position);
    if (IsEndPaintOp(op->kind())) {
      if (open.empty() || static_cast<int64_t>(open.back()) != pairs_[position]) continue;
      open.pop_back();
    } else if (IsBeginPaintOp(op->kind())) {
      open.push_back(position);
    }
    PlayPaintOp(*op, canvas, abort);
    if (abort && abort->ShouldAbort()) break;
  }
  canvas->RestoreToCount(save_count);
}

void DisplayList::PlayScaled(Canvas* canvas, const IntRect& target, float scale) const {
  canvas->Save();
  if (target.width != 0 && target.height != 0) {
    canvas->ClipRegion(Region(target.ToEdges()));
  }
  canvas->Scale(scale, scale);
  Play(canvas, nullptr);
  canvas->Restore();
}

void DisplayList::GatherImages() {
  IntRect bounds = op_index_.GetBounds();
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); };
  int32_t width = clamp(bounds.right());
  int32_t height = clamp(bounds.bottom());
  {
    ImageGatheringCanvas canvas(width, height, &images_.entries, &images_.image_rects);
    for (size_t i = 0; i < store_.size(); ++i) PlayPaintOp(*store_.at(i), &canvas, nullptr);
  }
  images_.BuildIndex();
}

uint64_t DisplayList::ApproximateMemoryUsage() const {
  uint64_t bytes = kListRecordBytes + store_.MemoryUsage();
  for (size_t i = 0; i < store_.size(); ++i) {
    const PaintOp* op = store_.at(i);
    switch (op->kind()) {
      case PaintOpKind::kClipBegin:
        bytes += static_cast<const ClipBeginOp*>(op)->rounded_clip_rects.capacity() *
                 sizeof(RoundedRectangle);
        break;
      case PaintOpKind::kDrawing:
        bytes += static_cast<const DrawingOp*>(op)->ApproximateBytesUsed();
        break;
      case PaintOpKind::kFilterBegin:
        bytes += static_cast<const FilterBeginOp*>(op)->filter_ops.size() * sizeof(FilterOperation);
        break;
      case PaintOpKind::kClipEnd:
      case PaintOpKind::kClipPathBegin:
      case PaintOpKind::kClipPathEnd:
      case PaintOpKind::kCompositingBegin:
      case PaintOpKind::kCompositingEnd:
      case PaintOpKind::kFilterEnd:
      case PaintOpKind::kFloatClipBegin:
      case PaintOpKind::kFloatClipEnd:
      case PaintOpKind::kTransformBegin:
      case PaintOpKind::kTransformEnd:
        break;
    }
  }
  return bytes;
}

}  // namespace gfx2d
