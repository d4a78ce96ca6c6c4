// Task statistics: per posting location, how many tasks were posted (births) and, per thread that
// ran them, how many ran (deaths), how long they waited in queues and how long they ran.
//
//   base::InitializeTaskStats();                        // off (status 0) until this
//   ...tasks are posted and run; QueuedTask and RunAnnotatedTask record them...
//   base::ProcessTaskStatsSnapshot snapshot;
//   base::SnapshotAllThreads(/*current_phase=*/0, &snapshot);
//   for (const base::TaskStatsSnapshot& row : snapshot.phased_snapshots[0]) ...
//   base::CompletePhaseForAllThreads(0);                // later snapshots report phase 1 apart
//
// Every thread that posts or runs a task while statistics record keeps its own ThreadTaskStats
// and updates its counters without cross-thread locking; insertions into its maps take its own
// lock so that snapshots taken on other threads can copy them. Records outlive their threads: a
// record is retired when its thread ends and taken over by the next thread of the same sanitised
// name. Records, birth records and phase snapshots are never freed.
//
// Times are signed 32-bit milliseconds of the statistics clock (NowInMs, or the installed clock
// hook); 0 means "not measured". Any thread may call anything here.

#ifndef BASE_TASKS_TASK_STATS_H_
#define BASE_TASKS_TASK_STATS_H_

#include <stdint.h>

#include <atomic>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/callback/code_location.h"
#include "base/process/command_line.h"
#include "base/sync/lock_word.h"
#include "base/threads/thread_slot.h"

namespace base {

class ThreadTaskStats;
class TaskRunTimer;

// 0 before initialisation; 1 and 2 initialised but not recording; 3 recording. Births are
// recorded and times measured only above 2.
enum TaskStatsStatus : int32_t {
  kTaskStatsUninitialized = 0,
  kTaskStatsDeactivated = 1,
  kTaskStatsInactive = 2,
  kTaskStatsRecording = 3,
};

// A counter written by one thread without a lock and read by snapshots on others.
class StatsCounter {
 public:
  StatsCounter() = default;
  StatsCounter(const StatsCounter& other) : value_(other.value()) {}
  StatsCounter& operator=(const StatsCounter& other) {
    set(other.value());
    return *this;
  }
  int32_t value() const { return value_.load(std::memory_order_relaxed); }
  void set(int32_t value) { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> value_{0};
};

// One posting location of one thread.
struct BirthRecord {
  CodeLocation location;
  ThreadTaskStats* owner;
  StatsCounter birth_count;
};

// The figures of one phase, newest first in a chain.
struct DeathPhaseSnapshot {
  int32_t phase;
  int32_t count;
  int32_t run_duration_sum;
  int32_t run_duration_max;
  int32_t run_duration_sample;
  int32_t queue_duration_sum;
  int32_t queue_duration_max;
  int32_t queue_duration_sample;
  int32_t allocation_counters[6];
  const DeathPhaseSnapshot* older;
};

// The tally of tasks of one birth that ran on one thread. Durations in milliseconds.
struct DeathRecord {
  StatsCounter count;
  StatsCounter sample_weight;
  StatsCounter run_duration_sum;
  StatsCounter queue_duration_sum;
  StatsCounter run_duration_max;
  StatsCounter queue_duration_max;
  // Carried into snapshots; nothing here changes them.
  StatsCounter allocation_counters[6];
  StatsCounter run_duration_sample;
  StatsCounter queue_duration_sample;
  const DeathPhaseSnapshot* newest_phase = nullptr;
};

// One row of a collected snapshot. Counters are in DeathPhaseSnapshot order (-1 when unset).
struct TaskStatsSnapshot {
  std::string birth_file_name;
  std::string birth_function_name;
  int32_t birth_line = -1;
  std::string birth_thread_name;
  int32_t count = -1;
  int32_t run_duration_sum = -1;
  int32_t run_duration_max = -1;
  int32_t run_duration_sample = -1;
  int32_t queue_duration_sum = -1;
  int32_t queue_duration_max = -1;
  int32_t queue_duration_sample = -1;
  int32_t allocation_counters[6] = {-1, -1, -1, -1, -1, -1};
  std::string death_thread_name;
};

struct ProcessTaskStatsSnapshot {
  std::map<int32_t, std::vector<TaskStatsSnapshot>> phased_snapshots;
  int32_t process_id = 0;
};

// The figures of one thread.
class ThreadTaskStats {
 public:
  // A record for `name`: the retired record of exactly that name when there is one, else a new
  // registered record. The time the call took goes to the creation-time histogram
  // (base/metrics/task_metrics_hooks.h).
  static ThreadTaskStats* Create(const std::string& name);

