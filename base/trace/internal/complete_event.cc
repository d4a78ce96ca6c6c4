/*
 * Opens an 'X' event and keeps its category, name and handle in the caller's record, from which
 * the end sets the duration. A record whose event is null is ignored at the end, so the caller
 * must hand in a record with a null event.
 */
#include "base/trace/internal/complete_event.h"

#include "base/trace/trace_recorder.h"

namespace base::internal {

void BeginCompleteEvent(TaskTraceRecord* record, const TraceCategory* category, const char* name,
                        uint64_t id, uint32_t flags, int32_t arg_count,
                        const char* const* arg_names, const uint8_t* arg_types,
                        const TraceArgumentValue* arg_values) {
  TraceRecorder* recorder = GetTraceRecorder();
  if (recorder == nullptr || !category->IsEnabledForScope()) return;
  record->event = const_cast<TraceCategory*>(category);
  record->name = name;
  record->handle = recorder
                       ->AddTraceEventWithLinkId('X', category, name, nullptr, id, id, arg_count,
                                                 arg_names, arg_types, arg_values, nullptr, flags)
                       .bits;
}

void EndCompleteEvent(TaskTraceRecord* record) {
  if (record->event == nullptr) return;
  const auto* category = static_cast<const TraceCategory*>(record->event);
  // With the category's flags all cleared since the begin, the event gets no duration.
  if (category->flags() == 0) return;
  if (TraceRecorder* recorder = GetTraceRecorder()) {
    recorder->SetTraceEventDuration(category, record->name, RecordedEventHandle{record->handle});
  }
}

}  // namespace base::internal
