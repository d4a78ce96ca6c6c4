// MemoryDumpRegistry: the process-wide list of memory reporters, the memory-tracing runs and the
// dump requests.
//
//   MemoryDumpRegistry* registry = MemoryDumpRegistry::Instance();
//   registry->Initialize(std::make_unique<LocalDumpDelegate>());
//   registry->AddReporter(&cache_reporter, "Cache", cache_runner);
//   registry->RequestSystemDump(kMemoryDumpExplicit, kMemoryDumpDetailed,
//                               BindOnce(&OnDumped));   // (dump id, success)
//
// A memory-tracing run lives while trace recording is on with the memory-dump category enabled:
// the registry then has a dump thread with its own task loop, a MemoryDumpState with the levels
// the trace allows, and arms the periodic scheduler and the peak detector the trace settings ask
// for. A system-wide dump goes through the dump delegate, which runs the local part here
// (`RunLocalDump`): every reporter is asked in turn on its own task runner (or the dump thread);
// the result lands in the trace as one memory-dump event per process dump, and the callback runs
// on the thread that started the dump. A reporter that fails three times in a row, or whose task
// runner refuses tasks, is disabled.
//
// Any thread may register, unregister and request. The registry's fields are guarded by its lock;
// reporters are called without it. Records copied into a running dump stay alive through their
// reference counts.

#ifndef BASE_TRACE_MEMORY_DUMP_REGISTRY_H_
#define BASE_TRACE_MEMORY_DUMP_REGISTRY_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/task_runner.h"
#include "base/text/string_span.h"
#include "base/trace/memory_dump_level.h"
#include "base/trace/memory_dump_state.h"
#include "base/trace/memory_reporter.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/trace_scope.h"
#include "base/trace/trace_settings.h"

namespace base {

class LoopThread;
class ProcessMemoryDump;

// The category of memory-dump events is kMemoryDumpCategory (base/trace/trace_settings.h).

// The switch that turns heap profiling on (21 characters) and its native-stack value.
inline constexpr char kHeapProfilingSwitch[] = "enable-heap-profiling";
inline constexpr char kHeapProfilingNativeValue[] = "native";
static_assert(sizeof(kHeapProfilingSwitch) - 1 == 21 && sizeof(kHeapProfilingNativeValue) - 1 == 6);

struct DumpRequest {
  uint64_t dump_id = 0;
  int32_t dump_reason = kMemoryDumpExplicit;
  int32_t detail_level = kMemoryDumpDetailed;
};

// Totals per process of a system-wide dump, in KiB.
struct GlobalDumpSummary {
  struct ProcessSummary {
    int32_t resident_kib = 0;
    // The sums of the four fixed name patterns (current process only).
    int32_t pattern_kib[4] = {0, 0, 0, 0};
  };
  std::map<int32_t, ProcessSummary> processes;

  void AddProcessTotals(int32_t process_id, const ProcessSummary& summary) {
    processes[process_id] = summary;
  }
  void Merge(const GlobalDumpSummary& other) {
    for (const auto& [id, summary] : other.processes) processes[id] = summary;
  }
};

// Coordinates system-wide dumps across processes.
class MemoryDumpDelegate {
 public:
  using Completion = Callback<void(uint64_t dump_id, bool success)>;
  virtual ~MemoryDumpDelegate() = default;
  // Runs the dump in every process (this one through `RunLocalDump`), then `completion`.
  virtual void StartSystemDump(const DumpRequest& request, Completion completion) = 0;
  // Whether this process starts periodic and peak dumps.
  virtual bool CoordinatesDumps() const = 0;
};

class MemoryDumpRegistry : public TraceModeObserver {
 public:
  using SystemDumpCallback = Callback<void(uint64_t dump_id, bool success)>;
  using LocalDumpCallback =
      Callback<void(uint64_t dump_id, bool success, const GlobalDumpSummary& summary)>;

  // The registry in the override word when one is set, else the process-wide one.
  static MemoryDumpRegistry* Instance();
  // Places `registry` (or null) in the override word.
  static void SetInstanceForTesting(MemoryDumpRegistry* registry);

  MemoryDumpRegistry();
  MemoryDumpRegistry(const MemoryDumpRegistry&) = delete;
  MemoryDumpRegistry& operator=(const MemoryDumpRegistry&) = delete;
  ~MemoryDumpRegistry() override;

