/*
 * Holds start-up tasks in two vectors, normal and non-nestable, for as long as the posting thread
 * has no task loop. Each post looks for a current loop first and goes straight to its runner if
 * there is one; otherwise the task is kept. The base::TaskRunner overrides lead into the same two
 * posting methods. Kept tasks move on only through Flush, so a direct post made before the flush
 * reaches the loop ahead of them.
 */
#include "app/host/startup_task_queue.h"

#include <utility>

#include "base/check/check.h"
#include "base/tasks/task_loop.h"

namespace app {

namespace {

// Grows a queue by half its capacity, at least to the size needed.
void Keep(std::vector<PendingStartupTask>* queue, PendingStartupTask entry) {
  if (queue->size() == queue->capacity()) {
    // From an empty queue the capacities asked for are 1, 2, 3, 4, 6, 9: half of 0 or 1 rounds
    // down to 0, so there the size needed decides.
    size_t grown = queue->capacity() + queue->capacity() / 2;
    queue->reserve(grown > queue->size() + 1 ? grown : queue->size() + 1);
  }
  queue->push_back(std::move(entry));
}

}  // namespace

StartupTaskQueue::StartupTaskQueue() = default;

StartupTaskQueue::~StartupTaskQueue() = default;

bool StartupTaskQueue::PostDelayedTask(const base::CodeLocation& location, base::BoundCallback task,
                                       base::Duration delay) {
  if (base::TaskLoop* loop = base::GetCurrentTaskLoop()) {
    return loop->task_runner()->PostTaskAfter(location, std::move(task), delay);
  }
  Keep(&normal_, {delay, std::move(task), location});
  return true;
}

bool StartupTaskQueue::PostNonNestableDelayedTask(const base::CodeLocation& location,
                                                  base::BoundCallback task, base::Duration delay) {
  if (base::TaskLoop* loop = base::GetCurrentTaskLoop()) {
    return loop->task_runner()->PostOuterRunTaskAfter(location, std::move(task), delay);
  }
  Keep(&non_nestable_, {delay, std::move(task), location});
  return true;
}

bool StartupTaskQueue::RunsTasksInCurrentSequence() const {
  if (base::TaskLoop* loop = base::GetCurrentTaskLoop()) {
    return loop->task_runner()->IsCurrentSequence();
  }
  return true;
}

void StartupTaskQueue::Flush() {
  base::TaskLoop* loop = base::GetCurrentTaskLoop();
  KILN_CHECK(loop != nullptr, "StartupTaskQueue::Flush needs the main thread's loop");
  // With a loop on this thread, a post made here during the flush goes to the loop and cannot grow
  // the vectors being walked.
  base::RefPtr<base::TaskRunner> runner = loop->task_runner();
  for (PendingStartupTask& entry : normal_) {
    // Moves the task out but leaves the entry, so kept_count() does not drop and a queue is meant
    // to be flushed once.
    runner->PostTaskAfter(entry.location, std::move(entry.task), entry.delay);
  }
  for (PendingStartupTask& entry : non_nestable_) {
    runner->PostOuterRunTaskAfter(entry.location, std::move(entry.task), entry.delay);
  }
}

bool StartupTaskQueue::PostTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                                     base::Duration delay) {
  return PostDelayedTask(location, std::move(task), delay);
}

bool StartupTaskQueue::IsCurrentSequence() const { return RunsTasksInCurrentSequence(); }

bool StartupTaskQueue::PostOuterRunTaskAfter(const base::CodeLocation& location,
                                             base::BoundCallback task, base::Duration delay) {
  return PostNonNestableDelayedTask(location, std::move(task), delay);
}

}  // namespace app
