#include "base/trace/task_tracing.h"

#include "base/tasks/queued_task.h"
#include "base/tasks/task_trace_hooks.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/trace_scope.h"

namespace base {
namespace {

constexpr uint32_t kPostFlags = kTraceFlagHasId | kTraceFlagProcessScopedId | kTraceFlagFlowOut;
constexpr uint32_t kRunFlags = kTraceFlagHasId | kTraceFlagProcessScopedId | kTraceFlagFlowIn;

constinit std::atomic<const TraceCategory*> g_flow_category{nullptr};
constinit std::atomic<const TraceCategory*> g_loop_category{nullptr};

const TraceCategory* FlowCategory() { return SiteCategory(&g_flow_category, kTaskFlowCategory); }
const TraceCategory* LoopCategory() { return SiteCategory(&g_loop_category, kTaskLoopCategory); }

// Begins a complete event now and keeps what its end needs in the record.
void BeginComplete(TaskTraceRecord* record, const TraceCategory* category, const char* name,
                   uint64_t id, uint32_t flags, int32_t arg_count, const char* const* arg_names,
                   const uint8_t* arg_types, const TraceArgumentValue* arg_values) {
  TraceRecorder* recorder = GetTraceRecorder();
  if (recorder == nullptr || !category->IsEnabledForScope()) return;
  record->event = const_cast<TraceCategory*>(category);
  record->name = name;
  record->handle = recorder
                       ->AddTraceEventWithLinkId('X', category, name, nullptr, id, id, arg_count,
                                                 arg_names, arg_types, arg_values, nullptr, flags)
                       .bits;
}

void EndComplete(TaskTraceRecord* record) {
  if (record->event == nullptr) return;
  const auto* category = static_cast<const TraceCategory*>(record->event);
  if (category->flags() == 0) return;
  if (TraceRecorder* recorder = GetTraceRecorder()) {
    recorder->SetTraceEventDuration(category, record->name, RecordedEventHandle{record->handle});
  }
}

// Called under the target loop's incoming lock.
// FIXME: when this very event fills the buffer, recording stops and posted mode observers are
// told through their runners; one registered on the target loop's thread would be posted to while
// its incoming lock is held here.
void OnTaskPosted(const QueuedTask&, uint64_t flow_id) {
  TaskTraceRecord record;
  BeginComplete(&record, FlowCategory(), kPostTaskEventName, flow_id, kPostFlags, 0, nullptr,
                nullptr, nullptr);
  EndComplete(&record);
}

void BeginTaskRun(TaskTraceRecord* record, const char* queue_name, const QueuedTask&,
                  uint64_t flow_id, int64_t queue_milliseconds) {
  static const char* const kNames[] = {"queue_duration"};
  static const uint8_t kTypes[] = {kTraceArgInt};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromInt(queue_milliseconds)};
  BeginComplete(record, FlowCategory(), queue_name, flow_id, kRunFlags, 1, kNames, kTypes, values);
}

void BeginLoopTask(TaskTraceRecord* record, const QueuedTask& task) {
  static const char* const kNames[] = {"src_file", "src_func"};
  static const uint8_t kTypes[] = {kTraceArgString, kTraceArgString};
  const TraceArgumentValue values[] = {
      TraceArgumentValue::FromString(task.posted_from.file_name()),
      TraceArgumentValue::FromString(task.posted_from.function_name())};
  BeginComplete(record, LoopCategory(), kRunTaskEventName, 0, 0, 2, kNames, kTypes, values);
}

void BeginPumpMessage(TaskTraceRecord* record, uint32_t message) {
  static const char* const kNames[] = {"message"};
  static const uint8_t kTypes[] = {kTraceArgUint};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromUint(message)};
  BeginComplete(record, LoopCategory(), kPumpMessageEventName, 0, 0, 1, kNames, kTypes, values);
}

constexpr TaskTraceHooks kHooks = {&OnTaskPosted, &BeginTaskRun, &BeginLoopTask, &BeginPumpMessage,
                                   &EndComplete};

}  // namespace

void InstallTaskTracing() { InstallTaskTraceHooks(&kHooks); }

}  // namespace base
