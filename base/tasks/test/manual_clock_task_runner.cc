#include "base/tasks/test/manual_clock_task_runner.h"

#include <algorithm>

#include "base/tasks/task_time_observer.h"

namespace base {

ManualClockTaskRunner::~ManualClockTaskRunner() {
  refuse_posts_ = true;
  while (!pending_.empty()) {
    BoundCallback task = std::move(pending_.begin()->second);
    pending_.erase(pending_.begin());
  }
}

bool ManualClockTaskRunner::PostTaskAfter(const CodeLocation&, BoundCallback task, Duration delay) {
  if (refuse_posts_) return false;
  int64_t due = now_.ToMicroseconds() + std::max<int64_t>(delay.ToMicroseconds(), 0);
  pending_.emplace(std::make_pair(due, next_sequence_++), std::move(task));
  return true;
}

bool ManualClockTaskRunner::PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                                                  Duration delay) {
  return PostTaskAfter(location, std::move(task), delay);
}

void ManualClockTaskRunner::AdvanceBy(Duration delta) {
  const int64_t end = now_.ToMicroseconds() + std::max<int64_t>(delta.ToMicroseconds(), 0);
  while (!pending_.empty() && pending_.begin()->first.first <= end) {
    auto first = pending_.begin();
    now_ = Duration::FromMicroseconds(std::max(first->first.first, now_.ToMicroseconds()));
    BoundCallback task = std::move(first->second);
    pending_.erase(first);
    TaskTimeScope timing;
    task.RunOnce();
  }
  now_ = Duration::FromMicroseconds(end);
}

Duration ManualClockTaskRunner::NextDelay() const {
  if (pending_.empty()) return Duration::Max();
  return Duration::FromMicroseconds(pending_.begin()->first.first - now_.ToMicroseconds());
}

}  // namespace base
