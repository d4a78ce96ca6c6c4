#include "engine/html/script_timer.h"

#include <algorithm>
#include <utility>

#include "base/callback/state_blocks.h"
#include "base/check/check.h"
#include "engine/dom/nodes/execution_context.h"

namespace engine {
namespace {

base::Duration Clamp() { return base::Duration::FromMicroseconds(kTimerClampMicroseconds); }

}  // namespace

// Timers. -----------------------------------------------------------------------------------------

ScriptTimer::ScriptTimer(ScriptTimerRegistry* registry, std::unique_ptr<TimerAction> action,
                         int32_t timeout_ms, bool single_shot, int32_t id)
    : PausableTimer(registry->context(), kTimerTaskType),
      registry_clock_(static_cast<bool>(registry->clock_)),
      id_(id),
      nesting_level_(registry->nesting_level() + 1),
      registry_(registry),
      action_(std::move(action)) {
  // Only a short top-level timer answers the gesture that set it.
  if (UserGestureScope::IsProcessingUserGesture() && timeout_ms <= kGestureCarryingTimeoutMs &&
      nesting_level_ == 1) {
    gesture_token_ = UserGestureScope::CurrentToken();
  }
  // At least the minimum interval; deeply nested short timers wait the clamp.
  int64_t micros = std::max<int64_t>(int64_t{timeout_ms} * 1000, kMinimumTimerMicroseconds);
  interval_ = base::Duration::FromMicroseconds(micros);
  if (interval_ < Clamp() && nesting_level_ >= kTimerClampNestingLevel) interval_ = Clamp();
  Start(interval_, single_shot ? base::Duration() : interval_);
  // A paused context (or registry) pauses its new timers at once.
  LifecycleNotifier* notifier = this->notifier();
  if (registry->paused() || (notifier != nullptr && notifier->paused())) Suspend();
}

ScriptTimer::~ScriptTimer() = default;

void* ScriptTimer::operator new(size_t size) {
  KILN_CHECK(size == sizeof(ScriptTimer), "a script timer's block holds a script timer only");
  return base::internal::AllocateState<ScriptTimer>();
}

void ScriptTimer::operator delete(void* memory) {
  if (memory != nullptr) base::internal::FreeState<ScriptTimer>(memory);
}

base::RefPtr<base::TaskRunner> ScriptTimer::TimerTaskRunner() const {
  return base::RefPtr<base::TaskRunner>(registry_->task_runner());
}

// Optimization: the registry holds its runner through the posting, which takes no reference of its
// own.
base::TaskRunner* ScriptTimer::FiringRunner() { return registry_->task_runner(); }

base::MonotonicTime ScriptTimer::Now() const {
  return registry_clock_ && registry_->clock_ ? registry_->clock_() : base::MonotonicTime::Now();
}

bool ScriptTimer::RemoveById(ExecutionContext* context, int32_t id) {
  ScriptTimerRegistry* timers = context != nullptr ? context->Timers() : nullptr;
  return timers != nullptr && timers->RemoveTimeoutById(id);
}

void ScriptTimer::Stop() {
  gesture_token_.Reset();
  action_.reset();
  PausableTimer::Stop();
}

void ScriptTimer::Fire() {
  ScriptTimerRegistry* registry = registry_;
  registry->nesting_level_ = nesting_level_;
  // The gesture goes with the first firing only.
  UserGestureScope gesture(std::move(gesture_token_));
  if (IsActive()) {
    // Repeating; its next firing is already posted. A fast one nests one level deeper per firing
    // and from the clamp level on comes a clamp apart.
    base::Duration repeat = PausableTimer::repeat_interval();
    if (repeat < Clamp()) {
      ++nesting_level_;
      if (nesting_level_ >= kTimerClampNestingLevel) LengthenRepeat(Clamp() - repeat);
    }
    // The action is held here while it runs: clearing the timer inside it disposes it afterwards,
    // and keeps the timer until then.
    std::unique_ptr<TimerAction> running = std::move(action_);
    running_ = true;
    if (running != nullptr) running->Execute();
    running_ = false;
    registry->nesting_level_ = 0;
    if (IsActive() || IsSuspended()) {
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
  ScriptTimerRegistry::TimerTable::Bucket* found = registry->timers_.Find(id_);
  if (found != nullptr && found->value.get() == this) {
    self = std::move(found->value);
    registry->timers_.Remove(found);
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
  timers_.Clear();
  retired_.clear();
}

int32_t ScriptTimerRegistry::NextHandle() {
  do {
    // Two's-complement wrap: after 2^31 - 1 comes 1.
    last_handle_ = static_cast<int32_t>(static_cast<uint32_t>(last_handle_) + 1);
    if (last_handle_ <= 0) last_handle_ = 1;
  } while (timers_.Contains(last_handle_));
  return last_handle_;
}

int32_t ScriptTimerRegistry::InstallTimeout(std::unique_ptr<TimerAction> action, int32_t timeout_ms,
                                            bool single_shot) {
  int32_t handle = NextHandle();
  // Note: the timer is made before it is entered; its constructor may not reach the table.
  auto timer =
      std::make_unique<ScriptTimer>(this, std::move(action), timeout_ms, single_shot, handle);
  timers_.Add(handle, std::move(timer));
  return handle;
}

bool ScriptTimerRegistry::RemoveTimeoutById(int32_t id) {
  if (id <= 0) return false;
  TimerTable::Bucket* found = timers_.Find(id);
  if (found == nullptr) return false;
  std::unique_ptr<ScriptTimer> timer = std::move(found->value);
  timers_.Remove(found);
  Release(std::move(timer));
  return true;
}

void ScriptTimerRegistry::Release(std::unique_ptr<ScriptTimer> timer) {
  timer->Stop();
  if (timer->running_) retired_.push_back(std::move(timer));
}

ScriptTimer* ScriptTimerRegistry::Find(int32_t id) const {
  if (id <= 0) return nullptr;
  const TimerTable::Bucket* found = timers_.Find(id);
  return found != nullptr ? found->value.get() : nullptr;
}

void ScriptTimerRegistry::PauseAll() {
  paused_ = true;
  timers_.ForEach([](TimerTable::Bucket& entry) { entry.value->Suspend(); });
}

void ScriptTimerRegistry::ResumeAll() {
  paused_ = false;
  LifecycleNotifier* notifier = LifecycleNotifierOf(context_);
  // A context that is itself paused keeps its timers paused.
  if (notifier != nullptr && notifier->paused()) return;
  timers_.ForEach([](TimerTable::Bucket& entry) { entry.value->Resume(); });
}

void ScriptTimerRegistry::StopAll() {
  // A timer whose action is running (the action closed the frame) lives until its firing ends.
  TimerTable timers = std::move(timers_);
  timers.ForEach([this](TimerTable::Bucket& entry) { Release(std::move(entry.value)); });
}

}  // namespace engine
