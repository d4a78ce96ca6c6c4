#include "base/tasks/task_cancel_registry.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/tasks/post_task_with_reply.h"
#include "base/tasks/task_runner_handle.h"

namespace base {

namespace {

void RunIfNotCancelled(const RefPtr<CancellationMark>& mark, BoundCallback task) {
  if (!mark->IsCancelled()) task.RunOnce();
}

void RunReplyIfNotCancelledThenUntrack(const RefPtr<CancellationMark>& mark, BoundCallback reply,
                                       BoundCallback untrack) {
  if (!mark->IsCancelled()) reply.RunOnce();
  untrack.RunOnce();
}

// Runs its closure when destroyed (its last copy, that is).
class RunOnDestruction {
 public:
  explicit RunOnDestruction(BoundCallback closure) : closure_(std::move(closure)) {}
  RunOnDestruction(RunOnDestruction&& other) noexcept = default;
  RunOnDestruction& operator=(RunOnDestruction&&) = delete;
  ~RunOnDestruction() {
    if (!closure_.is_empty()) closure_.RunOnce();
  }

 private:
  BoundCallback closure_;
};

// Runs `closure` on `runner`'s sequence: at once when already there, else through a post.
void RunOrPost(const RefPtr<TaskRunner>& runner, BoundCallback closure) {
  if (runner->IsCurrentSequence()) {
    closure.RunOnce();
    return;
  }
  runner->PostTaskAfter(CodeLocation(__func__, __FILE__, 48, nullptr), std::move(closure),
                        Duration());
}

}  // namespace

TaskCancelRegistry::TaskCancelRegistry() {
  entries_.max_load_factor(1.0f);
  entries_.rehash(8);
}

TaskCancelRegistry::~TaskCancelRegistry() {
  for (auto& [id, mark] : entries_) mark->Cancel();
  weak_links_.Invalidate();
}

TaskCancelRegistry::TaskId TaskCancelRegistry::PostTask(TaskRunner* runner,
                                                        const CodeLocation& location,
                                                        BoundCallback task) {
  return PostTaskThenReply(runner, location, std::move(task), BindOnce([] {}));
}

TaskCancelRegistry::TaskId TaskCancelRegistry::PostTaskThenReply(TaskRunner* runner,
                                                                 const CodeLocation& location,
                                                                 BoundCallback task,
                                                                 BoundCallback reply) {
  RefPtr<CancellationMark> mark = MakeRefCounted<CancellationMark>();
  const TaskId id = next_id_++;
  BoundCallback untrack =
      BindOnce(&TaskCancelRegistry::UntrackFromWorkDone, weak_links_.GetWeakLink(), id);
  BoundCallback wrapped_task = BindOnce(&RunIfNotCancelled, mark, std::move(task));
  BoundCallback wrapped_reply =
      BindOnce(&RunReplyIfNotCancelledThenUntrack, mark, std::move(reply), std::move(untrack));
  if (!PostTaskWithReply(runner, location, std::move(wrapped_task), std::move(wrapped_reply))) {
    return kBadTaskId;
  }
  Track(id, std::move(mark));
  return id;
}

TaskCancelRegistry::TaskId TaskCancelRegistry::IssueTrackedTaskId(Callback<bool()>* is_cancelled) {
  RefPtr<CancellationMark> mark = MakeRefCounted<CancellationMark>();
  const TaskId id = next_id_++;
  // Untracking drops the registry's reference to the mark, on the registry's sequence.
  BoundCallback untrack =
      BindOnce(&TaskCancelRegistry::UntrackFromWorkDone, weak_links_.GetWeakLink(), id);
  RefPtr<TaskRunner> owner = GetCurrentOrderedRunner();
  KILN_CHECK(owner != nullptr, "tracking work needs a current ordered runner");
  BoundCallback run_or_post = BindOnce(&RunOrPost, std::move(owner), std::move(untrack));
  *is_cancelled =
      BindRepeating([](const RunOnDestruction&,
                       const RefPtr<CancellationMark>& mark) { return mark->IsCancelled(); },
                    RunOnDestruction(std::move(run_or_post)), mark);
  Track(id, std::move(mark));
  return id;
}

void TaskCancelRegistry::CancelEverything() {
  for (auto& [id, mark] : entries_) mark->Cancel();
}

void TaskCancelRegistry::Track(TaskId id, RefPtr<CancellationMark> mark) {
  KILN_CHECK(entries_.size() < entries_.max_size(), "too many tracked tasks");
  entries_.emplace(id, std::move(mark));
}

size_t TaskCancelRegistry::Untrack(TaskId id) { return entries_.erase(id); }

}  // namespace base
