// Phases: CompletePhaseForAllThreads pushes a copy of each death record's figures, tagged with the
// phase number, in front of the record's chain. A snapshot reports each phase separately by taking
// every level's figures minus those of the next older level (sums and counts grow for ever, so the
// difference is what happened in that phase); maxima and samples are restarted at each phase
// completion and are reported as they stand.

#include "base/tasks/task_stats.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "base/check/check.h"
#include "base/metrics/task_metrics_hooks.h"
#include "base/sync/held_lock.h"
#include "base/tasks/task_birth_info.h"
#include "base/tasks/worker_marker_slot.h"
#include "base/threads/os_thread.h"
#include "base/threads/thread_slot.h"

namespace base {

// The process-wide state, all guarded by `lock` except the status, which is read without it.
struct TaskStatsInternals {
  static constinit LockWord lock;
  // Linked through next_, newest first. A record stays on this list for good, even while it is
  // also on the retired list, so snapshots still report threads that have ended.
  static ThreadTaskStats* all_records;
  static ThreadTaskStats* retired_records;
  static int32_t retired_count;
  // Goes up each time InitializeTaskStats starts recording; Retire compares it with the number a
  // record was given in Register.
  static int32_t incarnation;

  static void Register(ThreadTaskStats* record);
  static void Retire(void* record);
  static void CompletePhase(int32_t phase);
  static void Snapshot(int32_t current_phase, ProcessTaskStatsSnapshot* snapshot);
};

namespace internal {

std::atomic<int32_t> g_task_stats_status{kTaskStatsUninitialized};
std::atomic<TaskStatsClock> g_task_stats_clock_hook{nullptr};
// The slot of the thread records (the status and the clock hook are read without the lock).
constinit ThreadSlot g_thread_task_stats_slot;

}  // namespace internal

namespace {

using internal::g_task_stats_clock_hook;
using internal::g_task_stats_status;
using internal::g_thread_task_stats_slot;

// IsTaskTimingEnabled's cached answer: -1 not decided yet, else 0 or 1.
std::atomic<int32_t> g_timing_enabled{-1};

// The sum is formed in 64 bits, where it cannot overflow, then clamped: INT32_MAX - 10 plus 25
// gives INT32_MAX, not a negative number.
int32_t SaturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void IncrementUnlessMax(StatsCounter* counter) {
  if (counter->value() != INT32_MAX) counter->set(counter->value() + 1);
}

void RaiseTo(StatsCounter* counter, int32_t value) {
  if (value > counter->value()) counter->set(value);
}

// The figures of a death record or phase snapshot as plain numbers.
struct RunFigures {
  int32_t count;
  int32_t run_sum;
  int32_t run_max;
  int32_t run_sample;
  int32_t queue_sum;
  int32_t queue_max;
  int32_t queue_sample;
  int32_t allocations[6];
};

// Each counter is loaded on its own while the owning thread may be updating them, so a copy can
// hold a count that includes a run whose time is not in the sums yet.
RunFigures FiguresOf(const DeathRecord& death) {
  RunFigures figures = {death.count.value(),
                        death.run_duration_sum.value(),
                        death.run_duration_max.value(),
                        death.run_duration_sample.value(),
                        death.queue_duration_sum.value(),
                        death.queue_duration_max.value(),
                        death.queue_duration_sample.value(),
                        {}};
  for (int i = 0; i < 6; ++i) figures.allocations[i] = death.allocation_counters[i].value();
  return figures;
}

RunFigures FiguresOf(const DeathPhaseSnapshot& phase) {
  RunFigures figures = {phase.count,
                        phase.run_duration_sum,
                        phase.run_duration_max,
                        phase.run_duration_sample,
                        phase.queue_duration_sum,
                        phase.queue_duration_max,
                        phase.queue_duration_sample,
                        {}};
  for (int i = 0; i < 6; ++i) figures.allocations[i] = phase.allocation_counters[i];
  return figures;
}

// A level of a death's chain as seen by a snapshot.
struct PhaseLevel {
  int32_t phase;
  RunFigures figures;
};

// What a snapshot copies of one death record.
struct CopiedRunFigures {
  const BirthRecord* birth;
  std::vector<PhaseLevel> levels;  // live counters first, then older and older phases
};

}  // namespace

constinit LockWord TaskStatsInternals::lock;
ThreadTaskStats* TaskStatsInternals::all_records = nullptr;
ThreadTaskStats* TaskStatsInternals::retired_records = nullptr;
int32_t TaskStatsInternals::retired_count = 0;
int32_t TaskStatsInternals::incarnation = 0;

void TaskStatsInternals::Register(ThreadTaskStats* record) {
  record->random_value_ +=
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record) / sizeof(ThreadTaskStats));
  record->random_value_ ^= static_cast<uint32_t>(TaskStatsNow());
  HeldLock held(&lock);
  record->incarnation_ = incarnation;
  // next_ is set before the record becomes the list head and is not changed afterwards, which is
  // what lets CompletePhase and Snapshot walk the list after they release the lock.
  record->next_ = all_records;
  all_records = record;
}

