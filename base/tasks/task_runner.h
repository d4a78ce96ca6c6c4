// TaskRunner: a reference-counted place to post tasks to (a thread's TaskLoop, or a sequence of
// the worker pool).
//
//   base::RefPtr<base::TaskRunner> runner = base::GetCurrentTaskRunner();
//   runner->PostTask(KILN_FROM_HERE, base::BindOnce(&Cache::Flush, cache));
//   runner->PostTaskAfter(KILN_FROM_HERE, std::move(task), base::Duration::FromMilliseconds(5));
//   runner->PostDeletion(KILN_FROM_HERE, &DestroyWidget, widget);   // on the runner's thread
//
// Every posting operation may be called from any thread; it takes the task in every case. A task
// that is refused (its loop is gone) is released before the call returns, so its bound arguments
// are freed on the posting thread. The count sits right after the interface pointer
// (base::RefCountedObject); the last release calls OnLastRelease, which deletes the runner unless
// a subclass decides otherwise.

#ifndef BASE_TASKS_TASK_RUNNER_H_
#define BASE_TASKS_TASK_RUNNER_H_

#include <utility>

#include "base/callback/bind.h"
#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/time/time_values.h"

namespace base {

class TaskRunner : public RefCountedObject {
 public:
  // Queues the task to run after `delay` (zero or negative: as soon as possible). True when it
  // was accepted.
  virtual bool PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) = 0;

  // True when the calling thread (or sequence) is the one that runs this runner's tasks.
  virtual bool IsCurrentSequence() const = 0;

  // Like PostTaskAfter, but the task never runs inside a nested run of the loop.
  virtual bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                                     Duration delay) = 0;

  bool PostTask(const CodeLocation& location, BoundCallback task) {
    return PostTaskAfter(location, std::move(task), Duration());
  }

  // PostOuterRunTaskAfter without delay; the caller's handle is empty afterwards.
  bool PostOuterRunTask(const CodeLocation& location, BoundCallback&& task) {
    return PostOuterRunTaskAfter(location, std::move(task), Duration());
  }

  // Posts function(object) for outer runs only, to delete or release an object on the runner's
  // own thread.
  template <typename T>
  bool PostDeletion(const CodeLocation& location, void (*function)(T*), T* object) {
    return PostOuterRunTaskAfter(location, BindOnce(function, object), Duration());
  }

 protected:
  TaskRunner() = default;
  ~TaskRunner() override = default;
};

}  // namespace base

#endif  // BASE_TASKS_TASK_RUNNER_H_
