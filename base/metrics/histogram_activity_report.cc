// Creation of the histogram that counts how histograms are created and looked up.

#include <string>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_activity.h"

namespace base {
namespace {

constexpr char kReportBaseName[] = "Histogram.Activity";
constexpr char kProcessTypeSeparator[] = ".";
// Sample recorded once when the report histogram is created.
constexpr int32_t kReportCreated = 0;

}  // namespace

void EnableHistogramActivityReport(const std::string& process_type) {
  if (GetHistogramActivityReport() != nullptr) return;
  std::string name = kReportBaseName;
  if (!process_type.empty()) name += kProcessTypeSeparator + process_type;
  LinearBucketHistogram* report =
      LinearBucketHistogram::GetOrCreate(name, 1, 11, 12, kReportingFlag);
  if (report == nullptr) return;
  SetHistogramActivityReport(report);
  report->Add(kReportCreated);
}

}  // namespace base
