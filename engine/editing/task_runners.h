// Task types and the runner a task of a type is posted to. Every task the engine posts names its
// kind (0 to 22); the kind picks one of the frame scheduler's four queues:
//
//   types 2 and 21 -> the first queue      type 8  -> the second queue
//   type 14        -> the third queue      others  -> the fourth queue
//
// A type above 22 (or below 0) names no queue: the answer is null. Without a frame every type
// takes the current thread's default runner (null when the thread has none).
//
//   base::RefPtr<base::TaskRunner> runner = engine::GetTaskRunnerForDocument(kTimerTask, doc);
//   if (runner != nullptr) runner->PostTask(KILN_FROM_HERE, std::move(task));
//
// The caller holds the one reference the returned pointer carries. Called on the frame's thread;
// the runner may be handed to any thread.

#ifndef ENGINE_EDITING_TASK_RUNNERS_H_
#define ENGINE_EDITING_TASK_RUNNERS_H_

#include <stdint.h>
#include <v8.h>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"

namespace engine {

class Document;
class ExecutionContext;
class InProcessFrame;

using TaskType = int32_t;
inline constexpr TaskType kLastTaskType = 22;

base::RefPtr<base::TaskRunner> GetTaskRunnerForType(TaskType type, InProcessFrame* frame);
base::RefPtr<base::TaskRunner> GetTaskRunnerForDocument(TaskType type, Document* document);
// A document's frame; any other context has none.
base::RefPtr<base::TaskRunner> GetTaskRunnerForExecutionContext(TaskType type,
                                                                ExecutionContext* context);
// The execution context that owns the script context.
base::RefPtr<base::TaskRunner> GetTaskRunnerForScriptState(TaskType type,
                                                           v8::Local<v8::Context> context);

}  // namespace engine

#endif  // ENGINE_EDITING_TASK_RUNNERS_H_