void TaskStatsInternals::Retire(void* value) {
  auto* record = static_cast<ThreadTaskStats*>(value);
  HeldLock held(&lock);
  // Records of an earlier incarnation are left alone.
  if (record->incarnation_ != incarnation) return;
  record->next_retired_ = retired_records;
  retired_records = record;
  ++retired_count;
}

ThreadTaskStats::ThreadTaskStats(std::string name) : thread_name_(std::move(name)) {
  births_.max_load_factor(1.0f);
  births_.rehash(8);
}

// A reused record keeps its births and deaths and the new thread's figures are added to them, so a
// program that keeps starting and ending threads of one name need not gain a record for each.
ThreadTaskStats* ThreadTaskStats::Create(const std::string& name) {
  const int32_t started = NowInMs();
  ThreadTaskStats* record = nullptr;
  {
    HeldLock held(&TaskStatsInternals::lock);
    ThreadTaskStats** link = &TaskStatsInternals::retired_records;
    while (*link != nullptr && (*link)->thread_name_ != name) link = &(*link)->next_retired_;
    if (*link != nullptr) {
      record = *link;
      *link = record->next_retired_;
      record->next_retired_ = nullptr;
      --TaskStatsInternals::retired_count;
    }
  }
  // Reached with the lock released, because Register takes it itself.
  if (record == nullptr) {
    record = new ThreadTaskStats(name);
    TaskStatsInternals::Register(record);
  }
  RecordThreadStatsCreationTime(MsDifference(NowInMs(), started));
  return record;
}

BirthRecord* ThreadTaskStats::RecordBirth(const CodeLocation& location) {
  const PostSiteKey key{location.file_name(), location.line()};
  // Only this thread inserts, so it may look up without the lock.
  auto found = births_.find(key);
  if (found != births_.end()) {
    IncrementUnlessMax(&found->second->birth_count);
    return found->second;
  }
  auto* birth = new BirthRecord{location, this, {}};
  birth->birth_count.set(1);
  HeldLock held(&lock_);
  births_.emplace(key, birth);
  return birth;
}

// Runs on the thread that ran the task, while `birth` may belong to another thread's record; the
// tally goes into this thread's deaths_, keyed by that birth.
void ThreadTaskStats::RecordDeath(const BirthRecord* birth, int32_t queue_duration,
                                  const TaskRunTimer& timer) {
  // With a duration of 50 ms and 20 ms spent in nested timers, 30 ms count as this task's own run
  // time.
  const int32_t run = SaturatingAdd(timer.duration(), -timer.excluded());
  random_value_ = (static_cast<uint32_t>(queue_duration) + static_cast<uint32_t>(run) +
                   random_value_ + static_cast<uint32_t>(INT32_MAX)) ^
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(birth) / sizeof(BirthRecord));

  auto found = deaths_.find(birth);
  if (found == deaths_.end()) {
    // Only the insertion needs the lock, since it changes the tree that snapshots on other threads
    // iterate. The counter updates below do without it, and std::map keeps the reference valid
    // through later insertions.
    HeldLock held(&lock_);
    found = deaths_.emplace(birth, DeathRecord()).first;
  }
  DeathRecord& death = found->second;
  IncrementUnlessMax(&death.count);
  IncrementUnlessMax(&death.sample_weight);
  death.run_duration_sum.set(SaturatingAdd(death.run_duration_sum.value(), run));
  death.queue_duration_sum.set(SaturatingAdd(death.queue_duration_sum.value(), queue_duration));
  RaiseTo(&death.run_duration_max, run);
  RaiseTo(&death.queue_duration_max, queue_duration);

  const int32_t weight = death.sample_weight.value();
  KILN_CHECK(weight >= 1, "task statistics sample weight below 1");
  // Each run replaces the sample with a chance of about 1 in `weight`. The first has weight 1, and
  // any number modulo 1 is 0, so it is taken; the fourth is taken when random_value_ is a multiple
  // of 4. Both samples come from the same run.
  if (random_value_ % static_cast<uint32_t>(weight) == 0) {
    death.run_duration_sample.set(run);
    death.queue_duration_sample.set(queue_duration);
  }
}

