// Slow event handler reports: while listeners run, the event dispatcher measures each one and
// reports the listeners that held up a scroll-blocking event for too long, once per listener.
//
//   double threshold = engine::HandlerDurationThreshold(context, *event);
//   if (threshold != 0 && seconds > threshold)
//     engine::ReportSlowEventHandler(context, *event, &entry, seconds);
//
// Only cancelable touchstart, touchmove, wheel and mousewheel events are measured, and only while
// the monitor of the context's frame (ViolationMonitorOf) has a subscriber; only script listeners
// are reported. The report is the dispatcher's blocked-event text, so both paths say the same
// thing. The frame layer installs these as the dispatcher's event hooks. Main thread only.

#ifndef ENGINE_HTML_CONSOLE_SLOW_EVENT_HANDLER_REPORTS_H_
#define ENGINE_HTML_CONSOLE_SLOW_EVENT_HANDLER_REPORTS_H_

namespace engine {

class Event;
class ExecutionContext;
class ListenerEntry;

// Seconds after which a listener of `event` counts as slow; 0 when the event is not measured
// (not cancelable, not scroll-blocking, a context that is no document shown by a frame, no
// monitor or a disabled one).
double HandlerDurationThreshold(ExecutionContext* context, const Event& event);
// Reports the listener of `entry` as having taken `seconds`, and marks the entry reported.
void ReportSlowEventHandler(ExecutionContext* context, const Event& event, ListenerEntry* entry,
                            double seconds);

}  // namespace engine

#endif  // ENGINE_HTML_CONSOLE_SLOW_EVENT_HANDLER_REPORTS_H_