  // Counts one birth at `location` (keyed by its file name pointer and line) and gives its record.
  BirthRecord* RecordBirth(const CodeLocation& location);

  // Tallies one run of a task born at `birth` that waited `queue_duration` ms; the run time comes
  // from `timer` (its duration less the time spent in nested timers).
  void RecordDeath(const BirthRecord* birth, int32_t queue_duration, const TaskRunTimer& timer);

  const std::string& thread_name() const { return thread_name_; }

 private:
  friend class TaskRunTimer;
  friend struct TaskStatsInternals;

  struct PostSiteKey {
    const char* file_name;
    int32_t line;
    friend bool operator==(const PostSiteKey&, const PostSiteKey&) = default;
  };
  struct PostSiteKeyHash {
    size_t operator()(const PostSiteKey& key) const {
      return std::hash<const void*>()(key.file_name) ^ (static_cast<size_t>(key.line) << 1);
    }
  };

  explicit ThreadTaskStats(std::string name);

  ThreadTaskStats* next_ = nullptr;
  ThreadTaskStats* next_retired_ = nullptr;
  std::string thread_name_;
  std::unordered_map<PostSiteKey, BirthRecord*, PostSiteKeyHash> births_;
  std::map<const BirthRecord*, DeathRecord> deaths_;
  LockWord lock_;
  uint32_t random_value_ = 0;
  int32_t incarnation_ = -1;
  TaskRunTimer* current_timer_ = nullptr;
};

// Times one task or nested run on the stack of the code that runs it.
class TaskRunTimer {
 public:
  TaskRunTimer() = default;
  TaskRunTimer(const TaskRunTimer&) = delete;
  TaskRunTimer& operator=(const TaskRunTimer&) = delete;

  // Reads the start time and links the timer in as the thread's current timer.
  inline void Start();
  // Reads the end time and unlinks the timer; its duration is added to the enclosing timer's
  // excluded time.
  inline void Stop();

  int32_t start() const { return start_; }
  int32_t duration() const { return duration_; }
  int32_t excluded() const { return excluded_; }
  ThreadTaskStats* stats() const { return stats_; }

 private:
  // The part of Stop that a timer linked into a thread's record has beyond reading the clock.
  void Unlink();

  int32_t start_ = 0;
  int32_t duration_ = 0;
  ThreadTaskStats* stats_ = nullptr;
  int32_t excluded_ = 0;
  TaskRunTimer* enclosing_ = nullptr;
};

// Times a block of work attributed to a location, for work that runs outside RunAnnotatedTask
// (host-message dispatch, for example). Measures nothing unless `enabled`, statistics record and
// the thread has a record.
class TaskStatsScope {
 public:
  TaskStatsScope(const CodeLocation& location, bool enabled);
  TaskStatsScope(const TaskStatsScope&) = delete;
  TaskStatsScope& operator=(const TaskStatsScope&) = delete;
  ~TaskStatsScope();