// The enclosing timer is charged the whole duration, nested parts included. With an outer run of
// 100 ms, a middle one of 60 and an inner one of 20, the inner adds 20 to the middle and the
// middle adds 60 to the outer, so their own times are 40, 40 and 20, which sum to 100.
void TaskRunTimer::Unlink() {
  // Timers must stop in the reverse order of their starts, or current_timer_ would be set back to
  // one that has already stopped.
  stats_->current_timer_ = enclosing_;
  if (enclosing_ != nullptr)
    enclosing_->excluded_ = SaturatingAdd(enclosing_->excluded_, duration_);
}

TaskStatsScope::TaskStatsScope(const CodeLocation& location, bool enabled) {
  if (!enabled || GetTaskStatsStatus() <= kTaskStatsInactive) return;
  ThreadTaskStats* stats = GetThreadTaskStats();
  if (stats == nullptr) return;
  birth_ = stats->RecordBirth(location);
  if (birth_ != nullptr) timer_.Start();
}

TaskStatsScope::~TaskStatsScope() {
  if (birth_ == nullptr) return;
  // Stop comes first because it sets the duration that RecordDeath reads. The queue time is passed
  // as 0, since a scope measures only the work itself.
  timer_.Stop();
  if (timer_.stats() != nullptr) timer_.stats()->RecordDeath(birth_, 0, timer_);
}

void InitializeTaskStats() {
  // The quick way out, without the lock, for statuses 2 and 3. The second test, under the lock,
  // stops a thread that lost the race from raising the incarnation a second time.
  if (g_task_stats_status.load(std::memory_order_acquire) > kTaskStatsDeactivated) return;
  HeldLock held(&TaskStatsInternals::lock);
  if (g_task_stats_status.load(std::memory_order_relaxed) >= kTaskStatsInactive) return;
  if (!g_thread_task_stats_slot.initialized()) {
    g_thread_task_stats_slot.Allocate(&TaskStatsInternals::Retire);
  }
  ++TaskStatsInternals::incarnation;
  // The release store pairs with the acquire load in GetTaskStatsStatus: a thread that sees this 3
  // also sees the slot allocated above.
  g_task_stats_status.store(kTaskStatsRecording, std::memory_order_release);
}

void SetTaskStatsStatus(int32_t status) {
  // Makes sure the slot exists. Coming from status 0 or 1, the status is briefly 3 before the
  // requested one is stored; a request of 7 is stored as 3.
  InitializeTaskStats();
  g_task_stats_status.store(std::min<int32_t>(status, kTaskStatsRecording),
                            std::memory_order_release);
}

bool IsTaskTimingEnabledBy(const CommandLine* command_line) {
  if (command_line == nullptr) return true;
  // Compared as bytes: a value that is not ASCII never equals the (ASCII) off value.
  return !command_line->HasNamedSwitch(kTaskTimingSwitch) ||
         command_line->SwitchValueNarrow(kTaskTimingSwitch) != kTaskTimingOffValue;
}

