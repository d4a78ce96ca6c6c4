// PostTaskWithReply: runs a task on another runner, then its reply back on the posting thread's
// own runner.
//
//   base::PostTaskWithReply(io_runner, KILN_FROM_HERE,
//                           base::BindOnce(&ReadSettings, path, result),   // on io_runner
//                           base::BindOnce(&ApplySettings, result));       // back here, after it
//
// The calling thread must have a current ordered runner (HasCurrentOrderedRunner). Both callbacks
// are taken in every case. When the post is refused, neither runs and both are released at once
// on the calling thread. Otherwise the task runs on the destination and the reply follows on the
// origin; should the origin refuse the reply (its loop is gone), the reply is released on the
// destination thread instead and runs nowhere. The carrier between the two is touched by one
// thread at a time.

#ifndef BASE_TASKS_POST_TASK_WITH_REPLY_H_
#define BASE_TASKS_POST_TASK_WITH_REPLY_H_

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"

namespace base {

// Something to post a task through: a runner, or a worker pool's own posting path.
class TaskPoster {
 public:
  virtual ~TaskPoster() = default;
  // True when the task was accepted; a refused task has been released.
  virtual bool PostTask(const CodeLocation& location, BoundCallback task) = 0;
};

// The general form: posts the task through `poster`, with the reply going back to the calling
// thread's ordered runner.
bool PostTaskThenReplyVia(TaskPoster* poster, const CodeLocation& location, BoundCallback task,
                          BoundCallback reply);

// PostTaskThenReplyVia through `destination`'s PostTaskAfter without delay.
bool PostTaskWithReply(TaskRunner* destination, const CodeLocation& location, BoundCallback task,
                       BoundCallback reply);

}  // namespace base

#endif  // BASE_TASKS_POST_TASK_WITH_REPLY_H_
