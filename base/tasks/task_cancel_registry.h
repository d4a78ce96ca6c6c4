// TaskCancelRegistry: lets an object call off the work it posted to other runners.
//
//   class Loader {
//     void Load() {
//       id_ = registry_.PostTaskThenReply(io_runner, KILN_FROM_HERE,
//                                         base::BindOnce(&ReadFile, path_, data_),
//                                         base::BindOnce(&Loader::OnRead, this));
//     }
//     base::TaskCancelRegistry registry_;   // destroying it cancels everything still pending
//   };
//
// Each tracked piece of work gets an id (1, 2, ... never reused; 0 means none) and a shared
// CancellationMark. The wrapped task and reply test the mark before running; once the reply's
// turn has come, the id is untracked through a weak link, so a registry destroyed meanwhile is
// not touched. The registry and its marks' cancellation belong to the owner's sequence; wrapped
// tasks only read their mark, on whatever runner they run.

#ifndef BASE_TASKS_TASK_CANCEL_REGISTRY_H_
#define BASE_TASKS_TASK_CANCEL_REGISTRY_H_

#include <stdint.h>

#include <atomic>
#include <unordered_map>

#include "base/callback/bound_callback.h"
#include "base/callback/callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/tasks/task_runner.h"

namespace base {

// 0 while the work may run, 1 once cancelled. Shared by the registry entry and the callbacks of
// one piece of work, and freed with the last of them, so none can outlive it.
class CancellationMark : public RefCountedObject {
 public:
  bool IsCancelled() const { return value_.load(std::memory_order_acquire) != 0; }
  void Cancel() { value_.store(1, std::memory_order_release); }

 private:
  std::atomic<int32_t> value_{0};
};

class TaskCancelRegistry {
 public:
  using TaskId = int64_t;
  static constexpr TaskId kBadTaskId = 0;

  TaskCancelRegistry();
  TaskCancelRegistry(const TaskCancelRegistry&) = delete;
  TaskCancelRegistry& operator=(const TaskCancelRegistry&) = delete;
  // Cancels everything still tracked; pending untracking then does nothing.
  ~TaskCancelRegistry();

  // PostTaskThenReply with a reply that does nothing.
  TaskId PostTask(TaskRunner* runner, const CodeLocation& location, BoundCallback task);
  // Posts the task to `runner` with the reply back to the calling sequence (PostTaskWithReply);
  // both run only while not cancelled. kBadTaskId when the post is refused.
  TaskId PostTaskThenReply(TaskRunner* runner, const CodeLocation& location, BoundCallback task,
                           BoundCallback reply);

  // Tracks work the caller runs itself: `*is_cancelled` answers whether the id was cancelled. When
  // that callback (its last copy) is destroyed, on any thread, the id is untracked on the
  // registry's sequence.
  TaskId IssueTrackedTaskId(Callback<bool()>* is_cancelled);

  // Marks every tracked piece of work cancelled; the entries stay until their work untracks them.
  void CancelEverything();

  void Track(TaskId id, RefPtr<CancellationMark> mark);
  // Removes the entries of `id`; answers how many there were.
  size_t Untrack(TaskId id);

  bool HasTrackedTasks() const { return !entries_.empty(); }

 private:
  void UntrackFromWorkDone(TaskId id) { Untrack(id); }

  std::unordered_map<TaskId, RefPtr<CancellationMark>> entries_;
  TaskId next_id_ = 1;
  WeakLinkIssuerFor<TaskCancelRegistry> weak_links_{this};
};

}  // namespace base

#endif  // BASE_TASKS_TASK_CANCEL_REGISTRY_H_
