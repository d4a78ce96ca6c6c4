#include "app/api/process/loop_task_runner.h"

#include <uv.h>

#include <limits>
#include <utility>

#include "base/process/check.h"

namespace app {

namespace {

// A timer record is freed by the loop's close callback, once the loop has let go of it.
void FreeTimerRecord(uv_handle_t* handle) { delete reinterpret_cast<uv_timer_t*>(handle); }

}  // namespace

uint64_t LoopTaskRunner::TimeoutForDelay(int64_t delay_us) {
  if (delay_us == std::numeric_limits<int64_t>::max()) return std::numeric_limits<uint64_t>::max();
  if (delay_us <= 0) return 0;
  return static_cast<uint64_t>(delay_us / 1000);
}

bool LoopTaskRunner::PostDelayedTask(const base::CodeLocation& /*location*/,
                                     base::BoundCallback task, int64_t delay_us) {
  auto* timer = new uv_timer_t;
  KILN_CHECK(uv_timer_init(loop_, timer) == 0, "the runtime loop refused a timer");
  timer->data = this;
  uv_timer_start(timer, &LoopTaskRunner::OnTimer, TimeoutForDelay(delay_us), 0);
  pending_[timer] = std::move(task);
  return true;
}

void LoopTaskRunner::OnTimer(uv_timer_t* timer) {
  auto* runner = static_cast<LoopTaskRunner*>(timer->data);
  auto entry = runner->pending_.find(timer);
  if (entry == runner->pending_.end()) return;
  base::BoundCallback task = std::move(entry->second);
  runner->pending_.erase(entry);
  uv_timer_stop(timer);
  uv_close(reinterpret_cast<uv_handle_t*>(timer), &FreeTimerRecord);
  // The runner may be released by the task; nothing of it is touched afterwards.
  task.RunOnce();
}

LoopTaskRunner::~LoopTaskRunner() {
  for (auto& [timer, task] : pending_) {
    uv_timer_stop(timer);
    uv_close(reinterpret_cast<uv_handle_t*>(timer), &FreeTimerRecord);
  }
  // The tasks are released unrun with the map.
}

}  // namespace app
