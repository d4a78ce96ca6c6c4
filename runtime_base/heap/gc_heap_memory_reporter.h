// GcHeapMemoryReporter: reports one thread's collected heap into memory dumps.
//
//   runtime_base::GcHeapMemoryReporter reporter(data, "engine_heap/main");
//   base::MemoryDumpRegistry::Instance()->AddReporterForSingleThreadRunner(
//       &reporter, "EngineHeap", heap_thread_runner);
//
// The dump `name` gets the heap's committed page bytes as its size; `name`/live_objects the bytes
// that survived the last collection; `name`/allocated_since_collection what was allocated since.
// Collection count, pause times and the bytes of the spare pages kept for reuse are scalars of the
// main dump. The reporter reads the heap's
// data, so it must be registered with a runner of the heap's own thread and removed before the
// thread ends.

#ifndef RUNTIME_BASE_HEAP_GC_HEAP_MEMORY_REPORTER_H_
#define RUNTIME_BASE_HEAP_GC_HEAP_MEMORY_REPORTER_H_

#include <string>

#include "base/trace/memory_reporter.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace runtime_base {

class GcHeapMemoryReporter : public base::MemoryReporter {
 public:
  GcHeapMemoryReporter(const GcThreadData* data, std::string name)
      : data_(data), name_(std::move(name)) {}

  bool ReportMemory(const base::MemoryDumpArgs& args, base::ProcessMemoryDump* dump) override;

 private:
  const GcThreadData* data_;
  std::string name_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_GC_HEAP_MEMORY_REPORTER_H_
