// LoopTaskRunner: the TaskRunner of a thread whose loop is the script runtime's event loop and not
// a platform TaskLoop (the script-runtime mode's main thread). Tasks become timers of that loop.
//
//   base::RefPtr<app::LoopTaskRunner> runner = base::MakeRefCounted<app::LoopTaskRunner>(loop);
//   base::TaskRunnerHandle handle;
//   handle.Install(runner);                        // the thread's current task runner from now on
//   runner->PostTaskAfter(KILN_FROM_HERE, std::move(task), base::Duration::FromMilliseconds(2));
//
// Every posted task becomes a one-shot timer of the loop whose expiry runs the task once on the
// loop's thread: a delay of 0 runs on the next loop iteration that processes timers, never inside
// the post; delays are truncated to whole milliseconds (the largest delay stays the largest
// timer value); tasks due at the same time run in the loop's timer order. The runtime loop never
// runs nested, so outer-run posts are plain posts. Releasing the last reference stops every
// pending timer and releases the tasks unrun, leaving no freed record registered with the loop.
//
// The runner belongs to the thread that made it, which must be the thread that runs the loop; the
// loop takes no lock, so a post from any other thread is refused (the task is released on the
// posting thread, as for a runner whose loop is gone). The reference count is atomic, so the
// runner may be released elsewhere once idle.

#ifndef APP_API_PROCESS_LOOP_TASK_RUNNER_H_
#define APP_API_PROCESS_LOOP_TASK_RUNNER_H_

#include <stdint.h>

#include <map>

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"

struct uv_loop_s;
struct uv_timer_s;

namespace app {

class LoopTaskRunner final : public base::TaskRunner {
 public:
  // Made on the thread that runs `loop`.
  explicit LoopTaskRunner(uv_loop_s* loop);

  // Queues `task` to run after `delay` (negative counts as 0). True on the loop's thread; false,
  // with the task released, on any other. The location is not used.
  bool PostTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                     base::Duration delay) override;
  bool PostOuterRunTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                             base::Duration delay) override {
    return PostTaskAfter(location, std::move(task), delay);
  }
  // True on the thread that made the runner.
  bool IsCurrentSequence() const override;

  // The number of tasks waiting for their timer.
  size_t pending_count() const { return pending_.size(); }

  // The timer value, in milliseconds, for a delay.
  static uint64_t TimeoutForDelay(base::Duration delay);

 private:
  ~LoopTaskRunner() override;

  static void OnTimer(uv_timer_s* timer);

  uv_loop_s* loop_;
  const uint32_t thread_id_;
  // Ordered by the timer record's address.
  std::map<uv_timer_s*, base::BoundCallback> pending_;
};

}  // namespace app

#endif  // APP_API_PROCESS_LOOP_TASK_RUNNER_H_
