/*
 * Keeps tasks in posting order within a sequence and orders sequences by urgency in a binary heap.
 * PushTask reports when a sequence went from empty to non-empty, and the caller then puts it on a
 * SequencePriorityQueue with its sort key. A worker takes a sequence off the heap, calls TakeTask,
 * runs the task and calls Pop, which tells whether anything is left to requeue. The heap keeps its
 * own copy of the key, so later pushes to a sequence do not move its entry.
 */
#include "base/tasks/task_sequence.h"

#include <atomic>
#include <utility>

#include "base/check/check.h"
#include "base/sync/held_lock.h"

namespace base {

namespace {

std::atomic<int32_t> g_sequence_token_counter{1};

// Clamps a priority to an index of counts_by_priority_: -1 gives 0 and 7 gives 2.
int32_t PriorityIndex(int32_t priority) { return priority < 0 ? 0 : priority > 2 ? 2 : priority; }

}  // namespace

TaskSequence::TaskSequence() : token_(g_sequence_token_counter.fetch_add(1)) {}

TaskSequence::~TaskSequence() = default;

bool TaskSequence::PushTask(std::unique_ptr<PoolTask> task) {
  KILN_CHECK(!task->pending.task.is_empty(), "queueing a pool task without a callback");
  task->sequenced_time = MonotonicTime::Now();
  HeldLock held(&lock_);
  ++counts_by_priority_[PriorityIndex(task->traits.priority)];
  queue_.push_back(std::move(task));
  // A slot whose task was taken but not yet popped still counts here, so a push while the front
  // task runs returns false and the running worker requeues the sequence instead.
  return queue_.size() - front_ == 1;
}

std::unique_ptr<PoolTask> TaskSequence::TakeTask() {
  HeldLock held(&lock_);
  KILN_CHECK(front_ < queue_.size() && queue_[front_] != nullptr,
             "taking a task of an empty sequence");
  // The slot stays behind as null, which tells Pop that this count has already dropped.
  --counts_by_priority_[PriorityIndex(queue_[front_]->traits.priority)];
  return std::move(queue_[front_]);
}

bool TaskSequence::Pop() {
  std::unique_ptr<PoolTask> left;
  {
    HeldLock held(&lock_);
    if (front_ == queue_.size()) return true;
    left = std::move(queue_[front_]);
    if (left != nullptr) --counts_by_priority_[PriorityIndex(left->traits.priority)];
    if (++front_ < queue_.size()) return false;
    queue_.clear();  // empty again: the start position resets
    front_ = 0;
  }
  return true;  // `left`, if any, is deleted outside the lock
}

SequenceSortKey TaskSequence::SortKeyLocked() const {
  SequenceSortKey key;
  // A task further back may be more urgent than the front one, so the sequence takes the highest
  // priority still counted.
  for (int32_t priority = 2; priority >= 0; --priority) {
    if (counts_by_priority_[priority] != 0) {
      key.priority = priority;
      break;
    }
  }
  if (front_ < queue_.size() && queue_[front_] != nullptr) {
    key.sequenced_time = queue_[front_]->sequenced_time;
  }
  return key;
}

SequenceSortKey TaskSequence::GetSortKey() {
  HeldLock held(&lock_);
  return SortKeyLocked();
}

bool TaskSequence::GetSortKeyAndTraits(SequenceSortKey* key, TaskTraits* traits) {
  HeldLock held(&lock_);
  if (front_ == queue_.size() || queue_[front_] == nullptr) return false;
  *key = SortKeyLocked();
  *traits = queue_[front_]->traits;
  traits->priority = key->priority;
  return true;
}

void SequencePriorityQueue::Push(RefPtr<TaskSequence> sequence, const SequenceSortKey& key) {
  if (heap_.size() == heap_.capacity()) heap_.reserve(heap_.capacity() + heap_.capacity() / 2 + 1);
  heap_.push_back({std::move(sequence), key});
  // Up while the parent is less urgent; a parent of equal urgency stays above.
  size_t index = heap_.size() - 1;
  while (index > 0) {
    const size_t parent = (index - 1) / 2;
    if (!heap_[index].key.IsMoreUrgentThan(heap_[parent].key)) break;
    std::swap(heap_[index], heap_[parent]);
    index = parent;
  }
}

RefPtr<TaskSequence> SequencePriorityQueue::Pop() {
  if (heap_.empty()) return nullptr;
  // The last entry takes the root's place and sinks; the old root waits at the end, outside
  // `size`, until it is moved out.
  std::swap(heap_.front(), heap_.back());
  const size_t size = heap_.size() - 1;
  size_t index = 0;
  for (;;) {
    const size_t left = 2 * index + 1;
    const size_t right = left + 1;
    if (left >= size) break;
    // The more urgent child; the right one when both are equally urgent.
    size_t child =
        right < size && !heap_[left].key.IsMoreUrgentThan(heap_[right].key) ? right : left;
    if (!heap_[child].key.IsMoreUrgentThan(heap_[index].key)) break;
    std::swap(heap_[index], heap_[child]);
    index = child;
  }
  RefPtr<TaskSequence> sequence = std::move(heap_.back().sequence);
  heap_.pop_back();
  return sequence;
}

}  // namespace base