  // Registers `reporter` under the static text `name`, called on `runner` (null: the dump
  // thread). Registering the same reporter with the same runner again keeps one record.
  void AddReporter(MemoryReporter* reporter, const char* name, TaskRunner* runner,
                   const ReporterOptions& options);
  // For the current process, on a single-thread runner.
  void AddReporter(MemoryReporter* reporter, const char* name, TaskRunner* runner);
  void AddReporterForSingleThreadRunner(MemoryReporter* reporter, const char* name,
                                        TaskRunner* runner, ReporterOptions options);
  void AddReporterForSequencedRunner(MemoryReporter* reporter, const char* name, TaskRunner* runner,
                                     ReporterOptions options);
  void RemoveReporter(MemoryReporter* reporter);
  // The registry owns the reporter from now on; it is destroyed once no dump holds its record
  // (at once when it was not registered).
  void RemoveAndAdoptReporter(std::unique_ptr<MemoryReporter> reporter);

  // Takes the delegate, registers the heap reporter and observes trace recording.
  void Initialize(std::unique_ptr<MemoryDumpDelegate> delegate);

  // Whether a memory-tracing run is on and allows `level`.
  bool IsLevelAllowed(int32_t level);
  // Appends the records of the pollable reporters.
  void PollableReporters(std::vector<RefPtr<ReporterEntry>>* out);

  // Turns heap profiling on when the process command line carries the switch.
  void StartHeapProfilingFromSwitch();

  // TraceModeObserver.
  void OnTraceEnabled() override { TracingStarted(); }
  void OnTraceDisabled() override { TracingStopped(); }
  void TracingStarted();
  void TracingStopped();

  // Requests a dump of every process; the callback gets (dump id, success) and is run at once
  // with (0, false) outside a memory-tracing run or for a level it does not allow.
  void RequestSystemDump(int32_t dump_reason, int32_t level, SystemDumpCallback callback);
  void RequestSystemDump(int32_t dump_reason, int32_t level);
  // The local part of a system-wide dump (called by the delegate).
  void RunLocalDump(const DumpRequest& request, LocalDumpCallback callback);

  // For tests.
  TaskRunner* dump_thread_runner();
  RefPtr<MemoryDumpState> tracing_state();
  bool heap_profiling_on();
  size_t reporter_count();
  void set_additions_ignored(bool ignored) { additions_ignored_ = ignored; }

 private:
  struct ProcessDumpSequence;
  using ReporterSet = std::set<RefPtr<ReporterEntry>, ReporterEntryOrder>;

  void RemoveReporterInternal(MemoryReporter* reporter, std::unique_ptr<MemoryReporter> owned);
  void StartHeapProfilingFromSwitchLocked(std::vector<RefPtr<ReporterEntry>>* to_tell);
  void RequestPeakDump(int32_t level);
  void RequestPeriodicDump(MemoryDumpLevel level);
  void AdvanceLocalDump(std::unique_ptr<ProcessDumpSequence> sequence);
  void CallReporter(std::unique_ptr<ProcessDumpSequence> sequence);
  void FinishLocalDump(std::unique_ptr<ProcessDumpSequence> sequence);
  void CallReporterTask(ProcessDumpSequence* sequence);
  void FinishLocalDumpTask(ProcessDumpSequence* sequence);

  ReporterSet reporters_;
  RefPtr<MemoryDumpState> tracing_state_;
  std::unique_ptr<MemoryDumpDelegate> delegate_;
  LockWord lock_;
  bool memory_tracing_on_ = false;
  std::unique_ptr<LoopThread> dump_worker_;
  bool additions_ignored_ = false;
  bool heap_profiling_on_ = false;
  bool observing_ = false;
};

// The sizes of the dump's nodes whose names match `pattern`, summed, in KiB.
int32_t SumDumpSizesKib(StringSpan pattern, const ProcessMemoryDump& dump);

// The complete event of one reporter's dump, ended with the enclosing scope (the scope object
// given is filled only when the category is on).
void TraceProviderDump(const TraceCategory* category, const char* provider_name, TraceScope* scope);
// Queues a metadata event that writes the stack-frame or the type-name table of `state` when the
// trace is written.
void AddHeapProfileMetadataEvent(const TraceCategory* category, RefPtr<MemoryDumpState> state,
                                 bool stack_frames);

}  // namespace base

#endif  // BASE_TRACE_MEMORY_DUMP_REGISTRY_H_
