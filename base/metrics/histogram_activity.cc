/*
 * Turns histogram creations and lookups into samples of one report histogram, reached through an
 * atomic pointer. While that pointer is null, a report returns before it touches the histogram.
 * The release store pairs with the acquire loads, so a thread that sees the pointer also sees what
 * was written to the report before it was installed.
 */
#include "base/metrics/histogram_activity.h"

#include <atomic>

#include "base/metrics/histogram.h"

namespace base {
namespace {

std::atomic<HistogramRoot*> g_report{nullptr};

enum ReportSample {
  kCreated = 1,
  kLookedUp = 2,
  kKindBase = 3,  // + kind for kinds 0 to 4
  kTargeted = 8,
  kStability = 9,
  kPersistent = 10,
  kUnknownKind = 11,
};

}  // namespace

void SetHistogramActivityReport(HistogramRoot* report) {
  g_report.store(report, std::memory_order_release);
}

HistogramRoot* GetHistogramActivityReport() { return g_report.load(std::memory_order_acquire); }

void ReportHistogramActivity(const HistogramRoot* histogram, HistogramActivity activity) {
  HistogramRoot* report = g_report.load(std::memory_order_acquire);
  if (!report) return;
  switch (activity) {
    case kHistogramLookup:
      report->Add(kLookedUp);
      return;
    case kHistogramCreated: {
      report->Add(kCreated);
      int32_t kind = histogram->Kind();
      // The range check keeps an unexpected kind from running into the samples from 8 up: kind 2
      // records 5, kind -1 records 11.
      report->Add(kind >= 0 && kind <= kSparseHistogram ? kKindBase + kind : kUnknownKind);
      int32_t flags = histogram->flags();
      if (flags & kPersistentFlag) report->Add(kPersistent);
      if ((flags & kStabilityReportingFlags) == kStabilityReportingFlags) {
        report->Add(kStability);
      } else if (flags & kReportingFlag) {
        report->Add(kTargeted);
      }
      return;
    }
  }
}

}  // namespace base
