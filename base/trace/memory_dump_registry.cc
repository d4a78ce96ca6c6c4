/*
 * Collects the memory use of a process into its trace. Parts of the program register reporters;
 * while the memory-dump category is recorded, a worker thread, triggers and a shared state exist
 * for the run. A system request goes to the delegate. A local dump copies the reporter set and
 * passes one owned sequence from thread to thread: AdvanceLocalDump picks the next reporter,
 * CallReporter runs it and returns to AdvanceLocalDump, and FinishLocalDump writes the events and
 * runs the callback. lock_ guards the registry's own fields and is released before reporters are
 * asked or callbacks run.
 */
#include "base/trace/memory_dump_registry.h"

#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstring>
#include <utility>

#include "base/callback/bind.h"
#include "base/memory/keep_alive.h"
#include "base/memory/lazy_instance.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/sync/held_lock.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/format_string.h"
#include "base/threads/os_thread.h"
#include "base/trace/heap_dump_provider.h"
#include "base/trace/internal/ignored_work_scope.h"
#include "base/trace/memory_dump_scheduler.h"
#include "base/trace/memory_peak_detector.h"
#include "base/trace/overhead_tally.h"
#include "base/trace/process_memory_dump.h"
#include "base/trace/trace_flush.h"
#include "base/trace/trace_scope.h"
#include "base/trace/trace_service_hooks.h"
#include "base/trace/traced_value.h"
#include "base/values/match_wildcard.h"

namespace base {
namespace {

constexpr char kDumpThreadName[] = "MemoryDumpThread";
constexpr char kHeapReporterName[] = "Malloc";
constexpr char kGlobalDumpEventName[] = "GlobalMemoryDump";
constexpr char kProcessDumpEventName[] = "ProcessMemoryDump";
constexpr char kFinishEventName[] = "MemoryDumpRegistry::FinishLocalDump";
constexpr char kReporterEventName[] = "MemoryDumpRegistry::CallReporter";
constexpr char kLevelArgument[] = "level_of_detail";
constexpr char kReasonArgument[] = "dump_type";
constexpr char kDumpIdArgument[] = "dump_guid";
constexpr char kSuccessArgument[] = "success";
constexpr char kDumpsArgument[] = "dumps";
constexpr char kReporterArgument[] = "dump_provider.name";
constexpr char kStackFramesEventName[] = "stackFrames";
constexpr char kTypeNamesEventName[] = "typeNames";
// Filtering-mode tracing that collects the pseudo stacks of heap profiling.
constexpr char kHeapProfilerFilterName[] = "heap_profiler_predicate";
constexpr char kHeapProfilerCategories[] =
    "kiln-off-by-default-memory-dumps,kiln-toplevel,kiln-off-by-default-heap-profiler";

// Reporters a background dump may call.
constexpr const char* kBackgroundReporters[] = {
    kHeapReporterName,
    kTraceRecorderProviderName,
    nullptr,
};

// The totals of the current process that the summary keeps.
constexpr const char* kSummaryPatterns[4] = {"malloc", "script_engine/*", "collected_heap/*",
                                             "tracing/*"};

constexpr uint32_t kPeakPollingIntervalMs = 10;

std::atomic<uint64_t> g_dump_id_counter{0};
std::atomic<MemoryDumpRegistry*> g_override{nullptr};
constinit LazySingletonWord g_registry;

// Walks to the null entry that ends the table, so new names go in front of it.
bool InBackgroundList(const char* name) {
  for (const char* const* entry = kBackgroundReporters; *entry != nullptr; ++entry) {
    if (std::strcmp(*entry, name) == 0) return true;
  }
  return false;
}

const TraceCategory* DumpCategory() {
  static std::atomic<const TraceCategory*> cache{nullptr};
  return SiteCategory(&cache, kMemoryDumpCategory);
}

void AddDumpEvent(char phase, const char* name, uint64_t id, int32_t thread_id, uint32_t flags,
                  int32_t arg_count, const char* const* names, const uint8_t* types,
                  const TraceArgumentValue* values, std::unique_ptr<TraceArgumentObject>* objects) {
  TraceRecorder* recorder = GetTraceRecorder();
  if (recorder == nullptr) return;
  recorder->AddTraceEvent(phase, DumpCategory(), name, nullptr, id, 0, thread_id,
                          MonotonicTime::Now().ToMicroseconds(), arg_count, names, types, values,
                          objects, flags);
}

std::string DumpIdText(uint64_t dump_id) { return FormatString("0x%" PRIx64, dump_id); }

// The metadata event argument that writes one table of the heap-profile state.
class DeduplicatorWriter : public TraceArgumentObject {
 public:
  // Shares ownership of the state, because the event is queued when a run starts but the table is
  // read when the JSON is written, which can be after TracingStopped dropped the registry's
  // reference.
  DeduplicatorWriter(RefPtr<MemoryDumpState> state, bool stack_frames)
      : state_(std::move(state)), stack_frames_(stack_frames) {}
  void AppendAsJson(std::string* out) const override {
    const TraceArgumentObject* table =
        stack_frames_ ? static_cast<TraceArgumentObject*>(state_->stack_frames())
                      : state_->type_names();
    if (table != nullptr) {
      table->AppendAsJson(out);
    } else {
      // The argument must still be a JSON value, so a run without this table writes an empty
      // object.
      out->append("{}");
    }
  }
  void EstimateOverhead(OverheadTally* tally) const override {
    if (stack_frames_ && state_->stack_frames()) state_->stack_frames()->EstimateOverhead(tally);
    if (!stack_frames_ && state_->type_names()) state_->type_names()->EstimateOverhead(tally);
  }

