#include "engine/bindings/contexts/context_disposal_notifier.h"

#include <node.h>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {

ContextDisposalNotifier* ContextDisposalNotifier::Instance() {
  // Never destroyed: its timer may still be queued on the main loop at exit.
  static ContextDisposalNotifier* const notifier = new ContextDisposalNotifier();
  return notifier;
}

ContextDisposalNotifier::ContextDisposalNotifier(const base::TickClock* clock)
    : clock_(clock), timer_(/*retain_user_task=*/false, /*repeating=*/false, clock) {}

ContextDisposalNotifier::~ContextDisposalNotifier() = default;

base::MonotonicTime ContextDisposalNotifier::Now() const {
  return clock_ != nullptr ? clock_->NowTicks() : base::MonotonicTime::Now();
}

void ContextDisposalNotifier::NotifyContextDisposed(v8::Isolate* isolate, bool is_main_frame) {
  disposed_main_frame_ = is_main_frame;
  has_disposal_ = true;
  last_disposal_ = Now();
  isolate->ContextDisposedNotification(/*dependant_context=*/!is_main_frame);
  StopTimer();
}

void ContextDisposalNotifier::NotifyIdle() {
  if (disabled_ || timer_.IsRunning()) return;
  if (!has_disposal_ || !disposed_main_frame_ || Now() - last_disposal_ > kIdleWindow) return;
  timer_.Start(KILN_FROM_HERE, base::Duration(),
               base::BindOnce([](ContextDisposalNotifier* self) { self->OnTimerFired(); }, this));
}

void ContextDisposalNotifier::StopTimer() { timer_.Stop(); }

void ContextDisposalNotifier::OnTimerFired() {
  if (v8::Isolate* isolate = MainEngineInstance()) {
    // An idle notification with no time left lets the engine finish what the disposal asked of
    // its collector.
    isolate->IdleNotificationDeadline(
        runtime_base::GetEnginePlatform()->MonotonicallyIncreasingTime());
  }
  disposed_main_frame_ = false;
  has_disposal_ = false;
  last_disposal_ = base::MonotonicTime();
}

}  // namespace engine
