/*
 * Turns the hook calls of the task pools into complete events of the recorder. The begin hooks
 * fill a record owned by the caller, which the caller later hands to the end hook,
 * EndCompleteEvent; a posting has no duration to measure and is begun and ended in one call. The
 * hooks reach the pools as one constant table through InstallPoolTracing.
 */
#include "base/trace/pool_tracing.h"

#include "base/tasks/pool_trace_hooks.h"
#include "base/trace/internal/complete_event.h"
#include "base/trace/task_tracing.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/trace_scope.h"

namespace base {
namespace {

// One slot per category name, since SiteCategory gets a slot together with its name. constinit
// makes the slots null before any code runs, so a hook may be called during static initialisation.
constinit std::atomic<const TraceCategory*> g_worker_flow_category{nullptr};
constinit std::atomic<const TraceCategory*> g_worker_category{nullptr};
constinit std::atomic<const TraceCategory*> g_thread_pool_category{nullptr};
constinit std::atomic<const TraceCategory*> g_thread_pool_args_category{nullptr};
constinit std::atomic<const TraceCategory*> g_os_pool_category{nullptr};
constinit std::atomic<const TraceCategory*> g_task_flow_category{nullptr};

constexpr char kWorkerPoolTaskName[] = "WorkerPool::Task";
constexpr char kThreadPoolTaskName[] = "ThreadPool_RunTask";
constexpr char kThreadPoolTraitsName[] = "ThreadPool_TaskInfo";
constexpr char kOsPoolTaskName[] = "OsPool_RunWorkItem";

using internal::BeginCompleteEvent;
using internal::EndCompleteEvent;

// Called with the worker pool's lock held: trace locks come after it.
void BeginWorkerFlow(TaskTraceRecord* record, uint64_t link_id, uint32_t flags) {
  // The link id and the flags pass through as the pool gave them; the event carries no arguments,
  // hence the count of 0 and the null arrays.
  BeginCompleteEvent(record, SiteCategory(&g_worker_flow_category, kWorkerPoolFlowCategory),
                     kWorkerPoolTaskName, link_id, flags, 0, nullptr, nullptr, nullptr);
}

void BeginPoolTaskRun(TaskTraceRecord* record, int32_t pool_kind, const CodeLocation& location) {
  static const char* const kNames[] = {"src_file", "src_func"};
  static const uint8_t kTypes[] = {kTraceArgString, kTraceArgString};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromString(location.file_name()),
                                       TraceArgumentValue::FromString(location.function_name())};
  const TraceCategory* category = nullptr;
  const char* name = nullptr;
  // The kind picks the category and the event name together. A value that is neither of the two
  // named kinds is recorded as a run of the OS pool.
  switch (pool_kind) {
    case kTraceWorkerPool:
      category = SiteCategory(&g_worker_category, kWorkerPoolCategory);
      name = kWorkerPoolTaskName;
      break;
    case kTraceThreadPool:
      category = SiteCategory(&g_thread_pool_category, kThreadPoolCategory);
      name = kThreadPoolTaskName;
      break;
    default:
      category = SiteCategory(&g_os_pool_category, kOsPoolCategory);
      name = kOsPoolTaskName;
      break;
  }
  BeginCompleteEvent(record, category, name, 0, 0, 2, kNames, kTypes, values);
}

void OnPoolTaskPosted(uint64_t flow_id) {
  constexpr uint32_t kPostFlags = kTraceFlagHasId | kTraceFlagProcessScopedId | kTraceFlagFlowOut;
  // The record is a local, so the event has to be ended before the function returns. It marks the
  // place where the flow leaves the posting thread.
  TaskTraceRecord record;
  BeginCompleteEvent(&record, SiteCategory(&g_task_flow_category, kTaskFlowCategory),
                     kPostTaskEventName, flow_id, kPostFlags, 0, nullptr, nullptr, nullptr);
  EndCompleteEvent(&record);
}

void BeginPoolTaskInfo(TaskTraceRecord* record, const char* traits_json) {
  static const char* const kNames[] = {"task"};
  // Typed as a copied string, unlike the file and function texts above, because traits_json is the
  // caller's text and nothing here keeps it alive.
  static const uint8_t kTypes[] = {kTraceArgCopiedString};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromString(traits_json)};
  BeginCompleteEvent(record, SiteCategory(&g_thread_pool_args_category, kThreadPoolArgsCategory),
                     kThreadPoolTraitsName, 0, 0, 1, kNames, kTypes, values);
}

// The initialisers are matched by position, so their order must follow the members of
// PoolTraceHooks. The table has static storage, so the pointer given to InstallPoolTraceHooks
// stays valid.
constexpr PoolTraceHooks kHooks = {&BeginWorkerFlow, &BeginPoolTaskRun, &OnPoolTaskPosted,
                                   &BeginPoolTaskInfo, &EndCompleteEvent};

}  // namespace

void InstallPoolTracing() { InstallPoolTraceHooks(&kHooks); }

}  // namespace base
