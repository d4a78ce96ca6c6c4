#include "base/tasks/test/manual_task_runner.h"

#include <utility>

#include "base/tasks/task_time_observer.h"

namespace base {

ManualTaskRunner::~ManualTaskRunner() {
  refuse_ = true;
  DiscardAll();
}

bool ManualTaskRunner::PostTaskAfter(const CodeLocation& location, BoundCallback task,
                                     Duration delay) {
  if (refuse_) return false;
  posted_.push_back(Posted{std::move(task), delay, true});
  return true;
}

bool ManualTaskRunner::PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                                             Duration delay) {
  if (refuse_) return false;
  posted_.push_back(Posted{std::move(task), delay, false});
  return true;
}

void ManualTaskRunner::RunPosted(size_t index) {
  // Taken out first: running may post more, which moves the vector.
  BoundCallback task = std::move(posted_[index].task);
  TaskTimeScope timing;
  task.RunOnce();
}

void ManualTaskRunner::DiscardAll() {
  for (size_t i = 0; i < posted_.size(); ++i) {
    BoundCallback task = std::move(posted_[i].task);
  }
}

}  // namespace base
