#include "base/tasks/post_task_with_reply.h"

#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/tasks/task_runner_handle.h"

namespace base {

namespace {

// One task and its reply on their way. The posted callbacks own it, so it is freed with them
// whether or not they run.
struct ReplyCarrier {
  CodeLocation location;
  RefPtr<TaskRunner> origin;
  BoundCallback reply;
  BoundCallback task;
};

void RunReplyAndFree(std::unique_ptr<ReplyCarrier> carrier) {
  carrier->reply.RunOnce();
  // The carrier, with the origin runner and the emptied callbacks, goes with the unique pointer.
}

void RunTaskAndSendReply(std::unique_ptr<ReplyCarrier> carrier) {
  carrier->task.RunOnce();
  // Note: a refused post releases the reply callback, and with it the carrier; the local
  // reference keeps the origin runner alive until its PostTaskAfter has returned.
  RefPtr<TaskRunner> origin = carrier->origin;
  const CodeLocation location = carrier->location;
  origin->PostTaskAfter(location, BindOnce(&RunReplyAndFree, std::move(carrier)), Duration());
}

class TaskRunnerPoster final : public TaskPoster {
 public:
  explicit TaskRunnerPoster(TaskRunner* destination) : destination_(destination) {}
  bool PostTask(const CodeLocation& location, BoundCallback task) override {
    return destination_->PostTaskAfter(location, std::move(task), Duration());
  }

 private:
  TaskRunner* destination_;
};

}  // namespace

bool PostTaskThenReplyVia(TaskPoster* poster, const CodeLocation& location, BoundCallback task,
                          BoundCallback reply) {
  RefPtr<TaskRunner> origin = GetCurrentOrderedRunner();
  KILN_CHECK(origin != nullptr, "a reply needs a current ordered runner on the posting thread");
  auto carrier = std::make_unique<ReplyCarrier>(
      ReplyCarrier{location, std::move(origin), std::move(reply), std::move(task)});
  // A refused post releases the callback, which frees the carrier with the task, the reply and
  // the origin reference, here on the calling thread.
  return poster->PostTask(location, BindOnce(&RunTaskAndSendReply, std::move(carrier)));
}

bool PostTaskWithReply(TaskRunner* destination, const CodeLocation& location, BoundCallback task,
                       BoundCallback reply) {
  TaskRunnerPoster poster(destination);
  return PostTaskThenReplyVia(&poster, location, std::move(task), std::move(reply));
}

}  // namespace base
