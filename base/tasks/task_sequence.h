// TaskSequence: an ordered queue of pool tasks that run one at a time, in posting order, on any
// worker; SequenceSortKey, its urgency; and SequencePriorityQueue, a worker group's queue of the
// non-empty sequences that no worker runs right now, most urgent first.
//
//   base::RefPtr<base::TaskSequence> sequence = base::MakeRefCounted<base::TaskSequence>();
//   if (sequence->PushTask(std::move(task))) queue.Push(sequence, sequence->GetSortKey());
//   ...a worker: sequence = queue.Pop(); run sequence->TakeTask(); if (!sequence->Pop()) requeue
//
// A non-empty sequence is referenced either by exactly one group's queue or by exactly one worker
// running its front task. A sequence's lock is held only for short queue operations; the priority
// queue is guarded by its group's lock (the caller's). The last release of a sequence deletes the
// tasks still in it.

#ifndef BASE_TASKS_TASK_SEQUENCE_H_
#define BASE_TASKS_TASK_SEQUENCE_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/pool_task.h"
#include "base/time/time_values.h"

namespace base {

struct SequenceSortKey {
  int32_t priority = 0;
  MonotonicTime sequenced_time;

  // More urgent: a higher priority, or the same priority and an earlier time.
  bool IsMoreUrgentThan(const SequenceSortKey& other) const {
    if (priority != other.priority) return priority > other.priority;
    return sequenced_time < other.sequenced_time;
  }
};

class TaskSequence : public RefCountedObject {
 public:
  TaskSequence();

  // Queues the task (stamping its sequenced time); true when the sequence was empty and must now
  // be queued by the caller. A task without a callback is a fatal trap.
  bool PushTask(std::unique_ptr<PoolTask> task);
  // Takes the front task out; its slot stays until Pop. The sequence must not be empty.
  std::unique_ptr<PoolTask> TakeTask();
  // Removes the front slot; true when the sequence is empty afterwards.
  bool Pop();
  SequenceSortKey GetSortKey();
  // The sort key and the traits of the front task (its priority replaced by the key's); false
  // when the sequence is empty.
  bool GetSortKeyAndTraits(SequenceSortKey* key, TaskTraits* traits);

  int32_t token() const { return token_; }

 private:
  ~TaskSequence() override;
  SequenceSortKey SortKeyLocked() const;

  const int32_t token_;
  LockWord lock_;
  // The queue: front at `front_`; slots before it are gone. Optimization: one vector instead of a
  // deque (whose first push allocates a large block), reset whenever the sequence empties, since
  // most sequences only ever hold one task.
  std::vector<std::unique_ptr<PoolTask>> queue_;
  size_t front_ = 0;
  int64_t counts_by_priority_[3] = {0, 0, 0};
};

class SequencePriorityQueue {
 public:
  SequencePriorityQueue() = default;
  SequencePriorityQueue(const SequencePriorityQueue&) = delete;
  SequencePriorityQueue& operator=(const SequencePriorityQueue&) = delete;

  void Push(RefPtr<TaskSequence> sequence, const SequenceSortKey& key);
  // The most urgent sequence, taken out; null when empty.
  RefPtr<TaskSequence> Pop();
  bool empty() const { return heap_.empty(); }
  size_t size() const { return heap_.size(); }

 private:
  struct Entry {
    RefPtr<TaskSequence> sequence;
    SequenceSortKey key;
  };

  std::vector<Entry> heap_;
};

}  // namespace base

#endif  // BASE_TASKS_TASK_SEQUENCE_H_
