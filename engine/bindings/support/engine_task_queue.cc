/*
 * Keeps tasks in a ring buffer where pushes write at the end index, pops read at the begin index,
 * and both wrap by modulo. Push grows a full buffer before writing, so its slot is always free.
 */
#include "engine/bindings/support/engine_task_queue.h"

#include <algorithm>
#include <utility>

namespace engine {

size_t EngineTaskQueue::size() const {
  if (storage_.empty()) return 0;
  // Wrapped example: capacity 16, begin 10, end 9 gives 16 - 10 + 9 = 15 entries.
  return end_ >= begin_ ? end_ - begin_ : storage_.size() - begin_ + end_;
}

bool EngineTaskQueue::IsFull() const {
  // Must come first: the modulo below would divide by zero.
  if (storage_.empty()) return true;
  return (end_ + 1) % storage_.size() == begin_;
}

void EngineTaskQueue::Grow() {
  size_t old_capacity = storage_.size();
  size_t new_capacity = std::max<size_t>(16, old_capacity + old_capacity / 4 + 1);
  std::vector<Entry> grown(new_capacity);
  if (end_ >= begin_) {
    // One segment: it keeps its place.
    for (size_t i = begin_; i < end_; ++i) grown[i] = std::move(storage_[i]);
  } else {
    // Two segments: the head stays at the front, the wrapped part moves to the new end.
    size_t growth = new_capacity - old_capacity;
    for (size_t i = 0; i < end_; ++i) grown[i] = std::move(storage_[i]);
    // Growing from 16 to 21 with begin 10 moves slots 10 to 15 to 15 to 20, and begin becomes 15;
    // `end_` stays valid as it is.
    for (size_t i = begin_; i < old_capacity; ++i) grown[i + growth] = std::move(storage_[i]);
    begin_ += growth;
  }
  storage_ = std::move(grown);
}

bool EngineTaskQueue::Push(uintptr_t first, uintptr_t second, std::unique_ptr<v8::Task> task) {
  if (owner_ == nullptr) return false;
  if (IsFull()) Grow();
  storage_[end_] = Entry{first, second, std::move(task)};
  end_ = (end_ + 1) % storage_.size();
  return true;
}

bool EngineTaskQueue::Pop(Entry* entry) {
  if (size() == 0) return false;
  *entry = std::move(storage_[begin_]);
  begin_ = (begin_ + 1) % storage_.size();
  return true;
}

}  // namespace engine
