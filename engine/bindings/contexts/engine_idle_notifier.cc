#include "engine/bindings/contexts/engine_idle_notifier.h"

#include <node.h>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {

EngineIdleNotifier* EngineIdleNotifier::Instance() {
  // Never destroyed: its timer may still be queued on the main loop at exit.
  static EngineIdleNotifier* const notifier = new EngineIdleNotifier();
  return notifier;
}

EngineIdleNotifier::EngineIdleNotifier(const base::TickClock* clock)
    : clock_(clock), timer_(/*retain_user_task=*/false, /*repeating=*/false, clock) {}

EngineIdleNotifier::~EngineIdleNotifier() = default;

base::MonotonicTime EngineIdleNotifier::Now() const {
  return clock_ != nullptr ? clock_->NowTicks() : base::MonotonicTime::Now();
}

void EngineIdleNotifier::NotifyContextDisposed(v8::Isolate* isolate, bool is_main_frame) {
  disposed_main_frame_ = is_main_frame;
  has_disposal_ = true;
  last_disposal_ = Now();
  isolate->ContextDisposedNotification(/*dependant_context=*/!is_main_frame);
  StopTimer();
}

void EngineIdleNotifier::Request() {
  if (disabled_ || timer_.IsRunning()) return;
  if (!has_disposal_ || !disposed_main_frame_ || Now() - last_disposal_ > kIdleWindow) return;
  timer_.Start(KILN_FROM_HERE, base::Duration(),
               base::BindOnce([](EngineIdleNotifier* self) { self->OnFired(); }, this));
}

void EngineIdleNotifier::StopTimer() { timer_.Stop(); }

void EngineIdleNotifier::OnFired() {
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
