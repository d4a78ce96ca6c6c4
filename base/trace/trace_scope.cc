/*
 * Connects scoped trace blocks to the trace recorder: a begin adds an 'X' event and keeps its
 * handle, and the matching end passes category, name and handle back so that the recorder can fill
 * in the duration. Without a recorder, a begin yields a null handle and an end does nothing.
 */
#include "base/trace/trace_scope.h"

#include "base/trace/trace_recorder.h"

namespace base {

RecordedEventHandle TraceScope::Begin(const TraceCategory* category, const char* name) {
  TraceRecorder* recorder = GetTraceRecorder();
  if (recorder == nullptr) return RecordedEventHandle();
  return recorder->AddTraceEventNow('X', category, name, nullptr, 0, 0, nullptr, nullptr, nullptr,
                                    nullptr, 0);
}

void TraceScope::End(TraceScope* scope) {
  if (scope->active == 0 || scope->category->flags() == 0) return;
  if (TraceRecorder* recorder = GetTraceRecorder()) {
    recorder->SetTraceEventDuration(scope->category, scope->name, scope->handle);
  }
}

void CachedCategoryTraceScope::Begin(CachedCategoryTraceScope* scope, const char* category_name,
                                     const char* event_name) {
  static constinit std::atomic<const TraceCategory*> cached{nullptr};
  scope->category = SiteCategory(&cached, category_name);
  scope->name = event_name;
  // Cleared first, so a record used again while the category is off does not carry an earlier
  // event's handle into End.
  scope->handle = RecordedEventHandle();
  if (scope->category->flags() != 0) scope->handle = TraceScope::Begin(scope->category, event_name);
}

void CachedCategoryTraceScope::End(CachedCategoryTraceScope* scope) {
  if (scope->handle.is_null() || scope->category->flags() == 0) return;
  if (TraceRecorder* recorder = GetTraceRecorder()) {
    recorder->SetTraceEventDuration(scope->category, scope->name, scope->handle);
  }
}

}  // namespace base