bool IsTaskTimingEnabled() {
  const int32_t cached = g_timing_enabled.load(std::memory_order_acquire);
  if (cached >= 0) return cached != 0;
  const CommandLine* command_line = CommandLine::OfThisProcess();
  const bool enabled = IsTaskTimingEnabledBy(command_line);
  if (command_line != nullptr) g_timing_enabled.store(enabled ? 1 : 0, std::memory_order_release);
  return enabled;
}

void SetTaskStatsClockHook(TaskStatsClock clock) {
  g_task_stats_clock_hook.store(clock, std::memory_order_release);
}

// A 0 from here makes TaskRunTimer::Stop leave the duration at 0, while births and deaths are
// still counted.
int32_t internal::MeasuredTaskStatsNow() { return IsTaskTimingEnabled() ? NowInMs() : 0; }

ThreadTaskStats* internal::CreateWorkerThreadTaskStats() {
  ThreadTaskStats* record = ThreadTaskStats::Create(kWorkerThreadStatsName);
  g_thread_task_stats_slot.Set(record);
  return record;
}

// Naming a thread gives it its record: the threads layer calls the hook from OsThread::SetName.
// Installed while the program starts, before any thread can be named.
[[maybe_unused]] const bool g_thread_named_hook_installed =
    (InstallThreadNamedHook(&InitializeThreadTaskStats), true);

void InitializeThreadTaskStats(const std::string& thread_name) {
  if (GetWorkerMarkerSlot()->Get() != nullptr) return;
  // Has to precede the use of the slot, since it allocates it. Naming a thread therefore also
  // turns recording on when the status is 0 or 1.
  InitializeTaskStats();
  ThreadSlot& slot = g_thread_task_stats_slot;
  if (slot.Get() != nullptr) return;
  slot.Set(ThreadTaskStats::Create(SanitizeThreadName(thread_name)));
}

bool HasThreadTaskStats() {
  ThreadSlot& slot = g_thread_task_stats_slot;
  return slot.initialized() && slot.Get() != nullptr;
}

std::string SanitizeThreadName(const std::string& name) {
  // A name of digits only, such as "42", becomes "*". Numbered threads thus share one name, and
  // with it the retired records that Create looks up by exact name.
  size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  if (end == name.size()) return name;
  return name.substr(0, end) + "*";
}

void TaskStatsInternals::CompletePhase(int32_t phase) {
  ThreadTaskStats* records;
  {
    // The lock covers only the read of the list head. A record registered later goes in front of
    // this head and is not visited.
    HeldLock held(&TaskStatsInternals::lock);
    records = TaskStatsInternals::all_records;
  }
  // Records are never unlinked or freed, so the list can be walked without the statistics lock.
  for (ThreadTaskStats* record = records; record != nullptr; record = record->next_) {
    HeldLock held(&record->lock_);
    for (auto& [birth, death] : record->deaths_) {
      const RunFigures figures = FiguresOf(death);
      auto* snapshot = new DeathPhaseSnapshot{phase,
                                              figures.count,
                                              figures.run_sum,
                                              figures.run_max,
                                              figures.run_sample,
                                              figures.queue_sum,
                                              figures.queue_max,
                                              figures.queue_sample,
                                              {},
                                              death.newest_phase};
      std::copy(std::begin(figures.allocations), std::end(figures.allocations),
                snapshot->allocation_counters);
      death.newest_phase = snapshot;
      // A weight of 0 becomes 1 at the next run, whose durations therefore replace the samples;
      // until then the old samples remain.
      death.sample_weight.set(0);
      death.run_duration_max.set(0);
      death.queue_duration_max.set(0);
    }
  }
}

