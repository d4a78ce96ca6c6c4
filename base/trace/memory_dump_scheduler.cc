#include "base/trace/memory_dump_scheduler.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/callback/bind.h"

namespace base {

MemoryDumpScheduler* MemoryDumpScheduler::Instance() {
  static MemoryDumpScheduler* const instance = new MemoryDumpScheduler();
  return instance;
}

MemoryDumpScheduler::MemoryDumpScheduler() = default;

MemoryDumpScheduler::~MemoryDumpScheduler() = default;

void MemoryDumpScheduler::Start(Config config, TaskRunner* runner) {
  runner_ = RefPtr<TaskRunner>(runner);
  runner_->PostTask(KILN_FROM_HERE, BindOnce(&MemoryDumpScheduler::StartOnRunner, this,
                                             std::move(config), runner_));
}

void MemoryDumpScheduler::Stop() {
  if (!runner_) return;
  runner_->PostTask(KILN_FROM_HERE, BindOnce(&MemoryDumpScheduler::StopOnRunner, this));
  runner_ = RefPtr<TaskRunner>();
}

void MemoryDumpScheduler::StartOnRunner(Config config, RefPtr<TaskRunner> runner) {
  tick_runner_ = std::move(runner);
  uint32_t light = 0;
  uint32_t detailed = 0;
  uint32_t shortest = std::numeric_limits<uint32_t>::max();
  for (const Trigger& trigger : config.triggers) {
    switch (trigger.level) {
      case kMemoryDumpBackground:
        break;
      case kMemoryDumpLight:
        light = trigger.period_ms;
        break;
      case kMemoryDumpDetailed:
        detailed = trigger.period_ms;
        break;
    }
    shortest = std::min(shortest, trigger.period_ms);
  }
  callback_ = std::move(config.callback);
  ++generation_;
  period_ms_ = shortest;
  tick_count_ = 0;
  light_rate_ = light / shortest;
  detailed_rate_ = detailed / shortest;
  PostTick();
}

void MemoryDumpScheduler::StopOnRunner() {
  ++generation_;
  period_ms_ = 0;
  callback_ = nullptr;
  tick_runner_.Reset();
}

void MemoryDumpScheduler::PostTick() {
  if (!tick_runner_) return;
  tick_runner_->PostTaskAfter(KILN_FROM_HERE,
                              BindOnce(&MemoryDumpScheduler::Tick, this, generation_),
                              Duration::FromMilliseconds(period_ms_));
}

void MemoryDumpScheduler::Tick(uint32_t expected_generation) {
  if (period_ms_ == 0 || generation_ != expected_generation) return;
  PostTick();
  MemoryDumpLevel level = kMemoryDumpBackground;
  if (light_rate_ != 0 && tick_count_ % light_rate_ == 0) level = kMemoryDumpLight;
  if (detailed_rate_ != 0 && tick_count_ % detailed_rate_ == 0) level = kMemoryDumpDetailed;
  ++tick_count_;
  if (callback_) callback_.Run(level);
}

}  // namespace base
