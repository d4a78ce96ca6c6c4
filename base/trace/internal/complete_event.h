// The complete events ('X') behind the task system's and the pools' trace hooks: begun when the
// work starts, given their duration when it ends, with what the end needs kept in the hook's
// record.

#ifndef BASE_TRACE_INTERNAL_COMPLETE_EVENT_H_
#define BASE_TRACE_INTERNAL_COMPLETE_EVENT_H_

#include <stdint.h>

#include "base/tasks/task_trace_hooks.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"

namespace base::internal {

// Records nothing unless a recorder exists and the category is enabled.
void BeginCompleteEvent(TaskTraceRecord* record, const TraceCategory* category, const char* name,
                        uint64_t id, uint32_t flags, int32_t arg_count,
                        const char* const* arg_names, const uint8_t* arg_types,
                        const TraceArgumentValue* arg_values);
void EndCompleteEvent(TaskTraceRecord* record);

}  // namespace base::internal

#endif  // BASE_TRACE_INTERNAL_COMPLETE_EVENT_H_
