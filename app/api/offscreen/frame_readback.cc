/*
 * Brings the compositor's output to an off-screen view as bitmaps. CopyFrame asks the root layer
 * for a copy, OnCopyResult retries a failed one or works out when the frame is due, and Deliver
 * paints it through the view, at once or from a delayed task. The paint lock covers both the
 * painting and the update of the next frame time. FramePacer stands apart and forwards the ticks
 * of its timer to a callback, and CopyBitmapRect is a clipped copy between two bitmaps.
 */
#include "app/api/offscreen/frame_readback.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "app/api/offscreen/view_host.h"
#include "base/callback/bind.h"
#include "base/sync/held_lock.h"

namespace app {

bool CopyBitmapRect(gfx2d::Bitmap* destination, const gfx2d::Bitmap& source,
                    const gfx2d::IntRect& rect) {
  if (destination->IsNull() || source.IsNull() ||
      destination->color_type() != source.color_type()) {
    return false;
  }
  const int64_t bytes_per_pixel = source.info().bytes_per_pixel();
  if (bytes_per_pixel <= 0) return false;
  // The destination area, cut to both bitmaps; the source starts where the cut at the left
  // and top edges leaves it.
  const int64_t left = std::max<int64_t>(rect.x, 0);
  const int64_t top = std::max<int64_t>(rect.y, 0);
  // With rect.x = -10, left is 0 and source_x is 10: the first ten source columns fall outside the
  // destination and are skipped.
  const int64_t source_x = left - rect.x;
  const int64_t source_y = top - rect.y;
  // The sums are made in 64 bits, so a rect near the int32 limits cannot wrap, and a negative size
  // counts as 0. With rect.x = -10, rect.width = 50, a destination 100 wide and a source 50 wide,
  // right is min(40, 100, 40) = 40.
  const int64_t right = std::min<int64_t>({int64_t{rect.x} + std::max(rect.width, 0),
                                           destination->width(), int64_t{rect.x} + source.width()});
  const int64_t bottom =
      std::min<int64_t>({int64_t{rect.y} + std::max(rect.height, 0), destination->height(),
                         int64_t{rect.y} + source.height()});
  const int64_t width = right - left;
  const int64_t height = bottom - top;
  if (width <= 0 || height <= 0) return true;
  for (int64_t row = 0; row < height; ++row) {
    memcpy(destination->GetRow(static_cast<int32_t>(top + row)) + left * bytes_per_pixel,
           source.GetRow(static_cast<int32_t>(source_y + row)) + source_x * bytes_per_pixel,
           static_cast<size_t>(width * bytes_per_pixel));
  }
  return true;
}

FrameReadback::FrameReadback(ViewHost* view, base::Duration frame_duration)
    : view_(view), creation_time_(base::WallTime::Now()), frame_duration_(frame_duration) {}

FrameReadback::~FrameReadback() = default;

void FrameReadback::CopyFrame(const gfx2d::IntRect& damage) {
  if (view_->widget_host() == nullptr || !view_->painting()) return;
  // Copies are answered at once, so one asked for while a frame is painted (by a listener of
  // that frame) waits for a later task instead of waiting for the paint lock it would hold.
  if (!paint_lock_.TryAcquire()) {
    view_->task_runner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(&FrameReadback::CopyFrame, weak_links_.GetWeakLink(), damage));
    return;
  }
  // The lock was taken just to learn whether a paint is running. It has to be free before the
  // request goes out, because an immediate answer runs OnCopyResult, which takes it.
  paint_lock_.Release();
  auto request = std::make_unique<OutputCopyRequest>(
      OutputCopyRequest::kBitmapFormat,
      base::BindOnce(&FrameReadback::OnCopyResult, weak_links_.GetWeakLink(), damage));
  const gfx2d::ISize size = view_->GetCompositorViewportPixelSize();
  request->area = gfx2d::IntRect{0, 0, size.width, size.height};
  view_->root_layer()->RequestCopyOfOutput(std::move(request));
}

void FrameReadback::OnCopyResult(gfx2d::IntRect damage, std::unique_ptr<OutputCopyResult> result) {
  const bool good = result != nullptr && !result->IsEmpty() && result->size().width != 0 &&
                    result->size().height != 0 && view_->widget_host() != nullptr;
  if (!good) {
    // Starting from 0, the first and second failures post another CopyFrame and the third gives
    // up. Posting lets this call return first, so copies that fail at once do not nest.
    if (++retry_count_ > kMaxRetries) return;
    view_->task_runner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(&FrameReadback::CopyFrame, weak_links_.GetWeakLink(), damage));
    return;
  }
  std::unique_ptr<gfx2d::Bitmap> taken = result->TakeBitmap();
  gfx2d::Bitmap bitmap = taken != nullptr ? *taken : gfx2d::Bitmap();
  {
    base::HeldLock held(&paint_lock_);
    const base::MonotonicTime now = view_->Now();
    const base::Duration wait = next_frame_time_ - now;
    // With a frame duration of 40 ms and the next frame due at 40, a copy at 10 waits 30 ms, more
    // than a quarter frame, so it is posted for 40 and the next is due at 80. A copy at 35 is
    // close enough: it goes out now and the next is due at 75.
    if (wait > frame_duration_ / 4) {
      next_frame_time_ += frame_duration_;
      view_->task_runner()->PostTaskAfter(
          KILN_FROM_HERE,
          base::BindOnce(&FrameReadback::Deliver, weak_links_.GetWeakLink(), damage, bitmap), wait);
      // The emptied bitmap tells the code after the block that the delayed task has this frame.
      // The direct Deliver stays outside the block because it takes the same lock.
      bitmap.Reset();
    } else {
      next_frame_time_ = now + frame_duration_;
    }
  }
  if (!bitmap.IsNull()) Deliver(damage, std::move(bitmap));
  retry_count_ = 0;
}

void FrameReadback::Deliver(gfx2d::IntRect damage, gfx2d::Bitmap bitmap) {
  base::HeldLock held(&paint_lock_);
  view_->OnPaint(damage, bitmap);
}

FramePacer::FramePacer(base::RefPtr<base::TaskRunner> runner, const base::TickClock* clock,
                       base::Duration interval, base::Callback<void()> tick)
    : timer_(std::move(runner), clock), tick_(std::move(tick)) {
  timer_.client = this;
  timer_.timebase = base::MonotonicTime();
  timer_.interval = interval;
}

// Clearing the client leaves the timer no pointer to a pacer that is being destroyed.
FramePacer::~FramePacer() { timer_.client = nullptr; }

void FramePacer::Restart(base::Duration interval) {
  timer_.interval = interval;
  // An idle pacer just keeps the interval for its next start; a running one is switched off and on
  // to start afresh with it.
  if (!timer_.active()) return;
  timer_.SetActive(false);
  timer_.SetActive(true);
}

void FramePacer::OnTimerTick() {
  if (tick_) tick_.Run();
}

}  // namespace app
