#include "engine/html/script_timer.h"

#include <algorithm>
#include <utility>

#include "engine/dom/nodes/execution_context.h"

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
      action_(std::move(action)),
      timer_(registry->context(), kTimerTaskType, [this] { Fire(); }) {
  // Only a short top-level timer answers the gesture that set it.
  if (UserGestureScope::IsProcessingUserGesture() && timeout_ms <= kGestureCarryingTimeoutMs &&
      nesting_level_ == 1) {
    gesture_token_ = UserGestureScope::CurrentToken();
  }
  // At least the minimum interval; deeply nested short timers wait the clamp.
  int64_t micros = std::max<int64_t>(int64_t{timeout_ms} * 1000, kMinimumTimerMicroseconds);
  interval_ = base::Duration::FromMicroseconds(micros);
  if (interval_ < Clamp() && nesting_level_ >= kTimerClampNestingLevel) interval_ = Clamp();
  if (registry->clock_) timer_.SetClock(registry->clock_);
  timer_.SetTaskRunnerSource([this] { return TimerTaskRunner(); });
  timer_.SetContextDestroyedCallback([this] { Stop(); });
  timer_.Start(interval_, single_shot ? base::Duration() : interval_);
  // A paused context (or registry) pauses its new timers at once.
  LifecycleNotifier* notifier = timer_.notifier();
  if (registry->paused() || (notifier != nullptr && notifier->paused())) timer_.Suspend();
}

ScriptTimer::~ScriptTimer() = default;

base::RefPtr<base::TaskRunner> ScriptTimer::TimerTaskRunner() const {
  return base::RefPtr<base::TaskRunner>(registry_->task_runner());
}

bool ScriptTimer::RemoveById(ExecutionContext* context, int32_t id) {
  ScriptTimerRegistry* timers = context != nullptr ? context->Timers() : nullptr;
  return timers != nullptr && timers->RemoveTimeoutById(id);
}

void ScriptTimer::Stop() {
  gesture_token_.Reset();
  action_.reset();
  timer_.Stop();
}

void ScriptTimer::Fire() {
  ScriptTimerRegistry* registry = registry_;
  registry->nesting_level_ = nesting_level_;
  // The gesture goes with the first firing only.
  UserGestureScope gesture(std::move(gesture_token_));
  if (timer_.IsActive()) {
    // Repeating; its next firing is already posted. A fast one nests one level deeper per firing
    // and from the clamp level on comes a clamp apart.
    base::Duration repeat = timer_.repeat_interval();
    if (repeat < Clamp()) {
      ++nesting_level_;
      if (nesting_level_ >= kTimerClampNestingLevel) timer_.LengthenRepeat(Clamp() - repeat);
    }
    // The action is held here while it runs: clearing the timer inside it disposes it afterwards,
    // and keeps the timer until then.
    std::unique_ptr<TimerAction> running = std::move(action_);
    running_ = true;
    if (running != nullptr) running->Execute();
    running_ = false;
    registry->nesting_level_ = 0;
    if (timer_.IsActive() || timer_.IsSuspended()) {
      action_ = std::move(running);
      return;
    }
    running.reset();
    std::unique_ptr<ScriptTimer> retired;
    for (auto it = registry->retired_.begin(); it != registry->retired_.end(); ++it) {
      if (it->get() == this) {
        retired = std::move(*it);
        registry->retired_.erase(it);
        break;
      }
    }
    // `retired` (this timer, when it was cleared) goes at the end of the scope.
    return;
  }
  // One-shot: the handle is free before the action runs, which may reuse or clear it.
  std::unique_ptr<TimerAction> action = std::move(action_);
  std::unique_ptr<ScriptTimer> self;
  auto found = registry->timers_.find(id_);
  if (found != registry->timers_.end() && found->second.get() == this) {
    self = std::move(found->second);
    registry->timers_.erase(found);
  }
  Stop();
  if (action != nullptr) action->Execute();
  registry->nesting_level_ = 0;
}

// The registry. -----------------------------------------------------------------------------------

ScriptTimerRegistry::ScriptTimerRegistry(base::RefPtr<base::TaskRunner> runner,
                                         ExecutionContext* context)
    : context_(context), runner_(std::move(runner)) {}

ScriptTimerRegistry::~ScriptTimerRegistry() {
  timers_.clear();
  retired_.clear();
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
  timers_[handle] =
      std::make_unique<ScriptTimer>(this, std::move(action), timeout_ms, single_shot, handle);
  return handle;
}

bool ScriptTimerRegistry::RemoveTimeoutById(int32_t id) {
  if (id <= 0) return false;
  auto found = timers_.find(id);
  if (found == timers_.end()) return false;
  std::unique_ptr<ScriptTimer> timer = std::move(found->second);
  timers_.erase(found);
  Release(std::move(timer));
  return true;
}

void ScriptTimerRegistry::Release(std::unique_ptr<ScriptTimer> timer) {
  timer->Stop();
  if (timer->running_) retired_.push_back(std::move(timer));
}

ScriptTimer* ScriptTimerRegistry::Find(int32_t id) const {
  auto found = timers_.find(id);
  return found != timers_.end() ? found->second.get() : nullptr;
}

void ScriptTimerRegistry::PauseAll() {
  paused_ = true;
  for (auto& [id, timer] : timers_) timer->timer_.Suspend();
}

void ScriptTimerRegistry::ResumeAll() {
  paused_ = false;
  LifecycleNotifier* notifier = LifecycleNotifierOf(context_);
  // A context that is itself paused keeps its timers paused.
  if (notifier != nullptr && notifier->paused()) return;
  for (auto& [id, timer] : timers_) timer->timer_.Resume();
}

void ScriptTimerRegistry::StopAll() {
  // A timer whose action is running (the action closed the frame) lives until its firing ends.
  std::unordered_map<int32_t, std::unique_ptr<ScriptTimer>> timers = std::move(timers_);
  timers_.clear();
  for (auto& [id, timer] : timers) Release(std::move(timer));
}

}  // namespace engine
