/*
 * Finds a task runner by narrowing whatever the caller holds: script context to execution context,
 * to document, to frame, and finally to one of the frame scheduler's queues. A link that is
 * missing is passed on as null rather than ending the lookup, so these calls all end in the same
 * frameless fallback. The type is range-checked before the frame is looked at, so type 23 yields
 * null even without a frame.
 */
#include "engine/editing/task_runners.h"

#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/frame/frame_scheduler.h"
#include "engine/frame/in_process_frame.h"

namespace engine {

base::RefPtr<base::TaskRunner> GetTaskRunnerForType(TaskType type, InProcessFrame* frame) {
  // Tested as unsigned, so that negative types name no queue either.
  if (static_cast<uint32_t>(type) > static_cast<uint32_t>(kLastTaskType)) return nullptr;
  if (frame == nullptr) {
    return base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner() : nullptr;
  }
  FrameScheduler& scheduler = frame->scheduler();
  switch (type) {
    case 2:
    case 21:
      return scheduler.FirstQueue();
    case 8:
      return scheduler.SecondQueue();
    case 14:
      return scheduler.ThirdQueue();
    default:
      return scheduler.FourthQueue();
  }
}

base::RefPtr<base::TaskRunner> GetTaskRunnerForDocument(TaskType type, Document* document) {
  return GetTaskRunnerForType(type, document != nullptr ? document->frame() : nullptr);
}

base::RefPtr<base::TaskRunner> GetTaskRunnerForExecutionContext(TaskType type,
                                                                ExecutionContext* context) {
  // The cast is valid only once IsDocument has confirmed the kind; other contexts continue as a
  // null document.
  Document* document =
      context != nullptr && context->IsDocument() ? static_cast<Document*>(context) : nullptr;
  return GetTaskRunnerForDocument(type, document);
}

base::RefPtr<base::TaskRunner> GetTaskRunnerForScriptState(TaskType type,
                                                           v8::Local<v8::Context> context) {
  ExecutionContext* owner = nullptr;
  if (!context.IsEmpty()) {
    // The empty check must come first, since the isolate is read through the handle. The scope
    // releases local handles made during the lookup; the owner is a plain pointer and outlives it.
    v8::HandleScope scope(context->GetIsolate());
    owner = ResolveScriptContextOwner(context);
  }
  return GetTaskRunnerForExecutionContext(type, owner);
}

}  // namespace engine
