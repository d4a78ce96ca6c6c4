// AddTraceEventWithPhase: records one trace event of a given phase with a fixed name on the
// calling thread, now; the shortcut of code that marks the two ends of a stretch of work with a
// begin ('B') and an end ('E') event instead of a scoped complete event.
//
//   static const base::TraceCategory* category = base::GetCategoryEnabled("kiln.loop");
//   app::AddTraceEventWithPhase('B', category, "RuntimeLoop::RunOnce");
//   ...
//   app::AddTraceEventWithPhase('E', category, "RuntimeLoop::RunOnce");
//
// Nothing is recorded while the category is off or no recorder exists. `name` must outlive the
// recording (a literal). Scoped complete events ('X') go through base/trace/trace_scope.h. Any
// thread.

#ifndef APP_API_BINDING_TRACE_SHORTCUTS_H_
#define APP_API_BINDING_TRACE_SHORTCUTS_H_

#include "base/trace/recorded_event_handle.h"
#include "base/trace/trace_category.h"

namespace app {

// The event's handle, null when nothing was recorded.
base::RecordedEventHandle AddTraceEventWithPhase(char phase, const base::TraceCategory* category,
                                                 const char* name);

}  // namespace app

#endif  // APP_API_BINDING_TRACE_SHORTCUTS_H_
