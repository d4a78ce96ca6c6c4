#include "app/api/process/loop_task_runner.h"

#include <uv.h>

#include <limits>
#include <utility>

#include "base/check/check.h"
#include "base/threads/os_thread.h"

namespace app {

namespace {

// A timer record is freed by the loop's close callback, once the loop has let go of it.
void FreeTimerRecord(uv_handle_t* handle) { delete reinterpret_cast<uv_timer_t*>(handle); }

}  // namespace

LoopTaskRunner::LoopTaskRunner(uv_loop_s* loop)
    : loop_(loop), thread_id_(base::OsThread::CurrentId()) {}

uint64_t LoopTaskRunner::TimeoutForDelay(base::Duration delay) {
  if (delay.IsMax()) return std::numeric_limits<uint64_t>::max();
  const int64_t milliseconds = delay.ToMilliseconds();
  return milliseconds <= 0 ? 0 : static_cast<uint64_t>(milliseconds);
}

bool LoopTaskRunner::IsCurrentSequence() const { return thread_id_ == base::OsThread::CurrentId(); }

bool LoopTaskRunner::PostTaskAfter(const base::CodeLocation& /*location*/, base::BoundCallback task,
                                   base::Duration delay) {
  // The loop is not safe to touch from another thread; `task` is released here.
  if (!IsCurrentSequence()) return false;
  auto* timer = new uv_timer_t;
  KILN_CHECK(uv_timer_init(loop_, timer) == 0, "the runtime loop refused a timer");
  timer->data = this;
  uv_timer_start(timer, &LoopTaskRunner::OnTimer, TimeoutForDelay(delay), 0);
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
