#include "engine/html/performance.h"

#include <algorithm>

#include "base/time/time_values.h"
#include "engine/bindings/callbacks/script_callback_function.h"

namespace engine {

double Performance::Now() const {
  double now = static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6;
  return std::max(0.0, (now - time_origin_) * 1000.0);
}

void PerformanceObserver::Trace(GcTracer* tracer) const {
  tracer->TraceMember(callback_);
  tracer->TraceMember(performance_);
}

}  // namespace engine