 private:
  RefPtr<MemoryDumpState> state_;
  bool stack_frames_;
};

// Reports what a part of tracing uses (the recorder, a thread's chunk holder).
class TraceSourceReporter : public MemoryReporter {
 public:
  explicit TraceSourceReporter(TraceMemorySource* source) : source_(source) {}
  bool ReportMemory(const MemoryDumpArgs&, ProcessMemoryDump* dump) override {
    OverheadTally tally;
    source_->AddOverhead(&tally);
    tally.WriteToDump(source_->dump_name(), dump);
    return true;
  }

 private:
  TraceMemorySource* source_;
};

// The trace sources registered through the memory hooks, with their reporters.
struct TraceSourceTable {
  LockWord lock;
  std::map<TraceMemorySource*, TraceSourceReporter*> reporters;
};

TraceSourceTable* GetTraceSourceTable() {
  // Allocated once and never deleted, so sources removed late in process exit, such as those of
  // ending threads, can still find the table and its lock.
  static TraceSourceTable* const table = new TraceSourceTable();
  return table;
}

void AddTraceSourceReporter(TraceMemorySource* source, const char* name, bool on_current_thread) {
  auto reporter = std::make_unique<TraceSourceReporter>(source);
  TraceSourceTable* table = GetTraceSourceTable();
  {
    HeldLock held(&table->lock);
    if (!table->reporters.emplace(source, reporter.get()).second) return;
  }
  TaskRunner* runner =
      on_current_thread && HasCurrentTaskRunner() ? GetCurrentTaskRunner().get() : nullptr;
  // The registry takes a plain pointer, so ownership is given up here and is picked up again
  // through the table in RemoveTraceSourceReporter.
  MemoryDumpRegistry::Instance()->AddReporter(reporter.release(), name, runner);
}

void RemoveTraceSourceReporter(TraceMemorySource* source) {
  TraceSourceReporter* reporter = nullptr;
  TraceSourceTable* table = GetTraceSourceTable();
  {
    HeldLock held(&table->lock);
    auto found = table->reporters.find(source);
    if (found == table->reporters.end()) return;
    reporter = found->second;
    table->reporters.erase(found);
  }
  // A dump that copied the record skips it from now on; the reporter goes with the record.
  MemoryDumpRegistry::Instance()->RemoveAndAdoptReporter(std::unique_ptr<MemoryReporter>(reporter));
}

const TraceMemoryHooks kTraceMemoryHooks = {&AddTraceSourceReporter, &RemoveTraceSourceReporter};

}  // namespace

// The state of one local dump, owned by a single unique_ptr that moves along with the work. Only
// the thread that holds it touches it, so its fields need no lock. The references in it keep the
// reporter records, the heap-profile state and the runners alive when the run ends or a reporter
// is removed meanwhile.
struct MemoryDumpRegistry::ProcessDumpSequence {
  std::map<int32_t, std::unique_ptr<ProcessMemoryDump>> dumps_by_process;
  DumpRequest request;
  std::vector<RefPtr<ReporterEntry>> pending;
  RefPtr<MemoryDumpState> tracing_state;
  LocalDumpCallback callback;
  // Cleared only when tracing is gone: no worker runner at the start of a step, or the category
  // off at the finish. A reporter that fails changes its own failure_streak instead.
  bool all_succeeded = true;
  RefPtr<TaskRunner> origin_runner;
  RefPtr<TaskRunner> worker_runner;

