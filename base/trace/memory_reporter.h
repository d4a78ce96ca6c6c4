// MemoryReporter: a component that reports its memory use into memory dumps; ReporterEntry: the
// registry's record of one registration.
//
//   class CacheReporter : public base::MemoryReporter {
//     bool ReportMemory(const MemoryDumpArgs& args, ProcessMemoryDump* dump) override {
//       dump->CreateAllocatorDump("cache")->AddScalar(kSizeAttribute, kBytesUnit, cache_bytes_);
//       return true;
//     }
//   };
//   MemoryDumpRegistry::Instance()->AddReporter(&reporter, "Cache", runner);
//
// The registry calls a reporter on the task runner it registered with (or on the dump thread),
// one reporter at a time. A pollable reporter also answers fast polls of its total for the peak
// detector, on the dump thread. `ReporterEntry` is reference counted: dumps and the peak detector
// keep the records they copied alive; `disabled` tells them to skip a record that was removed or
// failed too often. The registry's lock guards `disabled`; `failure_streak` is changed only by
// the dump step that runs the reporter.

#ifndef BASE_TRACE_MEMORY_REPORTER_H_
#define BASE_TRACE_MEMORY_REPORTER_H_

#include <cstdint>
#include <memory>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/trace/memory_dump_level.h"

namespace base {

class ProcessMemoryDump;

// What a reporter is asked for.
struct MemoryDumpArgs {
  MemoryDumpLevel level;
};

class MemoryReporter {
 public:
  virtual ~MemoryReporter() = default;
  // Fills `dump`; false when the report failed (three failures in a row disable the reporter).
  virtual bool ReportMemory(const MemoryDumpArgs& args, ProcessMemoryDump* dump) = 0;
  // Heap profiling was switched on (it stays on for the process).
  virtual void HeapProfilingStarted(bool) {}
  // For pollable reporters: the total bytes the reporter holds right now, cheaply.
  virtual void PollFastMemoryTotal(uint64_t* total_bytes) { *total_bytes = 0; }
  // Fast polling ends for now; a reporter may drop what it kept for it.
  virtual void SuspendFastMemoryPolling() {}
};

struct ReporterOptions {
  // 0 for the current process, else the process whose dump the reporter fills.
  int32_t target_process = 0;
  // The reporter's task runner runs one thread: it is called directly when the dump is already
  // there.
  bool single_thread_runner = false;
  // The reporter answers `PollFastMemoryTotal`.
  bool pollable = false;
};

class ReporterEntry : public RefCountedObject {
 public:
  ReporterEntry(MemoryReporter* reporter, const char* name, RefPtr<TaskRunner> task_runner,
                const ReporterOptions& options, bool background_allowed);

  MemoryReporter* const reporter;
  const ReporterOptions options;
  // A static text kept by address.
  const char* const name;
  const RefPtr<TaskRunner> task_runner;
  const bool background_allowed;
  // Set when the registry took ownership of the reporter at its removal; destroyed with the
  // record.
  std::unique_ptr<MemoryReporter> adopted_reporter;
  int32_t failure_streak = 0;
  bool disabled = false;

 private:
  ~ReporterEntry() override;
};

// The order of the registry's set: descending by (task runner address, reporter address), so that
// reporters without a task runner come last; records with equal pairs are the same entry. A null
// record compares by address.
struct ReporterEntryOrder {
  bool operator()(const RefPtr<ReporterEntry>& a, const RefPtr<ReporterEntry>& b) const;
};

}  // namespace base

#endif  // BASE_TRACE_MEMORY_REPORTER_H_
