#include "engine/html/timers/script_timer.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "base/callback/bound_callback.h"
#include "base/callback/bound_callback_state.h"
#include "base/callback/state_blocks.h"
#include "base/check/check.h"
#include "engine/dom/hooks/user_callback_probe.h"
#include "engine/dom/nodes/execution_context.h"

namespace engine {
namespace {

base::Duration Clamp() { return base::Duration::FromMicroseconds(kTimerClampMicroseconds); }

// An armed wake-up no farther than this before the earliest due time is kept (see the header).
constexpr int64_t kWakeUpSlackMicroseconds = kMinimumTimerMicroseconds;

}  // namespace

void* ScriptTimerRegistry::BucketStorage::AllocateZeroed(uint64_t bytes) {
  void* memory = AllocateTimerArray(bytes);
  memset(memory, 0, bytes);
  return memory;
}

void ScriptTimerRegistry::BucketStorage::Release(void* buckets) { FreeTimerArray(buckets); }

static_assert(sizeof(ScriptTimer) <= base::internal::kMaxStateBlockBytes,
              "a script timer fits a slab block");

// The posted wake-up: the task's callback state, followed by the registry it wakes. `registry`
// is cleared when the wake-up is no longer wanted (cancelled, or the registry went) and when it
// runs; a record without a registry answers the cancel query with true, so the task loop drops
// it unrun, and its release then touches no registry. Records live on the registry's thread.
struct ScriptTimerRegistry::WakeUp {
  // First, so that the record's address is the state's.
  base::BoundCallbackState header;
  ScriptTimerRegistry* registry;