  // Reporters with the same target_process share one dump, made on first use, so a process that no
  // reporter was called for has no entry and no event.
  ProcessMemoryDump* DumpFor(int32_t process_id) {
    std::unique_ptr<ProcessMemoryDump>& dump = dumps_by_process[process_id];
    if (!dump) {
      dump = std::make_unique<ProcessMemoryDump>(
          tracing_state, static_cast<MemoryDumpLevel>(request.detail_level));
    }
    return dump.get();
  }
};

// --- instance and construction ---

MemoryDumpRegistry* MemoryDumpRegistry::Instance() {
  if (MemoryDumpRegistry* registry = g_override.load(std::memory_order_acquire)) return registry;
  if (void* existing = g_registry.Get()) return static_cast<MemoryDumpRegistry*>(existing);
  if (g_registry.Claim()) g_registry.Publish(new MemoryDumpRegistry());
  return static_cast<MemoryDumpRegistry*>(g_registry.Get());
}

void MemoryDumpRegistry::SetInstanceForTesting(MemoryDumpRegistry* registry) {
  g_override.store(registry, std::memory_order_release);
}

MemoryDumpRegistry::MemoryDumpRegistry() {
  // Uses up the counter value 0: with a process hash of 0 it would give the dump id 0, which a
  // refused request reports to its callback.
  g_dump_id_counter.fetch_add(1, std::memory_order_relaxed);
  StartHeapProfilingFromSwitch();
}

MemoryDumpRegistry::~MemoryDumpRegistry() {
  // Leaves the recorder's observer list first, so that no new start of recording is announced to
  // this object while TracingStopped takes the run down.
  if (observing_) {
    if (TraceRecorder* recorder = GetTraceRecorder()) recorder->RemoveModeObserver(this);
  }
  TracingStopped();
}

// --- reporters ---

void MemoryDumpRegistry::AddReporter(MemoryReporter* reporter, const char* name, TaskRunner* runner,
                                     const ReporterOptions& options) {
  if (additions_ignored_) return;
  auto entry = MakeRefCounted<ReporterEntry>(reporter, name, RefPtr<TaskRunner>(runner), options,
                                             InBackgroundList(name));
  bool inserted = false;
  bool profiling = false;
  {
    HeldLock held(&lock_);
    inserted = reporters_.insert(entry).second;
    if (inserted && options.pollable) MemoryPeakDetector::Instance()->NotifyReportersChanged();
    profiling = heap_profiling_on_;
  }
  // Told outside the lock, so the reporter may call the registry from HeapProfilingStarted. A
  // duplicate registration is not told again.
  if (inserted && profiling) reporter->HeapProfilingStarted(true);
}

void MemoryDumpRegistry::AddReporter(MemoryReporter* reporter, const char* name,
                                     TaskRunner* runner) {
  ReporterOptions options;
  options.single_thread_runner = true;
  AddReporter(reporter, name, runner, options);
}

void MemoryDumpRegistry::AddReporterForSingleThreadRunner(MemoryReporter* reporter,
                                                          const char* name, TaskRunner* runner,
                                                          ReporterOptions options) {
  options.single_thread_runner = true;
  AddReporter(reporter, name, runner, options);
}

void MemoryDumpRegistry::AddReporterForSequencedRunner(MemoryReporter* reporter, const char* name,
                                                       TaskRunner* runner,
                                                       ReporterOptions options) {
  options.single_thread_runner = false;
  AddReporter(reporter, name, runner, options);
}

void MemoryDumpRegistry::RemoveReporter(MemoryReporter* reporter) {
  RemoveReporterInternal(reporter, nullptr);
}

void MemoryDumpRegistry::RemoveAndAdoptReporter(std::unique_ptr<MemoryReporter> reporter) {
  MemoryReporter* raw = reporter.get();
  RemoveReporterInternal(raw, std::move(reporter));
}

void MemoryDumpRegistry::RemoveReporterInternal(MemoryReporter* reporter,
                                                std::unique_ptr<MemoryReporter> owned) {
  {
    HeldLock held(&lock_);
    for (auto it = reporters_.begin(); it != reporters_.end(); ++it) {
      ReporterEntry* entry = it->get();
      if (entry->reporter != reporter) continue;
      // The record takes the reporter over, so a dump in progress that still holds the record is
      // not left with a dangling pointer; the reporter goes with the last reference.
      if (owned) entry->adopted_reporter = std::move(owned);
      if (entry->options.pollable) MemoryPeakDetector::Instance()->NotifyReportersChanged();
      entry->disabled = true;
      // If no dump holds the record, this erase destroys it together with an adopted reporter
      // while lock_ is held, so the destructor of an adopted reporter must not call back into the
      // registry.
      reporters_.erase(it);
      break;
    }
  }
  // An adopted reporter that was not registered goes at once (outside the lock).
  owned.reset();
}

void MemoryDumpRegistry::PollableReporters(std::vector<RefPtr<ReporterEntry>>* out) {
  HeldLock held(&lock_);
  for (const RefPtr<ReporterEntry>& entry : reporters_) {
    if (entry->options.pollable) out->push_back(entry);
  }
}

bool MemoryDumpRegistry::IsLevelAllowed(int32_t level) {
  HeldLock held(&lock_);
  return tracing_state_ && tracing_state_->IsLevelAllowed(level);
}

// --- heap profiling ---

void MemoryDumpRegistry::StartHeapProfilingFromSwitch() {
  std::vector<RefPtr<ReporterEntry>> to_tell;
  {
    HeldLock held(&lock_);
    StartHeapProfilingFromSwitchLocked(&to_tell);
  }
  for (const RefPtr<ReporterEntry>& entry : to_tell) entry->reporter->HeapProfilingStarted(true);
}

// Called with lock_ held. Turns profiling on at most once and copies the registered reporters to
// to_tell, so the caller can notify them after releasing the lock. Reporters added later are told
// by AddReporter, which sees heap_profiling_on_.
void MemoryDumpRegistry::StartHeapProfilingFromSwitchLocked(
    std::vector<RefPtr<ReporterEntry>>* to_tell) {
  if (heap_profiling_on_) return;
  const CommandLine* line = CommandLine::OfThisProcess();
  if (line == nullptr || !line->ContainsSwitch(kHeapProfilingSwitch)) return;
  std::string value = line->SwitchValueNarrow(kHeapProfilingSwitch);
  ContextTrackingMode mode;
  if (value.empty()) {
    mode = ContextTrackingMode::kPseudoStack;
  } else if (value == kHeapProfilingNativeValue) {
    mode = ContextTrackingMode::kNativeStack;
  } else {
    // Note: an unknown value turns nothing on.
    KILN_LOG(kLogWarning) << "unknown heap profiling mode: " << value;
    return;
  }
  SetContextTrackingMode(mode);
  to_tell->assign(reporters_.begin(), reporters_.end());
  heap_profiling_on_ = true;
}

// --- initialisation and tracing runs ---

void MemoryDumpRegistry::Initialize(std::unique_ptr<MemoryDumpDelegate> delegate) {
  std::vector<RefPtr<ReporterEntry>> to_tell;
  {
    HeldLock held(&lock_);
    delegate_ = std::move(delegate);
    // A second try after the constructor's, which covers a registry made before the command line
    // was available; it does nothing if profiling is already on.
    StartHeapProfilingFromSwitchLocked(&to_tell);
  }
  for (const RefPtr<ReporterEntry>& entry : to_tell) entry->reporter->HeapProfilingStarted(true);
  AddReporter(HeapDumpProvider::Instance(), kHeapReporterName, nullptr);

  TraceRecorder* recorder = GetTraceRecorder();
  if (recorder == nullptr) return;
  // A filtering mode that is already running is left with the settings it has.
  if (GetContextTrackingMode() == ContextTrackingMode::kPseudoStack &&
      (recorder->enabled_modes() & kFilteringMode) == 0) {
    TraceSettings settings(kHeapProfilerCategories, "");
    FilterConfiguration filter(kHeapProfilerFilterName);
    filter.category_filter = settings.category_filter();
    settings.filter_configurations().push_back(std::move(filter));
    recorder->EnableModes(settings, kFilteringMode);
  }
  // Tracing reports its own memory from now on: the recorder at once, chunk holders as they come.
  // The hooks reach the process-wide registry, so only that one installs them.
  if (this == g_registry.Get() && GetTraceMemoryHooks() == nullptr) {
    InstallTraceMemoryHooks(&kTraceMemoryHooks);
    AddTraceSourceReporter(recorder, kTraceRecorderProviderName, false);
  }
  bool was_recording = recorder->IsRecording();
  recorder->AddModeObserver(this);
  observing_ = true;
  if (was_recording) TracingStarted();
}

// The new thread is launched before the run's fields are changed, so a failed launch leaves them
// as they were. The rest happens in one locked step: a dump request from another thread sees
// either the old situation or a complete run with state, worker and triggers.
void MemoryDumpRegistry::TracingStarted() {
  if (!DumpCategory()->IsEnabled()) return;
  TraceRecorder* recorder = GetTraceRecorder();
  if (recorder == nullptr) return;
  recorder->EnsureThreadChunkHolder();
  auto worker = std::make_unique<LoopThread>(kDumpThreadName);
  if (!worker->Launch()) {
    KILN_LOG(kLogError) << "could not start the memory dump thread";
    return;
  }

  TraceSettings settings = recorder->GetCurrentSettings();
  const MemoryDumpSettings& dump_settings = settings.memory_dump_settings();
  std::unique_ptr<LoopThread> old_worker;
  {
    HeldLock held(&lock_);
    auto state = MakeRefCounted<MemoryDumpState>(
        dump_settings.allowed_levels, dump_settings.breakdown_threshold_bytes, heap_profiling_on_);
    if (heap_profiling_on_) {
      // Both metadata events are queued before any dump of this run has filled the tables; the
      // writer holds the state and reads them at output.
      AddHeapProfileMetadataEvent(DumpCategory(), state, true);
      AddHeapProfileMetadataEvent(DumpCategory(), state, false);
    }
    tracing_state_ = state;
    // Set aside for shutdown after the block: dump tasks on the old thread take lock_, and waiting
    // for them with the lock held could deadlock.
    old_worker = std::move(dump_worker_);
    dump_worker_ = std::move(worker);
    memory_tracing_on_ = true;

    RefPtr<TaskRunner> dump_runner = dump_worker_->Runner();
    TaskRunner* runner = dump_runner.get();
    const bool coordinator = delegate_ != nullptr && delegate_->CoordinatesDumps();
    MemoryDumpScheduler::Config periodic;
    bool peak_armed = false;
    for (const MemoryDumpTrigger& trigger : dump_settings.triggers) {
      // A trigger whose level the settings do not allow could only cause refused requests.
      if (!tracing_state_->IsLevelAllowed(trigger.level)) continue;
      switch (trigger.trigger_type) {
        case kMemoryDumpPeriodic:
          periodic.triggers.push_back(
              {static_cast<MemoryDumpLevel>(trigger.level), trigger.min_time_between_dumps_ms});
          break;
        case kMemoryDumpPeak: {
          // Note: one peak trigger per run; a second one is ignored.
          if (peak_armed) break;
          peak_armed = true;
          MemoryPeakDetector* detector = MemoryPeakDetector::Instance();
          detector->Setup(BindRepeating(&MemoryDumpRegistry::PollableReporters, this), runner,
                          BindRepeating(&MemoryDumpRegistry::RequestPeakDump, this, trigger.level));
          detector->Start({kPeakPollingIntervalMs, trigger.min_time_between_dumps_ms,
                           trigger.level == kMemoryDumpDetailed});
          // A coordinating process also requests one dump right away, without waiting for a
          // detected peak. The task runs on the new worker and has to wait in RequestSystemDump
          // for lock_, which is held until the setup is done.
          if (coordinator) {
            runner->PostTask(KILN_FROM_HERE,
                             BindOnce(&MemoryDumpRegistry::RequestPeakDump, this, trigger.level));
          }
          break;
        }
        default:
          break;
      }
    }
    // Only a coordinating process starts the scheduler; elsewhere the periodic triggers are
    // collected and dropped.
    if (coordinator && !periodic.triggers.empty()) {
      periodic.callback = BindRepeating(&MemoryDumpRegistry::RequestPeriodicDump, this);
      MemoryDumpScheduler::Instance()->Start(std::move(periodic), runner);
    }
  }
  if (old_worker) old_worker->Shutdown();
}

// The flag makes a second call, such as the destructor's after a normal stop, return at once. The
// worker is moved out and shut down after the block because its dump tasks need lock_. A dump in
// progress keeps its own references, and the loop in AdvanceLocalDump copes with posts that are
// refused from then on.
void MemoryDumpRegistry::TracingStopped() {
  std::unique_ptr<LoopThread> worker;
  {
    HeldLock held(&lock_);
    if (!memory_tracing_on_) return;
    memory_tracing_on_ = false;
    MemoryDumpScheduler::Instance()->Stop();
    MemoryPeakDetector::Instance()->TearDown();
    worker = std::move(dump_worker_);
    tracing_state_.Reset();
  }
  if (worker) worker->Shutdown();
}

void MemoryDumpRegistry::RequestPeakDump(int32_t level) {
  RequestSystemDump(kMemoryDumpPeak, level);
}

void MemoryDumpRegistry::RequestPeriodicDump(MemoryDumpLevel level) {
  RequestSystemDump(kMemoryDumpPeriodic, level);
}

// --- accessors for tests ---

TaskRunner* MemoryDumpRegistry::dump_thread_runner() {
  HeldLock held(&lock_);
  return dump_worker_ ? dump_worker_->Runner().get() : nullptr;
}

RefPtr<MemoryDumpState> MemoryDumpRegistry::tracing_state() {
  HeldLock held(&lock_);
  return tracing_state_;
}

bool MemoryDumpRegistry::heap_profiling_on() {
  HeldLock held(&lock_);
  return heap_profiling_on_;
}

size_t MemoryDumpRegistry::reporter_count() {
  HeldLock held(&lock_);
  return reporters_.size();
}

// --- helpers ---

int32_t SumDumpSizesKib(StringSpan pattern, const ProcessMemoryDump& dump) {
  uint64_t sum = 0;
  for (const auto& [name, node] : dump.allocator_dumps()) {
    if (MatchWildcard(name, pattern)) sum += node->size();
  }
  // Bytes are summed before the shift, so fractions are lost only once: two nodes of 600 bytes
  // give 1200 >> 10 = 1 KiB, where rounding each would give 0. Nodes without a size attribute add
  // 0.
  return static_cast<int32_t>(sum >> 10);
}

// Opens an 'X' event for one reporter call. When the category is off or there is no recorder, the
// scope is left untouched, and the caller's test of scope.active skips the matching End.
void TraceProviderDump(const TraceCategory* category, const char* provider_name,
                       TraceScope* scope) {
  if (!category->IsEnabledForScope()) return;
  TraceRecorder* recorder = GetTraceRecorder();
  if (recorder == nullptr) return;
  const char* names[] = {kReporterArgument};
  const uint8_t types[] = {kTraceArgString};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromString(provider_name)};
  scope->active = 1;
  scope->category = category;
  scope->name = kReporterEventName;
  scope->handle = recorder->AddTraceEventNow('X', category, kReporterEventName, nullptr, 0, 1,
                                             names, types, values, nullptr, 0);
}

