// Timers that add the time they measured to a histogram, in microseconds of the monotonic clock
// (truncated toward zero to 32 bits).
//
//   { ScopedHistogramTimer timer(histogram); Encode(); }        // added when the scope ends
//   OptionalHistogramTimer timer;  timer.Restart(histogram);  ...  timer.Finish();
//
// A null histogram records nothing. Main thread, like the canvas code that uses them.

#ifndef ENGINE_HTML_CANVAS_CANVAS_HISTOGRAM_TIMERS_H_
#define ENGINE_HTML_CANVAS_CANVAS_HISTOGRAM_TIMERS_H_

#include <stdint.h>

#include "base/metrics/histogram.h"

namespace engine {

// Seconds of the monotonic clock.
double CanvasTimerNow();
// Adds (now - start) in microseconds to `histogram`.
void AddElapsedTime(base::HistogramRoot* histogram, double start);

class ScopedHistogramTimer {
 public:
  explicit ScopedHistogramTimer(base::HistogramRoot* histogram)
      : start_(CanvasTimerNow()), histogram_(histogram) {}
  ~ScopedHistogramTimer() { AddElapsedTime(histogram_, start_); }
  ScopedHistogramTimer(const ScopedHistogramTimer&) = delete;
  ScopedHistogramTimer& operator=(const ScopedHistogramTimer&) = delete;

 private:
  double start_;
  base::HistogramRoot* histogram_;
};

class OptionalHistogramTimer {
 public:
  // Adds the time so far when running, then starts again for `histogram`.
  void Restart(base::HistogramRoot* histogram);
  // Adds the time so far when running, and stops.
  void Finish();
  bool running() const { return !stopped_; }

 private:
  bool stopped_ = true;
  double start_ = 0;
  base::HistogramRoot* histogram_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_CANVAS_HISTOGRAM_TIMERS_H_
