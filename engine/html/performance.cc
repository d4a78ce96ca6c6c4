#include "engine/html/performance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/time/time_values.h"
#include "engine/bindings/callbacks/script_callback_function.h"

namespace engine {

double Performance::Now() const {
  // The clock counts whole microseconds; the difference is taken in them, so that readings agree
  // exactly with event time stamps taken from the same clock.
  const int64_t since_us =
      base::MonotonicTime::Now().ToMicroseconds() - std::llround(time_origin_ * 1e6);
  return std::max<double>(0.0, static_cast<double>(since_us) / 1000.0);
}

void PerformanceObserver::Trace(GcTracer* tracer) const {
  tracer->TraceMember(callback_);
  tracer->TraceMember(performance_);
}

}  // namespace engine