  static WakeUp* From(const base::BoundCallbackState* state) {
    return reinterpret_cast<WakeUp*>(const_cast<base::BoundCallbackState*>(state));
  }
  static void Invoke(base::BoundCallbackState* state) {
    WakeUp* record = From(state);
    ScriptTimerRegistry* registry = record->registry;
    if (registry == nullptr) return;
    record->registry = nullptr;
    registry->wake_up_ = nullptr;
    registry->RunDueTimers();
  }
  static void Destroy(base::BoundCallbackState* state) {
    WakeUp* record = From(state);
    // A wake-up that never ran (refused, or discarded with its loop) leaves the registry unarmed.
    if (record->registry != nullptr) record->registry->wake_up_ = nullptr;
    record->~WakeUp();
    base::internal::FreeState<WakeUp>(record);
  }
  static bool IsCancelled(const base::BoundCallbackState* state) {
    return From(state)->registry == nullptr;
  }
};

// Timers. -----------------------------------------------------------------------------------------

ScriptTimer::ScriptTimer(ScriptTimerRegistry* registry, std::unique_ptr<TimerAction> action,
                         int32_t timeout_ms, bool single_shot, int32_t id)
    : PausableTimer(registry->context(), kTimerTaskType),
      id_(id),
      nesting_level_(registry->nesting_level() + 1),
      registry_(registry),
      action_(std::move(action)) {
  // Only a short top-level timer answers the gesture that set it.
  if (GestureTokenScope::IsProcessingUserGesture() && timeout_ms <= kGestureCarryingTimeoutMs &&
      nesting_level_ == 1) {
    gesture_token_ = GestureTokenScope::CurrentToken();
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

ScriptTimer::~ScriptTimer() { ForgetFiring(); }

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

base::MonotonicTime ScriptTimer::Now() const { return registry_->Now(); }

void ScriptTimer::QueueFiring(base::Duration delay) {
  // The base has just read the time and set the fire time `delay` after it.
  registry_->Queue(this, next_fire_time() - delay);
}

void ScriptTimer::ForgetFiring() {
  if (queue_ticket_ != kNotQueued) registry_->Dequeue(this);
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
  GestureTokenScope gesture(std::move(gesture_token_));
  // The firing is the page's callback, named by the method that set it; an interval comes again.
  const bool repeating = IsActive();
  ScopedUserCallback callback(registry->context(), repeating ? "setInterval" : "setTimeout",
                              repeating);
  if (repeating) {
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
    if (running != nullptr && !ExecuteWatchingRegistry(registry, running.get())) return;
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
  if (action != nullptr && !ExecuteWatchingRegistry(registry, action.get())) return;
  registry->nesting_level_ = 0;
}

bool ScriptTimer::ExecuteWatchingRegistry(ScriptTimerRegistry* registry, TimerAction* action) {
  // The action may close its window, which destroys the registry and, with it, every timer it
  // keeps (a repeating timer cleared or still set among them: this one). Then neither is touched
  // again; a round of firings around this one hears of it through the flag it had set.
  bool destroyed = false;
  bool* outer = std::exchange(registry->destroyed_flag_, &destroyed);
  action->Execute();
  if (destroyed) {
    if (outer != nullptr) *outer = true;
    return false;
  }
  registry->destroyed_flag_ = outer;
  return true;
}

// The registry. -----------------------------------------------------------------------------------

ScriptTimerRegistry::ScriptTimerRegistry(base::RefPtr<base::TaskRunner> runner,
                                         ExecutionContext* context)
    : context_(context), runner_(std::move(runner)) {}

ScriptTimerRegistry::~ScriptTimerRegistry() {
  if (destroyed_flag_ != nullptr) *destroyed_flag_ = true;
  CancelWakeUp();
  // The timers leave the queue as they go, arming nothing.
  in_round_ = true;
  timers_.Clear();
  retired_.clear();
}

base::MonotonicTime ScriptTimerRegistry::Now() const {
  base::MonotonicTime now = clock_ ? clock_() : base::MonotonicTime::Now();
  return now < floor_ ? floor_ : now;
}

void ScriptTimerRegistry::SetTimerTaskRunner(base::RefPtr<base::TaskRunner> runner) {
  runner_ = std::move(runner);
  if (wake_up_ == nullptr) return;
  CancelWakeUp();
  UpdateWakeUp(nullptr);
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

// The due queue. ----------------------------------------------------------------------------------

void ScriptTimerRegistry::Queue(ScriptTimer* timer, base::MonotonicTime now) {
  bool replaced_first = false;
  if (timer->queue_ticket_ != ScriptTimer::kNotQueued) {
    replaced_first = due_.FirstHeld()->ticket == timer->queue_ticket_;
    due_.Remove(timer->queue_ticket_);
  }
  timer->queue_ticket_ = due_.Add(timer->next_fire_time().ToMicroseconds(), timer);
  // The wake-up is armed no later than the first entry held. Optimization: a timer queued behind
  // it (the common case: timers set one after another with the same delay) leaves it as it is.
  if (replaced_first || due_.FirstHeld()->ticket == timer->queue_ticket_) UpdateWakeUp(&now);
}

void ScriptTimerRegistry::Dequeue(ScriptTimer* timer) {
  const uint32_t ticket = std::exchange(timer->queue_ticket_, ScriptTimer::kNotQueued);
  const bool was_first = due_.FirstHeld()->ticket == ticket;
  due_.Remove(ticket);
  if (due_.size() == 0) {
    CancelWakeUp();
  } else if (was_first) {
    UpdateWakeUp(nullptr);
  }
}

void ScriptTimerRegistry::UpdateWakeUp(const base::MonotonicTime* now) {
  if (in_round_) return;
  const DueTimeQueue<ScriptTimer>::Entry* entry = due_.First();
  if (entry == nullptr) {
    CancelWakeUp();
    return;
  }
  const base::MonotonicTime first = base::MonotonicTime::FromMicroseconds(entry->due);
  if (wake_up_ != nullptr) {
    // Optimization: a wake-up armed a little before the earliest serves; it comes early, finds
    // nothing due and arms again. Clearing timers in the order they were set takes the earliest
    // each time, and would otherwise post a task per clearing.
    if (wake_up_time_ <= first &&
        (first - wake_up_time_).ToMicroseconds() < kWakeUpSlackMicroseconds) {
      return;
    }
    CancelWakeUp();
  }
  ArmWakeUp(first, now != nullptr ? *now : Now());
}

void ScriptTimerRegistry::ArmWakeUp(base::MonotonicTime time, base::MonotonicTime now) {
  if (runner_ == nullptr) return;
  auto* record = new (base::internal::AllocateState<WakeUp>()) WakeUp;
  base::BoundCallbackState::InitHeader(
      &record->header, reinterpret_cast<base::BoundCallbackState::InvokeEntry>(&WakeUp::Invoke),
      &WakeUp::Destroy, &WakeUp::IsCancelled);
  record->registry = this;
  wake_up_ = record;
  wake_up_time_ = time;
  const base::Duration delay = time > now ? time - now : base::Duration();
  // A refused posting releases the record before the call returns, which disarms it again.
  (void)runner_->PostTaskAfter(KILN_FROM_HERE, base::AdoptBoundCallbackState(&record->header),
                               delay);
}

void ScriptTimerRegistry::CancelWakeUp() {
  if (wake_up_ == nullptr) return;
  wake_up_->registry = nullptr;
  wake_up_ = nullptr;
}

void ScriptTimerRegistry::RunDueTimers() {
  // The runner says the armed time has come, whatever the clock reads.
  if (floor_ < wake_up_time_) floor_ = wake_up_time_;
  const int64_t now = Now().ToMicroseconds();
  // Timers queued while this round runs (a repeating timer's next firing, a timer set by an
  // action) wait for the next.
  const uint64_t round_end = due_.next_sequence();
  bool destroyed = false;
  destroyed_flag_ = &destroyed;
  in_round_ = true;
  while (const DueTimeQueue<ScriptTimer>::Entry* first = due_.First()) {
    if (first->due > now || first->sequence >= round_end) break;
    ScriptTimer* timer = due_.TakeFirst();
    timer->queue_ticket_ = ScriptTimer::kNotQueued;
    timer->RunDueFiring();
    if (destroyed) return;
  }
  destroyed_flag_ = nullptr;
  in_round_ = false;
  UpdateWakeUp(nullptr);
}

}  // namespace engine
