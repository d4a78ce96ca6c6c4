/*
 * Adds elapsed clock time to histograms as whole microseconds; a restartable timer records its
 * running span before it starts another or stops.
 */
#include "engine/html/canvas/canvas_histogram_timers.h"

#include <math.h>

#include "engine/html/canvas/canvas_blob_creator.h"

namespace engine {

double CanvasTimerNow() { return CanvasBlobCreator::Now(); }

void AddElapsedTime(base::HistogramRoot* histogram, double start) {
  if (histogram == nullptr) return;
  const double micros = trunc((CanvasTimerNow() - start) * 1e6);
  // Clamped before the cast, which is undefined outside int32_t: 3000 seconds, 3e9 microseconds,
  // is recorded as 2147483647.
  const int32_t sample = micros >= INT32_MAX ? INT32_MAX : micros <= 0 ? 0 : static_cast<int32_t>(micros);
  histogram->Add(sample);
}

void OptionalHistogramTimer::Restart(base::HistogramRoot* histogram) {
  if (!stopped_) AddElapsedTime(histogram_, start_);
  stopped_ = false;
  start_ = CanvasTimerNow();
  histogram_ = histogram;
}

void OptionalHistogramTimer::Finish() {
  if (!stopped_) AddElapsedTime(histogram_, start_);
  stopped_ = true;
}

}  // namespace engine
