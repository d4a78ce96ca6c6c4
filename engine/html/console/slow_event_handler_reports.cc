#include "engine/html/console/slow_event_handler_reports.h"

#include <string>

#include "engine/bindings/callbacks/event_listener.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_hooks.h"
#include "engine/dom/events/event_listener_store.h"
#include "engine/dom/events/event_target.h"
#include "engine/html/console/violation_monitor.h"

namespace engine {

double HandlerDurationThreshold(ExecutionContext* context, const Event& event) {
  if (!event.HasFlag(kEventCancelable)) return 0;
  if (!IsScrollBlockingType(event.interned_type())) return 0;
  const ViolationMonitor* monitor = ViolationMonitorOf(context);
  if (monitor == nullptr || !monitor->enabled()) return 0;
  return monitor->threshold(kViolationBlockedEventKind);
}

void ReportSlowEventHandler(ExecutionContext* context, const Event& event, ListenerEntry* entry,
                            double seconds) {
  if (entry->listener()->kind() != EventListener::kScriptListener) return;
  // Where script is now stands for the listener: the monitor captures it.
  ReportPerformanceViolation(context, kViolationBlockedEvent, SlowListenerMessage(event, seconds),
                             seconds, nullptr);
  entry->SetBlockedWarningEmitted();
}

}  // namespace engine
