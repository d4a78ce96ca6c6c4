#include "engine/html/timers/pausable_context_timer.h"

#include <atomic>
#include <utility>

#include "base/callback/bound_callback.h"
#include "base/callback/bound_callback_state.h"
#include "base/callback/state_blocks.h"
#include "base/tasks/task_runner_handle.h"

namespace engine {
namespace {

std::atomic<uint32_t> g_live_timers{0};

}  // namespace

// A posted firing: the task's callback state, followed by the timer it fires. `timer` is cleared
// when the firing is no longer wanted (the timer forgot it) and when it runs; a record without a
// timer answers the cancel query with true, so the task loop drops it unrun, and its release then
// touches no timer. Records live on the timer's thread: they are run, dropped and released by the
// timer's task loop.
struct PausableTimer::FiringRecord {
  // First, so that the record's address is the state's.
  base::BoundCallbackState header;
  PausableTimer* timer;

  static FiringRecord* From(const base::BoundCallbackState* state) {
    return reinterpret_cast<FiringRecord*>(const_cast<base::BoundCallbackState*>(state));
  }
  static void Invoke(base::BoundCallbackState* state) {
    FiringRecord* record = From(state);
    PausableTimer* timer = record->timer;
    if (timer == nullptr) return;
    record->timer = nullptr;
    timer->posted_ = nullptr;
    timer->RunDueFiring();
  }
  static void Destroy(base::BoundCallbackState* state) {
    FiringRecord* record = From(state);
    // A posting that never ran (refused, or discarded with its loop) leaves its timer unposted.
    if (record->timer != nullptr) record->timer->posted_ = nullptr;
    record->~FiringRecord();
    base::internal::FreeState<FiringRecord>(record);
  }
  static bool IsCancelled(const base::BoundCallbackState* state) {
    return From(state)->timer == nullptr;
  }
};

PausableTimer::PausableTimer(ExecutionContext* context, int32_t task_type) : task_type_(task_type) {
  SetContext(context);
  g_live_timers.fetch_add(1, std::memory_order_relaxed);
}

PausableTimer::~PausableTimer() {
  ForgetPosting();
  g_live_timers.fetch_sub(1, std::memory_order_relaxed);
}

uint32_t PausableTimer::LiveCount() { return g_live_timers.load(std::memory_order_relaxed); }

void PausableTimer::Start(base::Duration delay, base::Duration repeat) {
  kept_delay_seconds_ = -1.0;
  repeat_ = repeat;
  active_ = true;
  Post(delay);
}

void PausableTimer::Stop() {
  kept_delay_seconds_ = -1.0;
  active_ = false;
  ForgetFiring();
}

void PausableTimer::Suspend() {
  if (!active_ || (notifier() != nullptr && notifier()->destroyed())) return;
  base::Duration rest = next_fire_ - Now();
  kept_delay_seconds_ = rest < base::Duration() ? 0 : rest.ToSecondsDouble();
  kept_repeat_seconds_ = repeat_.ToSecondsDouble();
  active_ = false;
  ForgetFiring();
}

void PausableTimer::Resume() {
  if (kept_delay_seconds_ < 0) return;
  base::Duration delay = base::Duration::FromSecondsDouble(kept_delay_seconds_);
  base::Duration repeat = base::Duration::FromSecondsDouble(kept_repeat_seconds_);
  Start(delay, repeat);
}

void PausableTimer::LengthenRepeat(base::Duration extra) {
  if (!active_ || repeat_.IsZero()) return;
  repeat_ = repeat_ + extra;
  base::MonotonicTime now = Now();
  base::MonotonicTime due = next_fire_ + extra;
  Post(due < now ? base::Duration() : due - now);
}

void PausableTimer::OnContextDestroyed() {
  Stop();
  ContextDestroyed();
}

void PausableTimer::ForgetPosting() {
  if (posted_ == nullptr) return;
  posted_->timer = nullptr;
  posted_ = nullptr;
}

void PausableTimer::Post(base::Duration delay) {
  next_fire_ = Now() + delay;
  QueueFiring(delay);
}

void PausableTimer::QueueFiring(base::Duration delay) {
  // Only the newest posting fires.
  ForgetPosting();
  base::TaskRunner* runner = FiringRunner();
  if (runner == nullptr) return;
  auto* record = new (base::internal::AllocateState<FiringRecord>()) FiringRecord;
  base::BoundCallbackState::InitHeader(
      &record->header,
      reinterpret_cast<base::BoundCallbackState::InvokeEntry>(&FiringRecord::Invoke),
      &FiringRecord::Destroy, &FiringRecord::IsCancelled);
  record->timer = this;
  posted_ = record;
  // A refused posting releases the record before the call returns, which forgets it again.
  (void)runner->PostTaskAfter(KILN_FROM_HERE, base::AdoptBoundCallbackState(&record->header),
                              delay);
}

void PausableTimer::RunDueFiring() {
  if (repeat_.IsZero()) {
    active_ = false;
  } else {
    // The next firing is posted first, so a firing that stops the timer cancels it.
    Post(repeat_);
  }
  Fire();
}

// Timers with callbacks. --------------------------------------------------------------------------

PausableContextTimer::PausableContextTimer(ExecutionContext* context, int32_t task_type,
                                           std::function<void()> fired)
    : PausableTimer(context, task_type), fired_(std::move(fired)) {
  LifecycleNotifier* notifier = LifecycleNotifierOf(context);
  if (notifier != nullptr) {
    runner_ = notifier->TaskRunner();
  } else if (base::HasCurrentTaskRunner()) {
    runner_ = base::GetCurrentTaskRunner();
  }
}

PausableContextTimer::~PausableContextTimer() = default;

base::TaskRunner* PausableContextTimer::FiringRunner() {
  if (!runner_source_) return runner_.get();
  // Held until the next posting asks again, so the runner outlives the posting under way.
  sourced_runner_ = runner_source_();
  return sourced_runner_.get();
}

void PausableContextTimer::ContextDestroyed() {
  if (!context_destroyed_) return;
  // The callback may destroy the timer.
  std::function<void()> callback = context_destroyed_;
  callback();
}

void PausableContextTimer::Fire() {
  if (!fired_) return;
  // The callback may destroy the timer: it runs from a copy.
  std::function<void()> fired = fired_;
  fired();
}

}  // namespace engine
