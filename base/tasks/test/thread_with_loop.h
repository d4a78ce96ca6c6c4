// ThreadWithLoop: a test thread that runs its own TaskLoop until it is stopped.
//
//   base::ThreadWithLoop other;                  // started; its loop runs
//   other.runner()->PostTask(KILN_FROM_HERE, std::move(task));
//   other.Stop();                                // quits the loop, destroys it there, joins
//
// The loop is made, run and destroyed on the thread. The constructor returns once the loop is
// bound, so posts made afterwards wake it.

#ifndef BASE_TASKS_TEST_THREAD_WITH_LOOP_H_
#define BASE_TASKS_TEST_THREAD_WITH_LOOP_H_

#include <stdint.h>

#include <thread>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner.h"

namespace base {

class ThreadWithLoop {
 public:
  explicit ThreadWithLoop(int32_t loop_type = TaskLoop::kTypeDefault);
  ThreadWithLoop(const ThreadWithLoop&) = delete;
  ThreadWithLoop& operator=(const ThreadWithLoop&) = delete;
  ~ThreadWithLoop();

  TaskRunner* runner() const { return runner_.get(); }
  uint32_t thread_id() const { return thread_id_; }

  // Quits the loop, lets the thread destroy it and joins. Further calls do nothing.
  void Stop();

 private:
  RefPtr<TaskRunner> runner_;
  uint32_t thread_id_ = 0;
  std::thread thread_;
};

// Runs the calling thread's loop until nothing is left to do right now.
void RunLoopUntilIdle();

}  // namespace base

#endif  // BASE_TASKS_TEST_THREAD_WITH_LOOP_H_
