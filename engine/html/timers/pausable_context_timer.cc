#include "engine/html/timers/pausable_context_timer.h"

#include <atomic>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"

namespace engine {
namespace {

std::atomic<uint32_t> g_live_timers{0};

}  // namespace

PausableContextTimer::PausableContextTimer(ExecutionContext* context, int32_t task_type,
                                           std::function<void()> fired)
    : task_type_(task_type),
      fired_(std::move(fired)),
      alive_(std::make_shared<PausableContextTimer*>(this)) {
  SetContext(context);
  LifecycleNotifier* notifier = LifecycleNotifierOf(context);
  if (notifier != nullptr) {
    runner_ = notifier->TaskRunner();
  } else if (base::HasCurrentTaskRunner()) {
    runner_ = base::GetCurrentTaskRunner();
  }
  g_live_timers.fetch_add(1, std::memory_order_relaxed);
}

PausableContextTimer::~PausableContextTimer() {
  g_live_timers.fetch_sub(1, std::memory_order_relaxed);
}

uint32_t PausableContextTimer::LiveCount() { return g_live_timers.load(std::memory_order_relaxed); }

void PausableContextTimer::Start(base::Duration delay, base::Duration repeat) {
  kept_delay_seconds_ = -1.0;
  repeat_ = repeat;
  active_ = true;
  Post(delay);
}

void PausableContextTimer::Stop() {
  kept_delay_seconds_ = -1.0;
  active_ = false;
  ++serial_;
}

void PausableContextTimer::Suspend() {
  if (!active_ || (notifier() != nullptr && notifier()->destroyed())) return;
  base::Duration rest = next_fire_ - Now();
  kept_delay_seconds_ = rest < base::Duration() ? 0 : rest.ToSecondsDouble();
  kept_repeat_seconds_ = repeat_.ToSecondsDouble();
  active_ = false;
  ++serial_;
}

void PausableContextTimer::Resume() {
  if (kept_delay_seconds_ < 0) return;
  base::Duration delay = base::Duration::FromSecondsDouble(kept_delay_seconds_);
  base::Duration repeat = base::Duration::FromSecondsDouble(kept_repeat_seconds_);
  Start(delay, repeat);
}

void PausableContextTimer::LengthenRepeat(base::Duration extra) {
  if (!active_ || repeat_.IsZero()) return;
  repeat_ = repeat_ + extra;
  base::MonotonicTime now = Now();
  base::MonotonicTime due = next_fire_ + extra;
  Post(due < now ? base::Duration() : due - now);
}

void PausableContextTimer::OnContextDestroyed() {
  Stop();
  if (context_destroyed_) {
    // The callback may destroy the timer.
    std::function<void()> callback = context_destroyed_;
    callback();
  }
}

void PausableContextTimer::Post(base::Duration delay) {
  next_fire_ = Now() + delay;
  uint64_t serial = ++serial_;
  base::RefPtr<base::TaskRunner> runner = runner_source_ ? runner_source_() : runner_;
  if (runner == nullptr) return;
  std::weak_ptr<PausableContextTimer*> weak = alive_;
  (void)runner->PostTaskAfter(
      KILN_FROM_HERE, base::BindOnce(&PausableContextTimer::RunFiring, std::move(weak), serial),
      delay);
}

void PausableContextTimer::RunFiring(std::weak_ptr<PausableContextTimer*> weak, uint64_t serial) {
  std::shared_ptr<PausableContextTimer*> alive = weak.lock();
  if (alive == nullptr || (*alive)->serial_ != serial) return;
  (*alive)->Fire();
}

void PausableContextTimer::Fire() {
  if (repeat_.IsZero()) {
    active_ = false;
  } else {
    // The next firing is posted first, so a callback that stops the timer cancels it.
    Post(repeat_);
  }
  if (!fired_) return;
  // The callback may destroy the timer: it runs from a copy.
  std::function<void()> fired = fired_;
  fired();
}

}  // namespace engine