void TaskStatsInternals::Snapshot(int32_t current_phase, ProcessTaskStatsSnapshot* snapshot) {
  snapshot->process_id = static_cast<int32_t>(getpid());
  ThreadTaskStats* records;
  {
    HeldLock held(&TaskStatsInternals::lock);
    records = TaskStatsInternals::all_records;
  }

  // Births minus runs per location, over all records. Either side may be met first, as a task may
  // have run on a thread listed before the one that posted it, so the values are signed and can
  // dip below zero on the way.
  std::map<const BirthRecord*, int64_t> remaining_births;
  // Filled under each record's lock, so that the rows and their strings can be built after it is
  // released; the birth pointers stay good because birth records are never freed.
  std::vector<std::pair<const ThreadTaskStats*, CopiedRunFigures>> deaths;
  for (ThreadTaskStats* record = records; record != nullptr; record = record->next_) {
    HeldLock held(&record->lock_);
    for (const auto& [key, birth] : record->births_) {
      remaining_births[birth] += birth->birth_count.value();
    }
    for (const auto& [birth, death] : record->deaths_) {
      CopiedRunFigures copy{birth, {{current_phase, FiguresOf(death)}}};
      for (const DeathPhaseSnapshot* phase = death.newest_phase; phase != nullptr;
           phase = phase->older) {
        copy.levels.push_back({phase->phase, FiguresOf(*phase)});
      }
      // The live count covers all phases, since CompletePhase does not reset it, so the older
      // levels must not be subtracted again: 12 births and 10 runs leave 2.
      remaining_births[birth] -= copy.levels.front().figures.count;
      deaths.emplace_back(record, std::move(copy));
    }
  }

  for (const auto& [record, death] : deaths) {
    const BirthRecord* birth = death.birth;
    for (size_t i = 0; i < death.levels.size(); ++i) {
      RunFigures figures = death.levels[i].figures;
      // A live count of 10 above snapshots of 7 and 4 gives rows of 3, 3 and 4; the oldest level
      // has nothing below it and is used whole.
      if (i + 1 < death.levels.size()) {
        const RunFigures& older = death.levels[i + 1].figures;
        figures.count -= older.count;
        figures.run_sum -= older.run_sum;
        figures.queue_sum -= older.queue_sum;
        for (int a = 0; a < 5; ++a) figures.allocations[a] -= older.allocations[a];
      }
      if (figures.count <= 0) continue;
      TaskStatsSnapshot row;
      row.birth_file_name = birth->location.file_name();
      row.birth_function_name = birth->location.function_name();
      row.birth_line = birth->location.line();
      row.birth_thread_name = birth->owner->thread_name();
      row.count = figures.count;
      row.run_duration_sum = figures.run_sum;
      row.run_duration_max = figures.run_max;
      row.run_duration_sample = figures.run_sample;
      row.queue_duration_sum = figures.queue_sum;
      row.queue_duration_max = figures.queue_max;
      row.queue_duration_sample = figures.queue_sample;
      std::copy(std::begin(figures.allocations), std::end(figures.allocations),
                row.allocation_counters);
      row.death_thread_name = record->thread_name();
      snapshot->phased_snapshots[death.levels[i].phase].push_back(std::move(row));
    }
  }

  for (const auto& [birth, remaining] : remaining_births) {
    // Births copied before more tasks were posted and run elsewhere can end up negative, for
    // example 5 births against 6 runs; such entries are left out like those with nothing
    // remaining.
    if (remaining <= 0) continue;
    TaskStatsSnapshot row;
    row.birth_file_name = birth->location.file_name();
    row.birth_function_name = birth->location.function_name();
    row.birth_line = birth->location.line();
    row.birth_thread_name = birth->owner->thread_name();
    row.count = static_cast<int32_t>(std::min<int64_t>(remaining, INT32_MAX));
    // No run has been tallied for these tasks, so their durations are an explicit 0 instead of the
    // -1 that marks an unset field.
    row.run_duration_sum = row.run_duration_max = row.run_duration_sample = 0;
    row.queue_duration_sum = row.queue_duration_max = row.queue_duration_sample = 0;
    std::fill(std::begin(row.allocation_counters), std::end(row.allocation_counters), 0);
    row.death_thread_name = kStillAliveDeathThreadName;
    snapshot->phased_snapshots[current_phase].push_back(std::move(row));
  }
}

void CompletePhaseForAllThreads(int32_t phase) { TaskStatsInternals::CompletePhase(phase); }

void SnapshotAllThreads(int32_t current_phase, ProcessTaskStatsSnapshot* snapshot) {
  TaskStatsInternals::Snapshot(current_phase, snapshot);
}

}  // namespace base
