// The seams through which the trace recorder reaches two services that install themselves later:
// the bridge to the operating system's event tracing and the memory-dump registry.
//
//   static const base::OsTraceExportHooks kExport = {&Wants, &Export, &ExportEnd};
//   base::InstallOsTraceExportHooks(&kExport);      // then base::RefreshOsExportFlags()
//   static const base::TraceMemoryHooks kMemory = {&AddReporter, &RemoveReporter};
//   base::InstallTraceMemoryHooks(&kMemory);
//
// Until hooks are installed no category is exported and nothing is registered: each site costs
// one global read. Hooks must live for the rest of the process; installing may happen at any time
// from any thread. The export hooks are called from recording threads, with the recorder's main
// lock held for wants_category_list; the memory hooks are called without any trace lock held.

#ifndef BASE_TRACE_TRACE_SERVICE_HOOKS_H_
#define BASE_TRACE_TRACE_SERVICE_HOOKS_H_

#include <stdint.h>

#include "base/trace/trace_argument.h"

namespace base {

class OverheadTally;
struct TraceCategory;

struct OsTraceExportHooks {
  // True when the operating system's sessions want the category (group) name.
  bool (*wants_category_list)(const char* category_name);
  // One recorded event of an exported category; arguments of type 8 come in their place with an
  // empty value (the object stays in the process).
  void (*export_event)(char phase, const TraceCategory* category, const char* name,
                       int32_t arg_count, const char* const* arg_names, const uint8_t* arg_types,
                       const TraceArgumentValue* arg_values);
  // The end of a complete event of an exported category; the bridge writes it when it is
  // started and its session enables events.
  void (*export_end)(const char* name);
};

void InstallOsTraceExportHooks(const OsTraceExportHooks* hooks);
const OsTraceExportHooks* GetOsTraceExportHooks();

// What tracing reports to memory dumps: the recorder and each thread's chunk holder.
class TraceMemorySource {
 public:
  // Adds the source's current estimate.
  virtual void AddOverhead(OverheadTally* tally) = 0;
  // The dump name the estimate is reported under.
  virtual const char* dump_name() const = 0;

 protected:
  ~TraceMemorySource() = default;
};

struct TraceMemoryHooks {
  // Registers `source` as a memory-dump reporter under `provider_name`: called on the thread it
  // must be asked on when `on_current_thread` is set, else on any thread.
  void (*add_reporter)(TraceMemorySource* source, const char* provider_name,
                       bool on_current_thread);
  // Unregisters `source` before it is destroyed.
  void (*remove_reporter)(TraceMemorySource* source);
};

void InstallTraceMemoryHooks(const TraceMemoryHooks* hooks);
const TraceMemoryHooks* GetTraceMemoryHooks();

}  // namespace base

#endif  // BASE_TRACE_TRACE_SERVICE_HOOKS_H_