 private:
  BirthRecord* birth_ = nullptr;
  TaskRunTimer timer_;
};

// Turns statistics on (status 3) unless they are already initialised above 1.
void InitializeTaskStats();
// InitializeTaskStats, then the status becomes min(status, 3).
void SetTaskStatsStatus(int32_t status);
inline int32_t GetTaskStatsStatus();

// Whether durations are measured: decided once from the process's command line, on unless
// kTaskTimingSwitch carries kTaskTimingOffValue; before the command line exists timing is on and
// the answer is not kept.
bool IsTaskTimingEnabled();
// The same decision for a given command line (null: none yet).
bool IsTaskTimingEnabledBy(const CommandLine* command_line);
// The switch, and the value that turns task timing off.
inline constexpr char kTaskTimingSwitch[] = "profiler-timing";
inline constexpr char kTaskTimingOffValue[] = "0";

// The clock hook: when installed (non-null), it gives every statistics time.
using TaskStatsClock = int32_t (*)();
void SetTaskStatsClockHook(TaskStatsClock clock);

// The statistics time: the clock hook, else NowInMs while timing is enabled and statistics
// record, else 0.
inline int32_t TaskStatsNow();

// The calling thread's record: null while statistics were never initialised; else the record in
// the thread's slot, made on first use under the worker-thread name.
inline ThreadTaskStats* GetThreadTaskStats();

// Gives the calling thread a record under its sanitised name (used when a thread is named),
// unless the thread carries the worker marker or already has a record.
void InitializeThreadTaskStats(const std::string& thread_name);

// Whether the calling thread has a record (never makes one).
bool HasThreadTaskStats();

// "Name12" becomes "Name*"; a name that does not end in digits is returned unchanged.
std::string SanitizeThreadName(const std::string& name);

// Adds every record's figures to `snapshot` (see the header comment of the .cc for the phase
// arithmetic). `current_phase` is the phase of the live counters.
void SnapshotAllThreads(int32_t current_phase, ProcessTaskStatsSnapshot* snapshot);

// Ends phase `phase`: every death record keeps a snapshot of its figures under that phase number
// and restarts its sample weight and maxima.
void CompletePhaseForAllThreads(int32_t phase);

// The name of records made for threads that were never named, and the death thread name of
// births that have not run yet.
inline constexpr char kWorkerThreadStatsName[] = "WorkerThread-*";
inline constexpr char kStillAliveDeathThreadName[] = "Still_Alive";

// Optimization: the queries every task run makes are inline, so that with statistics off (or
// off this thread) they cost a few loads and no call.
namespace internal {

extern std::atomic<int32_t> g_task_stats_status;
extern std::atomic<TaskStatsClock> g_task_stats_clock_hook;
// The slot of each thread's record (allocated when statistics are first initialised).
extern constinit ThreadSlot g_thread_task_stats_slot;

// TaskStatsNow while statistics record and no clock hook is installed.
int32_t MeasuredTaskStatsNow();
// GetThreadTaskStats for a thread without a record yet.
ThreadTaskStats* CreateWorkerThreadTaskStats();

}  // namespace internal

inline int32_t GetTaskStatsStatus() {
  return internal::g_task_stats_status.load(std::memory_order_acquire);
}

inline int32_t TaskStatsNow() {
  if (TaskStatsClock clock = internal::g_task_stats_clock_hook.load(std::memory_order_acquire)) {
    return clock();
  }
  if (GetTaskStatsStatus() > kTaskStatsInactive) return internal::MeasuredTaskStatsNow();
  return 0;
}

inline ThreadTaskStats* GetThreadTaskStats() {
  const ThreadSlot& slot = internal::g_thread_task_stats_slot;
  if (!slot.initialized()) return nullptr;
  if (void* record = slot.Get()) return static_cast<ThreadTaskStats*>(record);
  return internal::CreateWorkerThreadTaskStats();
}

inline void TaskRunTimer::Start() {
  start_ = TaskStatsNow();
  stats_ = GetThreadTaskStats();
  if (stats_ == nullptr) return;
  enclosing_ = stats_->current_timer_;
  stats_->current_timer_ = this;
}

inline void TaskRunTimer::Stop() {
  const int32_t now = TaskStatsNow();
  if (start_ != 0 && now != 0) {
    duration_ = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(start_));
  }
  if (stats_ != nullptr) Unlink();
}

}  // namespace base

#endif  // BASE_TASKS_TASK_STATS_H_
