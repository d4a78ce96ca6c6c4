// Where a record segment reports that it found itself corrupt.
//
// The record allocator reports the first corruption it finds in a segment here, with the source
// line of the report, the system error current at that moment and a fixed text. Until logging
// installs a reporter (which writes an error message when the minimum log level admits errors)
// the report goes nowhere. Any thread may report; the reporter is installed once at start-up.

#ifndef BASE_METRICS_SEGMENT_CORRUPTION_LOG_H_
#define BASE_METRICS_SEGMENT_CORRUPTION_LOG_H_

namespace base {

using SegmentCorruptionReporter = void (*)(int source_line, int system_error, const char* text);

// Installs the reporter (null: reports go nowhere again).
void SetSegmentCorruptionReporter(SegmentCorruptionReporter reporter);

// Passes one report to the installed reporter, if any.
void ReportSegmentCorruption(int source_line, int system_error, const char* text);

}  // namespace base

#endif  // BASE_METRICS_SEGMENT_CORRUPTION_LOG_H_
