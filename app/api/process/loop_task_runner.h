// LoopTaskRunner: carries posted tasks on the script runtime's event loop, for a thread whose
// loop is the runtime's and not a platform TaskLoop (the script-runtime mode's main thread).
//
//   app::RefPtr<app::LoopTaskRunner> runner = app::MakeRefCounted<app::LoopTaskRunner>(loop);
//   runner->PostDelayedTask(KILN_FROM_HERE, std::move(task), /*delay_us=*/2000);
//
// Every posted task becomes a one-shot timer of the loop whose expiry runs the task once on the
// loop's thread: a delay of 0 runs on the next loop iteration that processes timers, never inside
// the post; delays are truncated to whole milliseconds (the largest delay stays the largest
// timer value); tasks due at the same time run in the loop's timer order. Releasing the last
// reference stops every pending timer and releases the tasks unrun, leaving no freed record
// registered with the loop. Only the loop's thread may post and run; the runner takes no lock
// (its reference count is atomic, so it may be released elsewhere once idle).

#ifndef APP_API_PROCESS_LOOP_TASK_RUNNER_H_
#define APP_API_PROCESS_LOOP_TASK_RUNNER_H_

#include <stdint.h>

#include <map>

#include "app/startup/ref_counted_object.h"
#include "base/tasks/bound_callback.h"
#include "base/tasks/code_location.h"

struct uv_loop_s;
struct uv_timer_s;

namespace app {

class LoopTaskRunner : public RefCountedObject {
 public:
  explicit LoopTaskRunner(uv_loop_s* loop) : loop_(loop) {}

  // Queues `task` to run after `delay_us` microseconds (negative counts as 0). Always accepted.
  // The location is not used.
  bool PostDelayedTask(const base::CodeLocation& location, base::BoundCallback task,
                       int64_t delay_us);

  // True when the calling thread runs this runner's tasks. The runner belongs to the thread
  // that runs its loop.
  bool RunsTasksInCurrentSequence() const { return true; }

  // The number of tasks waiting for their timer.
  size_t pending_count() const { return pending_.size(); }

  // The timer value, in milliseconds, for a delay in microseconds.
  static uint64_t TimeoutForDelay(int64_t delay_us);

 protected:
  ~LoopTaskRunner() override;

 private:
  static void OnTimer(uv_timer_s* timer);

  uv_loop_s* loop_;
  // Ordered by the timer record's address.
  std::map<uv_timer_s*, base::BoundCallback> pending_;
};

}  // namespace app

#endif  // APP_API_PROCESS_LOOP_TASK_RUNNER_H_
