/*
 * Runs a timer's operation through a posted task that holds a weak reference to the shared state
 * and the generation it was posted under. Start and Stop both raise the generation, so Run can
 * tell a task that was overtaken.
 */
#include "engine/dom/nodes/document_timer.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"

namespace engine {

void DocumentTimer::Bind(std::function<void()> fired, RunnerQuery runner) {
  state_->fired = std::move(fired);
  runner_ = std::move(runner);
}

void DocumentTimer::Start(base::Duration delay, const base::CodeLocation& location) {
  Stop();
  state_->active = true;
  uint64_t generation = ++state_->generation;
  std::weak_ptr<State> weak = state_;
  base::BoundCallback task = base::BindOnce(&DocumentTimer::Run, std::move(weak), generation);
  base::RefPtr<base::TaskRunner> runner = runner_ ? runner_() : nullptr;
  if (runner == nullptr && base::HasCurrentTaskRunner()) runner = base::GetCurrentTaskRunner();
  if (runner == nullptr) {
    // The delay plays no part here: the operation has run by the time Start returns.
    task.RunOnce();
    return;
  }
  (void)runner->PostTaskAfter(location, std::move(task), delay);
}

void DocumentTimer::Stop() {
  // A later generation makes the posted task a no-op.
  ++state_->generation;
  state_->active = false;
}

void DocumentTimer::Run(const std::weak_ptr<State>& weak, uint64_t generation) {
  std::shared_ptr<State> state = weak.lock();
  if (state == nullptr || !state->active || state->generation != generation) return;
  // Cleared before the operation runs, so an operation that starts the timer again keeps it
  // active.
  state->active = false;
  ++state->fire_count;
  if (state->fired) state->fired();
}

}  // namespace engine
