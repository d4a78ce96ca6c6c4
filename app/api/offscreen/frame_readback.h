// Frame delivery of an off-screen view: FrameReadback (copies the compositor's output as a bitmap
// and delivers it to the view no faster than the frame rate, retrying a failed copy twice),
// FramePacer (ticks at the view's frame interval so the view sends the page begin-frame
// signals) and CopyBitmapRect (pastes one bitmap into another within both).
//
//   app::FrameReadback readback(view, interval);
//   readback.CopyFrame(damage);          // the copy's result arrives on this thread
//   app::FramePacer pacer(runner, clock, interval, tick);
//   pacer.SetActive(true);
//
// Main thread only; results and posted tasks reach each object through its weak link, so one
// that arrives after the object died does nothing. The readback's paint lock is held while a
// copied bitmap is painted.

#ifndef APP_API_OFFSCREEN_FRAME_READBACK_H_
#define APP_API_OFFSCREEN_FRAME_READBACK_H_

#include <stdint.h>

#include <memory>

#include "app/graphics/delay_based_tick_timer.h"
#include "app/graphics/output_copy_request.h"
#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "base/sync/lock_word.h"
#include "base/tasks/loop_timer.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/geometry.h"

namespace app {

class ViewHost;

// Copies `source` into `destination` with its top-left corner at (rect.x, rect.y), at most
// rect's size, clipped to both bitmaps so no byte outside either is touched. The bitmaps must
// have one colour type: false (nothing copied) when they differ or either is null; true
// otherwise, also when nothing is left after clipping.
[[nodiscard]] bool CopyBitmapRect(gfx2d::Bitmap* destination, const gfx2d::Bitmap& source,
                                  const gfx2d::IntRect& rect);

class FrameReadback {
 public:
  // Consecutive failed copies after which a damage is given up (two retries follow a failure).
  static constexpr int32_t kMaxRetries = 2;

  FrameReadback(ViewHost* view, base::Duration frame_duration);
  FrameReadback(const FrameReadback&) = delete;
  FrameReadback& operator=(const FrameReadback&) = delete;
  ~FrameReadback();

  void set_frame_duration(base::Duration duration) { frame_duration_ = duration; }
  base::Duration frame_duration() const { return frame_duration_; }
  base::MonotonicTime next_frame_time() const { return next_frame_time_; }
  int32_t retry_count() const { return retry_count_; }

  // Asks the view's root layer for a copy of the whole viewport (nothing while the view has no
  // widget or does not paint); the result is delivered for `damage`.
  void CopyFrame(const gfx2d::IntRect& damage);

 private:
  void OnCopyResult(gfx2d::IntRect damage, std::unique_ptr<OutputCopyResult> result);
  void Deliver(gfx2d::IntRect damage, gfx2d::Bitmap bitmap);

  ViewHost* const view_;
  base::LockWord paint_lock_;
  const base::WallTime creation_time_;
  int32_t retry_count_ = 0;
  base::MonotonicTime next_frame_time_;
  base::Duration frame_duration_;
  base::WeakLinkIssuerFor<FrameReadback> weak_links_{this};
};

class FramePacer final : private TickTimerClient {
 public:
  // Ticks on `runner` every `interval` (time base 0) once active, reading `clock` (null: the
  // monotonic clock), which must outlive the pacer.
  FramePacer(base::RefPtr<base::TaskRunner> runner, const base::TickClock* clock,
             base::Duration interval, base::Callback<void()> tick);
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;
  ~FramePacer() override;

  void SetActive(bool active) { timer_.SetActive(active); }
  bool active() const { return timer_.active(); }
  // A new interval from now on.
  void Restart(base::Duration interval);
  base::Duration interval() const { return timer_.interval; }

 private:
  class Timer final : public DelayBasedTickTimer {
   public:
    Timer(base::RefPtr<base::TaskRunner> runner, const base::TickClock* clock)
        : DelayBasedTickTimer(std::move(runner)), clock_(clock) {}
    base::MonotonicTime Now() const override {
      return clock_ != nullptr ? clock_->NowTicks() : DelayBasedTickTimer::Now();
    }

   private:
    const base::TickClock* const clock_;
  };

  void OnTimerTick() override;

  Timer timer_;
  base::Callback<void()> tick_;
};

}  // namespace app

#endif  // APP_API_OFFSCREEN_FRAME_READBACK_H_
