// ManualClockTaskRunner: a test task runner whose clock moves only when the test says so.
//
//   auto runner = base::MakeRefCounted<base::ManualClockTaskRunner>();
//   scheduler.Start(config, runner.get());     // posts with delays
//   runner->AdvanceBy(base::Duration::FromMilliseconds(250));  // runs what fell due, in order
//
// Posted tasks wait in a list ordered by (due time, posting order); `AdvanceBy` moves the clock
// step by step to each due task and runs it, tasks posted meanwhile included, so periodic work can
// be checked tick by tick without sleeping. Only the thread that made the runner uses it: it
// answers `IsCurrentSequence` with true there. `Now` is the clock's reading from 0. Each task runs
// in a TaskTimeScope, as a loop's do, so the thread's task-time observers see it (with times of
// the real monotonic clock).

#ifndef BASE_TASKS_TEST_MANUAL_CLOCK_TASK_RUNNER_H_
#define BASE_TASKS_TEST_MANUAL_CLOCK_TASK_RUNNER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <thread>
#include <utility>

#include "base/tasks/task_runner.h"

namespace base {

class ManualClockTaskRunner : public TaskRunner {
 public:
  ManualClockTaskRunner() : owner_(std::this_thread::get_id()) {}

  bool PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) override;
  bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                             Duration delay) override;
  bool IsCurrentSequence() const override { return std::this_thread::get_id() == owner_; }

  // Runs every task due within `delta`, moving the clock to each one's due time; ends at now +
  // delta.
  void AdvanceBy(Duration delta);
  // Runs the tasks due now (delay 0), those they post included.
  void RunUntilIdle() { AdvanceBy(Duration()); }

  Duration Now() const { return now_; }
  size_t PendingCount() const { return pending_.size(); }
  // Delay from now until the next pending task; Duration::Max() when none is pending.
  Duration NextDelay() const;
  // While set, every post is refused (and its task released), as by a runner whose loop is gone.
  void set_refuse_posts(bool refuse) { refuse_posts_ = refuse; }

 private:
  // Refuses posts first, then releases the tasks still queued: a task's bound arguments may post
  // again as they go, and those posts are refused rather than queued into a list being freed.
  ~ManualClockTaskRunner() override;

  std::thread::id owner_;
  Duration now_;
  uint64_t next_sequence_ = 0;
  bool refuse_posts_ = false;
  std::map<std::pair<int64_t, uint64_t>, BoundCallback> pending_;
};

}  // namespace base

#endif  // BASE_TASKS_TEST_MANUAL_CLOCK_TASK_RUNNER_H_
