/*
 * Checks the category first, then the recorder, and returns a default handle when either stops it;
 * otherwise it records through the recorder with all parameters after the name null or zero.
 */
#include "app/api/binding/trace_shortcuts.h"

#include "base/trace/trace_recorder.h"

namespace app {

base::RecordedEventHandle AddTraceEventWithPhase(char phase, const base::TraceCategory* category,
                                                 const char* name) {
  if (category == nullptr || category->flags() == 0) return base::RecordedEventHandle();
  base::TraceRecorder* recorder = base::GetTraceRecorder();
  if (recorder == nullptr) return base::RecordedEventHandle();
  return recorder->AddTraceEventNow(phase, category, name, nullptr, 0, 0, nullptr, nullptr, nullptr,
                                    nullptr, 0);
}

}  // namespace app
