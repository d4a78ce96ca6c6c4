// Sampled usage reports: the platform's record of which sites use a feature, one report per
// (metric, site) pair. A report is a trace event in the "kiln.sampled_usage" category named after
// its metric, with the site (a host or a URL) as its one argument, so a trace capture of that
// category sees every report.
//
//   runtime_base::ReportSampledUsage(kMetric, "a.example");
//   runtime_base::ReportSampledUsageOfUrl(kMetric, "https://a.example/page");
//
// `metric` must be a text that outlives the process (the names are fixed texts); the site is
// copied. Any thread.

#ifndef RUNTIME_BASE_TRACE_SAMPLED_USAGE_REPORTS_H_
#define RUNTIME_BASE_TRACE_SAMPLED_USAGE_REPORTS_H_

#include <string>

namespace runtime_base {

inline constexpr char kSampledUsageTraceCategory[] = "kiln.sampled_usage";

// A use under `metric` by the site whose host (or other plain name) is `text`.
void ReportSampledUsage(const char* metric, const std::string& text);
// A use under `metric` by the page at `url` (its full text).
void ReportSampledUsageOfUrl(const char* metric, const std::string& url);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TRACE_SAMPLED_USAGE_REPORTS_H_
