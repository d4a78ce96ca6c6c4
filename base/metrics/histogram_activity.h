// The report of histogram creations and lookups.
//
//   ReportHistogramActivity(histogram, kHistogramCreated);
//
// Every histogram factory reports here. The report goes into the activity report histogram once
// histogram output has created it (`SetHistogramActivityReport`); until then nothing is recorded.
// Any thread may report.

#ifndef BASE_METRICS_HISTOGRAM_ACTIVITY_H_
#define BASE_METRICS_HISTOGRAM_ACTIVITY_H_

#include <string>

namespace base {

class HistogramRoot;

enum HistogramActivity {
  kHistogramCreated = 0,
  kHistogramLookup = 1,
};

// Samples of the report: a lookup records 2; a creation records 1, a kind value (3 to 7 for kinds
// 0 to 4, 11 for anything else), 10 for a persistent histogram, and 9 when both reporting flags
// are set or 8 when only the first is.
void ReportHistogramActivity(const HistogramRoot* histogram, HistogramActivity activity);

// Installs the histogram the report goes into (null: none).
void SetHistogramActivityReport(HistogramRoot* report);
// The installed report histogram, or null.
HistogramRoot* GetHistogramActivityReport();

// Creates the report histogram once, named after `process_type` when it is not empty, installs
// it and records that it was created (histogram_activity_report.cc).
void EnableHistogramActivityReport(const std::string& process_type);

}  // namespace base

#endif  // BASE_METRICS_HISTOGRAM_ACTIVITY_H_