void AddHeapProfileMetadataEvent(const TraceCategory* category, RefPtr<MemoryDumpState> state,
                                 bool stack_frames) {
  const char* name = stack_frames ? kStackFramesEventName : kTypeNamesEventName;
  const char* names[] = {name};
  const uint8_t types[] = {kTraceArgObject};
  const TraceArgumentValue values[] = {TraceArgumentValue()};
  std::unique_ptr<TraceArgumentObject> objects[] = {
      std::make_unique<DeduplicatorWriter>(std::move(state), stack_frames)};
  QueueMetadataEvent(category, name, 1, names, types, values, objects, 0);
}

}  // namespace base

// --- dump requests ---

namespace base {
namespace {

// Bound as the delegate's reply. The 'e' event pairs with the 'b' event of RequestSystemDump by
// name and id. The id goes in as a copied string because id_text ends with this function.
void CompleteSystemDump(MemoryDumpRegistry::SystemDumpCallback callback, uint64_t dump_id,
                        bool success) {
  std::string id_text = DumpIdText(dump_id);
  if (DumpCategory()->IsEnabledForScope()) {
    const char* names[] = {kDumpIdArgument, kSuccessArgument};
    const uint8_t types[] = {kTraceArgCopiedString, kTraceArgBool};
    const TraceArgumentValue values[] = {TraceArgumentValue::FromString(id_text.c_str()),
                                         TraceArgumentValue::FromBool(success)};
    AddDumpEvent('e', kGlobalDumpEventName, dump_id, CurrentTraceThreadId(), kTraceFlagHasLocalId,
                 2, names, types, values, nullptr);
  }
  if (callback) callback.Run(dump_id, success);
}

}  // namespace

void MemoryDumpRegistry::RequestSystemDump(int32_t dump_reason, int32_t level) {
  RequestSystemDump(dump_reason, level, nullptr);
}

void MemoryDumpRegistry::RequestSystemDump(int32_t dump_reason, int32_t level,
                                           SystemDumpCallback callback) {
  bool tracing = false;
  MemoryDumpDelegate* delegate = nullptr;
  {
    HeldLock held(&lock_);
    tracing = memory_tracing_on_;
    delegate = delegate_.get();
  }
  // IsLevelAllowed takes lock_ itself, which is why the test stands after the locked block. A
  // refused request calls back at once on this thread with id 0 and false.
  if (!tracing || !IsLevelAllowed(level) || delegate == nullptr) {
    KILN_VLOG(1) << "memory dump refused: the " << kMemoryDumpCategory
                 << " category is off or does not allow the level";
    if (callback) callback.Run(0, false);
    return;
  }
  TraceRecorder* recorder = GetTraceRecorder();
  DumpRequest request;
  // For one value of the hash, XOR keeps different counter values different: counter 5 and hash
  // 0x100 give 0x105, counter 6 gives 0x106.
  request.dump_id = g_dump_id_counter.fetch_add(1, std::memory_order_relaxed) ^
                    (recorder != nullptr ? recorder->process_id_hash() : 0);
  request.dump_reason = dump_reason;
  request.detail_level = level;
  if (DumpCategory()->IsEnabledForScope()) {
    const char* names[] = {kLevelArgument, kReasonArgument};
    const uint8_t types[] = {kTraceArgString, kTraceArgString};
    const TraceArgumentValue values[] = {
        TraceArgumentValue::FromString(MemoryDumpLevelToText(level)),
        TraceArgumentValue::FromString(MemoryDumpTypeToText(dump_reason))};
    AddDumpEvent('b', kGlobalDumpEventName, request.dump_id, CurrentTraceThreadId(),
                 kTraceFlagHasLocalId, 2, names, types, values, nullptr);
  }
  delegate->StartSystemDump(request, BindOnce(&CompleteSystemDump, std::move(callback)));
}

void MemoryDumpRegistry::RunLocalDump(const DumpRequest& request, LocalDumpCallback callback) {
  std::string id_text = DumpIdText(request.dump_id);
  if (DumpCategory()->IsEnabledForScope()) {
    const char* names[] = {kDumpIdArgument};
    const uint8_t types[] = {kTraceArgCopiedString};
    const TraceArgumentValue values[] = {TraceArgumentValue::FromString(id_text.c_str())};
    AddDumpEvent('b', kProcessDumpEventName, request.dump_id, CurrentTraceThreadId(),
                 kTraceFlagHasLocalId, 1, names, types, values, nullptr);
  }

  // A dump the trace does not allow is refused: only background dumps while arguments are
  // filtered, and only the levels of the current run.
  TraceRecorder* recorder = GetTraceRecorder();
  bool refused = recorder != nullptr && recorder->GetCurrentSettings().argument_filter_on() &&
                 request.detail_level != kMemoryDumpBackground;
  auto sequence = std::make_unique<ProcessDumpSequence>();
  {
    HeldLock held(&lock_);
    // Asks the state directly, as the registry's own IsLevelAllowed would take the held lock_
    // again. With no run the level is not refused here; the dump gets no worker_runner and ends as
    // failed in AdvanceLocalDump.
    if (tracing_state_ && !tracing_state_->IsLevelAllowed(request.detail_level)) refused = true;
    if (!refused) {
      sequence->request = request;
      // A copy of references, so reporters may be added or removed while the dump runs; the
      // sequence consumes it from the back.
      sequence->pending.assign(reporters_.begin(), reporters_.end());
      sequence->tracing_state = tracing_state_;
      // The callback is moved only for an accepted dump, so the refusal below can still run it.
      sequence->callback = std::move(callback);
      sequence->origin_runner = HasCurrentTaskRunner() ? GetCurrentTaskRunner() : nullptr;
      if (memory_tracing_on_ && dump_worker_) sequence->worker_runner = dump_worker_->Runner();
      MemoryPeakDetector::Instance()->Throttle();
    }
  }
  if (refused) {
    KILN_LOG(kLogWarning) << "memory dump " << id_text << " refused: the trace does not allow "
                          << MemoryDumpLevelToText(request.detail_level) << " dumps";
    if (callback) callback.Run(request.dump_id, false, GlobalDumpSummary());
    return;
  }
  AdvanceLocalDump(std::move(sequence));
}

// While reporters are pending, each pass takes the last one and either skips it, calls
// CallReporter on this thread, or hands the sequence to another runner and returns. CallReporter
// calls back here, so a run of reporters on the same thread nests one pair of calls per reporter.
void MemoryDumpRegistry::AdvanceLocalDump(std::unique_ptr<ProcessDumpSequence> sequence) {
  internal::IgnoredWorkScope ignored;
  while (true) {
    if (TraceRecorder* recorder = GetTraceRecorder()) recorder->EnsureThreadChunkHolder();
    // No worker means memory tracing was off when the dump was accepted. Clearing the list sends
    // the dump straight to the finish, so the callback still runs, with success false.
    if (!sequence->worker_runner) {
      if (sequence->pending.empty()) {
        KILN_VLOG(1) << "memory tracing ended before the dump ran";
      } else {
        KILN_VLOG(1) << "memory tracing ended before " << sequence->pending.back()->name
                     << " was asked";
      }
      sequence->all_succeeded = false;
      sequence->pending.clear();
    }
    if (sequence->pending.empty()) {
      FinishLocalDump(std::move(sequence));
      return;
    }
    ReporterEntry* entry = sequence->pending.back().get();
    if (sequence->request.detail_level == kMemoryDumpBackground && !entry->background_allowed) {
      sequence->pending.pop_back();
      continue;
    }
    TaskRunner* target =
        entry->task_runner ? entry->task_runner.get() : sequence->worker_runner.get();
    // A direct call is made only for a reporter bound to a single-thread runner; for a sequenced
    // runner the call is posted even from its own sequence.
    if (entry->options.single_thread_runner && target->IsCurrentSequence()) {
      CallReporter(std::move(sequence));
      return;
    }
    // Once posted, the task may run and free the sequence, and with it the last reference to the
    // record, before PostTask returns. These references keep both objects valid for the post and
    // for the code after it.
    RefPtr<TaskRunner> target_ref(target);
    RefPtr<ReporterEntry> entry_ref(entry);
    // The task carries the sequence by pointer: when the post is refused the bound state is
    // released without running, and the sequence is still ours.
    ProcessDumpSequence* raw = sequence.release();
    bool posted = target_ref->PostTask(KILN_FROM_HERE,
                                       BindOnce(&MemoryDumpRegistry::CallReporterTask, this, raw));
    if (posted) return;
    sequence.reset(raw);
    // Only a refusal by the reporter's own runner disables it; a refusal by the shared worker
    // drops the reporter from this dump alone.
    if (entry_ref->task_runner) {
      KILN_LOG(kLogError) << "the task runner of memory reporter " << entry_ref->name
                          << " refused the dump; the reporter is disabled";
      HeldLock held(&lock_);
      entry_ref->disabled = true;
    }
    sequence->pending.pop_back();
  }
}

void MemoryDumpRegistry::CallReporter(std::unique_ptr<ProcessDumpSequence> sequence) {
  internal::IgnoredWorkScope ignored;
  ReporterEntry* entry = sequence->pending.back().get();
  bool disabled = false;
  {
    HeldLock held(&lock_);
    // Tested before the call: after three failures in a row the streak is 3, and the next dump
    // disables the reporter instead of calling it. One success sets the streak back to 0.
    if (!entry->disabled && entry->failure_streak > 2) {
      entry->disabled = true;
      KILN_LOG(kLogError) << "memory reporter " << entry->name
                          << " failed three times in a row and is disabled";
    }
    disabled = entry->disabled;
  }
  if (!disabled) {
    TraceScope scope;
    TraceProviderDump(DumpCategory(), entry->name, &scope);
    char name[16] = {};
    // Copies at most 15 characters; the zeroed array supplies the terminator that strncpy leaves
    // out for longer names.
    std::strncpy(name, entry->name, sizeof(name) - 1);
    KeepAlive(name);
    ProcessMemoryDump* dump = sequence->DumpFor(entry->options.target_process);
    MemoryDumpArgs args{static_cast<MemoryDumpLevel>(sequence->request.detail_level)};
    bool ok = entry->reporter->ReportMemory(args, dump);
    entry->failure_streak = ok ? 0 : entry->failure_streak + 1;
    if (scope.active != 0) TraceScope::End(&scope);
  }
  // The reporter is taken off the list even when it was skipped or failed; otherwise
  // AdvanceLocalDump would pick it again without end.
  sequence->pending.pop_back();
  AdvanceLocalDump(std::move(sequence));
}

// May run twice for one dump: first on the thread of the last reporter, which posts the sequence
// to the starting thread, then there. The events and the callback come only in the run that does
// not post.
void MemoryDumpRegistry::FinishLocalDump(std::unique_ptr<ProcessDumpSequence> sequence) {
  internal::IgnoredWorkScope ignored;
  // Note: a dump started on a thread without a task runner finishes where it is.
  if (sequence->origin_runner && !sequence->origin_runner->IsCurrentSequence()) {
    RefPtr<TaskRunner> origin = sequence->origin_runner;
    ProcessDumpSequence* raw = sequence.release();
    if (origin->PostTask(KILN_FROM_HERE,
                         BindOnce(&MemoryDumpRegistry::FinishLocalDumpTask, this, raw))) {
      return;
    }
    // The starting thread is gone: finish here rather than lose the callback.
    sequence.reset(raw);
    sequence->origin_runner.Reset();
  }

  const int32_t level = sequence->request.detail_level;
  TraceScope scope;
  if (DumpCategory()->IsEnabledForScope()) {
    scope.active = 1;
    scope.category = DumpCategory();
    scope.name = kFinishEventName;
    scope.handle = TraceScope::Begin(DumpCategory(), kFinishEventName);
  }
  GlobalDumpSummary summary;
  for (const auto& [process_id, dump] : sequence->dumps_by_process) {
    auto writer = std::make_unique<TracedValue>();
    dump->WriteInto(writer.get());
    writer->SetString(kLevelArgument, MemoryDumpLevelToText(level));
    const char* names[] = {kDumpsArgument};
    const uint8_t types[] = {kTraceArgObject};
    const TraceArgumentValue values[] = {TraceArgumentValue()};
    std::unique_ptr<TraceArgumentObject> objects[] = {std::move(writer)};
    // process_id goes into the thread id parameter, and kTraceFlagHasProcessId marks it as a
    // process. Each process gets its own 'v' event, all with the same dump id.
    AddDumpEvent('v', MemoryDumpTypeToText(sequence->request.dump_reason),
                 sequence->request.dump_id, process_id, kTraceFlagHasProcessId | kTraceFlagHasId, 1,
                 names, types, values, objects);
    if (level == kMemoryDumpDetailed) continue;
    GlobalDumpSummary::ProcessSummary totals;
    // Key 0 is the current process. Its entry is added even without process totals, since the
    // pattern sums stand on their own; another process contributes only its resident size and is
    // left out when that is absent.
    if (process_id != 0) {
      if (!dump->has_process_totals()) continue;
      totals.resident_kib = static_cast<int32_t>(dump->process_totals().resident_bytes >> 10);
    } else {
      for (int i = 0; i < 4; ++i)
        totals.pattern_kib[i] = SumDumpSizesKib(kSummaryPatterns[i], *dump);
      if (dump->has_process_totals()) {
        totals.resident_kib = static_cast<int32_t>(dump->process_totals().resident_bytes >> 10);
      }
    }
    summary.AddProcessTotals(process_id, totals);
  }
  // If recording stopped meanwhile, the events above may not have reached the trace, so the caller
  // is told of a failure.
  if (!DumpCategory()->IsEnabled()) {
    sequence->all_succeeded = false;
    KILN_VLOG(1) << "the " << kMemoryDumpCategory << " category was off when the dump finished";
  }
  if (scope.active != 0) TraceScope::End(&scope);
  if (sequence->callback) {
    LocalDumpCallback callback = std::move(sequence->callback);
    callback.Run(sequence->request.dump_id, sequence->all_succeeded, summary);
  }
  // Closes the 'b' event of RunLocalDump after the callback, so the span covers the callback's
  // time too.
  AddDumpEvent('e', kProcessDumpEventName, sequence->request.dump_id, CurrentTraceThreadId(),
               kTraceFlagHasLocalId, 0, nullptr, nullptr, nullptr, nullptr);
}

// Takes back ownership of the pointer that AdvanceLocalDump released into the task, so it must run
// at most once per post.
void MemoryDumpRegistry::CallReporterTask(ProcessDumpSequence* sequence) {
  CallReporter(std::unique_ptr<ProcessDumpSequence>(sequence));
}

void MemoryDumpRegistry::FinishLocalDumpTask(ProcessDumpSequence* sequence) {
  FinishLocalDump(std::unique_ptr<ProcessDumpSequence>(sequence));
}

}  // namespace base
