#include "engine/html/script_timer.h"

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"

namespace engine {
namespace {

base::Duration Clamp() { return base::Duration::FromMicroseconds(kTimerClampMicroseconds); }

}  // namespace

// Timers. -----------------------------------------------------------------------------------------

ScriptTimer::ScriptTimer(ScriptTimerRegistry* registry, std::unique_ptr<TimerAction> action,
                         int32_t timeout_ms, bool single_shot, int32_t id)
    : registry_(registry),
      id_(id),
      nesting_level_(registry->nesting_level() + 1),
      action_(std::move(action)) {
  // At least the minimum interval; deeply nested short timers wait the clamp.
  int64_t micros = std::max<int64_t>(int64_t{timeout_ms} * 1000, kMinimumTimerMicroseconds);
  interval_ = base::Duration::FromMicroseconds(micros);
  if (interval_ < Clamp() && nesting_level_ >= kTimerClampNestingLevel) interval_ = Clamp();
  repeat_interval_ = single_shot ? base::Duration() : interval_;
  Start(interval_);
  // A paused context pauses its new timers at once.
  if (registry->paused()) Pause();
}

void ScriptTimer::Start(base::Duration delay) {
  active_ = true;
  next_fire_ = registry_->Now() + delay;
  registry_->Post(this, delay);
}

void ScriptTimer::Pause() {
  if (!active_ || paused_) return;
  paused_ = true;
  base::Duration rest = next_fire_ - registry_->Now();
  saved_delay_ = rest < base::Duration() ? base::Duration() : rest;
  // The posted firing finds a stale serial.
  serial_ = 0;
}

void ScriptTimer::Resume() {
  if (!paused_) return;
  paused_ = false;
  Start(saved_delay_);
}

void ScriptTimer::Stop() {
  action_.reset();
  active_ = false;
  paused_ = false;
  serial_ = 0;
}

void ScriptTimer::Fire() {
  ScriptTimerRegistry* registry = registry_;
  if (!repeat_interval_.IsZero()) {
    // A fast repeating timer nests one level deeper per firing, up to the clamp.
    if (repeat_interval_ < Clamp()) {
      ++nesting_level_;
      if (nesting_level_ >= kTimerClampNestingLevel) repeat_interval_ = Clamp();
    }
    registry->nesting_level_ = nesting_level_;
    // The next firing is posted first, so an action that clears the timer cancels it. The
    // action is held here while it runs: clearing the timer inside it disposes it afterwards.
    Start(repeat_interval_);
    std::unique_ptr<TimerAction> running = std::move(action_);
    running->Execute();
    if (active_) action_ = std::move(running);
    registry->nesting_level_ = 0;
    return;
  }
  // One-shot: the handle is free before the action runs, which may reuse or clear it.
  registry->nesting_level_ = nesting_level_;
  std::unique_ptr<TimerAction> action = std::move(action_);
  std::unique_ptr<ScriptTimer> self = std::move(registry->timers_[id_]);
  registry->timers_.erase(id_);
  active_ = false;
  action->Execute();
  registry->nesting_level_ = 0;
}

// The registry. -----------------------------------------------------------------------------------

ScriptTimerRegistry::ScriptTimerRegistry(base::RefPtr<base::TaskRunner> runner)
    : runner_(std::move(runner)), alive_(std::make_shared<ScriptTimerRegistry*>(this)) {}

ScriptTimerRegistry::~ScriptTimerRegistry() {
  alive_.reset();
  timers_.clear();
}

int32_t ScriptTimerRegistry::NextHandle() {
  do {
    // Two's-complement wrap: after 2^31 - 1 comes 1.
    last_handle_ = static_cast<int32_t>(static_cast<uint32_t>(last_handle_) + 1);
    if (last_handle_ <= 0) last_handle_ = 1;
  } while (timers_.count(last_handle_) != 0);
  return last_handle_;
}

int32_t ScriptTimerRegistry::InstallTimeout(std::unique_ptr<TimerAction> action, int32_t timeout_ms,
                                            bool single_shot) {
  int32_t handle = NextHandle();
  // Entered before it starts, so its first post finds it.
  auto& slot = timers_[handle];
  slot = std::unique_ptr<ScriptTimer>(
      new ScriptTimer(this, std::move(action), timeout_ms, single_shot, handle));
  return handle;
}

bool ScriptTimerRegistry::RemoveTimeoutById(int32_t id) {
  if (id <= 0) return false;
  auto found = timers_.find(id);
  if (found == timers_.end()) return false;
  std::unique_ptr<ScriptTimer> timer = std::move(found->second);
  timers_.erase(found);
  timer->Stop();
  // Note: a timer cleared by its own action is still firing; it lives until the firing ends.
  if (firing_ == timer.get()) cleared_while_firing_ = std::move(timer);
  return true;
}

ScriptTimer* ScriptTimerRegistry::Find(int32_t id) const {
  auto found = timers_.find(id);
  return found != timers_.end() ? found->second.get() : nullptr;
}

void ScriptTimerRegistry::PauseAll() {
  paused_ = true;
  for (auto& [id, timer] : timers_) timer->Pause();
}

void ScriptTimerRegistry::ResumeAll() {
  paused_ = false;
  for (auto& [id, timer] : timers_) timer->Resume();
}

void ScriptTimerRegistry::StopAll() {
  for (auto& [id, timer] : timers_) timer->Stop();
  timers_.clear();
}

void ScriptTimerRegistry::Post(ScriptTimer* timer, base::Duration delay) {
  timer->serial_ = next_serial_++;
  if (runner_ == nullptr) return;
  std::weak_ptr<ScriptTimerRegistry*> weak = alive_;
  (void)runner_->PostTaskAfter(
      KILN_FROM_HERE,
      base::BindOnce(&ScriptTimerRegistry::RunFiring, std::move(weak), timer->id_, timer->serial_),
      delay);
}

void ScriptTimerRegistry::RunFiring(std::weak_ptr<ScriptTimerRegistry*> weak, int32_t id,
                                    uint64_t serial) {
  std::shared_ptr<ScriptTimerRegistry*> alive = weak.lock();
  if (!alive) return;
  ScriptTimerRegistry* registry = *alive;
  ScriptTimer* timer = registry->Find(id);
  if (timer == nullptr || timer->serial_ != serial || !timer->active_) return;
  registry->firing_ = timer;
  timer->Fire();
  registry->firing_ = nullptr;
  registry->cleared_while_firing_.reset();
}

}  // namespace engine
