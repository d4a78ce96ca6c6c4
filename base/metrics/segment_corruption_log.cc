/*
 * Holds one process-wide reporter in an atomic, loaded once per report so that the null test and
 * the call use the same pointer even if it is replaced meanwhile.
 */
#include "base/metrics/segment_corruption_log.h"

#include <atomic>

namespace base {
namespace {

std::atomic<SegmentCorruptionReporter> g_reporter{nullptr};

}  // namespace

void SetSegmentCorruptionReporter(SegmentCorruptionReporter reporter) {
  g_reporter.store(reporter, std::memory_order_release);
}

void ReportSegmentCorruption(int source_line, int system_error, const char* text) {
  if (SegmentCorruptionReporter reporter = g_reporter.load(std::memory_order_acquire)) {
    reporter(source_line, system_error, text);
  }
}

}  // namespace base
