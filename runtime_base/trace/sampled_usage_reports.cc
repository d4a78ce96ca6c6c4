/*
 * Turns each usage report into one instant trace event. Both public functions share a helper and
 * differ only in the argument's name, "site" or "url".
 */
#include "runtime_base/trace/sampled_usage_reports.h"

#include "base/trace/trace_argument.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"

namespace runtime_base {

namespace {

void Report(const char* metric, const char* argument, const std::string& site) {
  const base::TraceCategory* category = base::GetCategoryEnabled(kSampledUsageTraceCategory);
  // With the category off, a report ends here, before any event is built.
  if (!category->IsEnabled()) return;
  const char* names[] = {argument};
  const uint8_t types[] = {base::kTraceArgCopiedString};
  // The value only points into the caller's string, hence the copied-string type above.
  const base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromString(site.c_str())};
  (void)base::GetTraceRecorder()->AddTraceEventNow('I', category, metric, nullptr, 0, 1, names,
                                                   types, values, nullptr, base::kTraceFlagCopy);
}

}  // namespace

void ReportSampledUsage(const char* metric, const std::string& text) {
  Report(metric, "site", text);
}

void ReportSampledUsageOfUrl(const char* metric, const std::string& url) {
  Report(metric, "url", url);
}

}  // namespace runtime_base
