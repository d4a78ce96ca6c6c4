// MemoryDumpScheduler: decides when a periodic memory dump is due and at which level.
//
//   MemoryDumpScheduler::Config config;
//   config.triggers = {{kMemoryDumpLight, 250}, {kMemoryDumpDetailed, 2000}};
//   config.callback = BindRepeating(&RequestPeriodicDump);
//   MemoryDumpScheduler::Instance()->Start(std::move(config), dump_runner);
//   ...
//   MemoryDumpScheduler::Instance()->Stop();
//
// The scheduler ticks at the shortest period of its triggers; each tick asks for the most detailed
// level whose period the tick completes (tick 0 asks for every configured level, so for the most
// detailed one). The first tick comes one full period after the start. All its state lives on the
// task runner given to `Start` (the memory-dump thread), so it takes no lock; `Start` and `Stop`
// only post there and are called from one thread at a time. A new start or a stop changes the
// generation, which ends the tick chain of an earlier start.

#ifndef BASE_TRACE_MEMORY_DUMP_SCHEDULER_H_
#define BASE_TRACE_MEMORY_DUMP_SCHEDULER_H_

#include <cstdint>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/trace/memory_dump_level.h"

namespace base {

class MemoryDumpScheduler {
 public:
  struct Trigger {
    MemoryDumpLevel level;
    // Must be greater than 0; not checked.
    uint32_t period_ms;
  };
  struct Config {
    std::vector<Trigger> triggers;
    Callback<void(MemoryDumpLevel)> callback;
  };

  // The process-wide scheduler.
  static MemoryDumpScheduler* Instance();

  MemoryDumpScheduler();
  MemoryDumpScheduler(const MemoryDumpScheduler&) = delete;
  MemoryDumpScheduler& operator=(const MemoryDumpScheduler&) = delete;
  ~MemoryDumpScheduler();

  // Keeps `runner` (releasing an earlier one) and posts the start with `config` to it.
  void Start(Config config, TaskRunner* runner);
  // Posts the stop to the runner held and releases it; nothing without one.
  void Stop();

  // The state, for tests (read on the runner's thread).
  uint32_t period_ms() const { return period_ms_; }
  uint32_t light_rate() const { return light_rate_; }
  uint32_t detailed_rate() const { return detailed_rate_; }

 private:
  void StartOnRunner(Config config, RefPtr<TaskRunner> runner);
  void StopOnRunner();
  void Tick(uint32_t expected_generation);
  void PostTick();

  // Held for `Start` and `Stop` (their caller's thread).
  RefPtr<TaskRunner> runner_;
  // The runner the ticks are posted to, touched only on that runner.
  RefPtr<TaskRunner> tick_runner_;
  uint32_t period_ms_ = 0;
  uint32_t generation_ = 0;
  uint32_t tick_count_ = 0;
  uint32_t light_rate_ = 0;
  uint32_t detailed_rate_ = 0;
  Callback<void(MemoryDumpLevel)> callback_;
};

}  // namespace base

#endif  // BASE_TRACE_MEMORY_DUMP_SCHEDULER_H_
