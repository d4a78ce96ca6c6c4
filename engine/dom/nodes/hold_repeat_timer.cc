#include "engine/dom/nodes/hold_repeat_timer.h"

#include <utility>

#include "base/tasks/task_runner_handle.h"

namespace engine {

void HoldRepeatTimer::Bind(std::function<void()> repeat, DocumentTimer::RunnerQuery runner) {
  repeat_ = std::move(repeat);
  runner_ = runner;
  timer_.Bind([this] { Fired(); }, std::move(runner));
}

void HoldRepeatTimer::Start() {
  Stop();
  // A timer without a runner would run its task at once, and every repeat would start the next
  // one inside it: with no task loop, holding does not repeat.
  const bool has_runner = (runner_ && runner_() != nullptr) || base::HasCurrentTaskRunner();
  if (!repeat_ || !has_runner) return;
  holding_ = true;
  timer_.Start(kInitialDelay, KILN_FROM_HERE);
}

void HoldRepeatTimer::Stop() {
  holding_ = false;
  timer_.Stop();
}

void HoldRepeatTimer::Fired() {
  if (!holding_) return;
  std::weak_ptr<bool> alive = alive_;
  repeat_();
  if (alive.expired()) return;
  // The action may have let go (Stop), or started over (Start): only a timer still held and
  // not started again goes on at the steady rate.
  if (holding_ && !timer_.IsActive()) timer_.Start(kRepeatInterval, KILN_FROM_HERE);
}

}  // namespace engine
