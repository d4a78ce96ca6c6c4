/*
 * Hands the task loop a table of callbacks that turn its work into complete events. A begin
 * callback starts an event in a TaskTraceRecord supplied by the loop, and EndCompleteEvent, the
 * table's last entry, finishes that same record, so the record must live until then. A post does
 * both at once on a local record. The post and the run pass on the flow id they are given; the
 * other two events carry none.
 */
#include "base/trace/task_tracing.h"

#include "base/tasks/queued_task.h"
#include "base/tasks/task_trace_hooks.h"
#include "base/trace/internal/complete_event.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/trace_scope.h"

namespace base {
namespace {

// The two sets differ only in direction: the flow leaves the post and enters the run.
constexpr uint32_t kPostFlags = kTraceFlagHasId | kTraceFlagProcessScopedId | kTraceFlagFlowOut;
constexpr uint32_t kRunFlags = kTraceFlagHasId | kTraceFlagProcessScopedId | kTraceFlagFlowIn;

// constinit rules out a dynamic initialiser, which could otherwise reset a pointer cached by an
// earlier hook.
constinit std::atomic<const TraceCategory*> g_flow_category{nullptr};
constinit std::atomic<const TraceCategory*> g_loop_category{nullptr};

const TraceCategory* FlowCategory() { return SiteCategory(&g_flow_category, kTaskFlowCategory); }
const TraceCategory* LoopCategory() { return SiteCategory(&g_loop_category, kTaskLoopCategory); }

using internal::BeginCompleteEvent;
using internal::EndCompleteEvent;

// Called by the posting thread once the target loop's incoming lock is released, so recording may
// post (when this event fills the buffer, posted mode observers are told through their runners).
void OnTaskPosted(const QueuedTask&, uint64_t flow_id) {
  TaskTraceRecord record;
  BeginCompleteEvent(&record, FlowCategory(), kPostTaskEventName, flow_id, kPostFlags, 0, nullptr,
                     nullptr, nullptr);
  EndCompleteEvent(&record);
}

void BeginTaskRun(TaskTraceRecord* record, const char* queue_name, const QueuedTask&,
                  uint64_t flow_id, int64_t queue_milliseconds) {
  static const char* const kNames[] = {"queue_duration"};
  static const uint8_t kTypes[] = {kTraceArgInt};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromInt(queue_milliseconds)};
  // The count must match the length of the three arrays, which are passed as bare pointers.
  BeginCompleteEvent(record, FlowCategory(), queue_name, flow_id, kRunFlags, 1, kNames, kTypes,
                     values);
}

void BeginLoopTask(TaskTraceRecord* record, const QueuedTask& task) {
  static const char* const kNames[] = {"src_file", "src_func"};
  static const uint8_t kTypes[] = {kTraceArgString, kTraceArgString};
  const TraceArgumentValue values[] = {
      TraceArgumentValue::FromString(task.posted_from.file_name()),
      TraceArgumentValue::FromString(task.posted_from.function_name())};
  BeginCompleteEvent(record, LoopCategory(), kRunTaskEventName, 0, 0, 2, kNames, kTypes, values);
}

void BeginPumpMessage(TaskTraceRecord* record, uint32_t message) {
  static const char* const kNames[] = {"message"};
  static const uint8_t kTypes[] = {kTraceArgUint};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromUint(message)};
  BeginCompleteEvent(record, LoopCategory(), kPumpMessageEventName, 0, 0, 1, kNames, kTypes,
                     values);
}

constexpr TaskTraceHooks kHooks = {&OnTaskPosted, &BeginTaskRun, &BeginLoopTask, &BeginPumpMessage,
                                   &EndCompleteEvent};

}  // namespace

// The table has static storage, so the installed pointer stays valid until the process ends.
void InstallTaskTracing() { InstallTaskTraceHooks(&kHooks); }

}  // namespace base
