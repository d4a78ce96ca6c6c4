// ManualTaskRunner: a TaskRunner that only records what is posted to it, so a test runs the tasks
// itself, in whatever order it wants; and ManualTickClock, a TickClock the test moves.
//
//   auto runner = base::MakeRefCounted<base::ManualTaskRunner>();
//   timer.SetTaskRunner(runner);
//   ...
//   ASSERT_EQ(runner->posted().size(), 1u);
//   runner->RunPosted(0);
//
// RunPosted runs a task in a TaskTimeScope, as a loop does. For one thread only.

#ifndef BASE_TASKS_TEST_MANUAL_TASK_RUNNER_H_
#define BASE_TASKS_TEST_MANUAL_TASK_RUNNER_H_

#include <stddef.h>

#include <vector>

#include "base/tasks/loop_timer.h"
#include "base/tasks/task_runner.h"

namespace base {

class ManualTaskRunner final : public TaskRunner {
 public:
  struct Posted {
    BoundCallback task;  // empty once run
    Duration delay;
    bool nestable;
  };

  bool PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) override;
  bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                             Duration delay) override;
  bool IsCurrentSequence() const override { return true; }

  const std::vector<Posted>& posted() const { return posted_; }
  // Runs the task of post `index` (once).
  void RunPosted(size_t index);
  // Releases every task not run yet, as a dying loop would.
  void DiscardAll();
  // From now on every post is refused (and its task released).
  void RefuseAll() { refuse_ = true; }

 private:
  // Refuses posts, then releases the tasks not run (their arguments may post as they go).
  ~ManualTaskRunner() override;

  std::vector<Posted> posted_;
  bool refuse_ = false;
};

class ManualTickClock final : public TickClock {
 public:
  MonotonicTime NowTicks() const override { return now_; }
  void Advance(Duration by) { now_ = now_ + by; }

 private:
  MonotonicTime now_ = MonotonicTime::FromMicroseconds(1000000);
};

}  // namespace base

#endif  // BASE_TASKS_TEST_MANUAL_TASK_RUNNER_H_
