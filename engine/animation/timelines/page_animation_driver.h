// FrameClock and PageAnimationDriver: what a page offers the animation timelines of its
// documents. The clock reads the time of the animation frame being serviced (so every timeline of
// the page sees one time per frame) and, between frames, the monotonic clock as it was when the
// running task first asked (so one task sees one time); the driver keeps the
// clock and a flag set while the page services its animations (animations marked stale meanwhile
// ask for no further frame).
//
//   PageAnimationDriver* driver = PageAnimationDriverOf(document);   // null: no page
//   double now = driver->frame_clock().Now();                        // monotonic seconds
//
// The page (the frame layer, above this one) owns one driver and installs how a document finds
// it (SetPageAnimationDriverLookup); without a lookup no document has one. Main thread only.

#ifndef ENGINE_ANIMATION_TIMELINES_PAGE_ANIMATION_DRIVER_H_
#define ENGINE_ANIMATION_TIMELINES_PAGE_ANIMATION_DRIVER_H_

#include <stdint.h>

#include "base/tasks/task_generation.h"
#include "base/time/time_values.h"

namespace engine {

class Document;

class FrameClock {
 public:
  // Seconds of the monotonic clock: the frame's time while a frame is serviced, else the time
  // the running task first read.
  double Now() {
    if (in_frame_) return frame_time_;
    const uint32_t generation = base::CurrentTaskGeneration();
    if (!task_time_read_ || generation != task_generation_) {
      task_time_ = static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6;
      task_generation_ = generation;
      task_time_read_ = true;
    }
    return task_time_;
  }
  // A frame begins at `time` (monotonic seconds) and ends.
  void BeginFrame(double time) {
    frame_time_ = time;
    in_frame_ = true;
  }
  void EndFrame() { in_frame_ = false; }
  bool in_frame() const { return in_frame_; }

 private:
  double frame_time_ = 0;
  bool in_frame_ = false;
  double task_time_ = 0;
  uint32_t task_generation_ = 0;
  bool task_time_read_ = false;
};

class PageAnimationDriver {
 public:
  FrameClock& frame_clock() { return clock_; }
  bool servicing_animations() const { return servicing_; }
  void set_servicing_animations(bool servicing) { servicing_ = servicing; }

 private:
  FrameClock clock_;
  bool servicing_ = false;
};

using PageAnimationDriverLookup = PageAnimationDriver* (*)(const Document& document);
// Installs how a document's page driver is found (null: never).
void SetPageAnimationDriverLookup(PageAnimationDriverLookup lookup);
// The driver of the page showing `document`, or null.
PageAnimationDriver* PageAnimationDriverOf(const Document& document);

}  // namespace engine

#endif  // ENGINE_ANIMATION_TIMELINES_PAGE_ANIMATION_DRIVER_H_
