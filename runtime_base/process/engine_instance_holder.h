// EngineInstanceHolder: creates and owns one engine instance (isolate) for a task runner: the
// current runner of the thread that runs a runtime loop.
//
//   runtime_base::EngineInstanceHolder holder(base::GetCurrentTaskRunner(), uv_default_loop());
//   v8::Isolate* isolate = holder.isolate();
//
// The instance is registered with the engine platform so that the engine's own foreground tasks
// run on `loop` (the runtime loop of the runner's thread); it is set up with the script runtime's
// error, rejection and stack-trace hooks and uses the shared array-buffer allocator. The holder
// keeps a reference to the runner for the instance's whole life, so the runner outlives every use
// of the instance. Requires InitializeEngineSupport. Create it on the runner's thread (a fatal
// trap otherwise), and use and destroy it there; destroying it disposes of the instance, so every
// handle, scope and lock on the instance must be gone by then.

#ifndef RUNTIME_BASE_PROCESS_ENGINE_INSTANCE_HOLDER_H_
#define RUNTIME_BASE_PROCESS_ENGINE_INSTANCE_HOLDER_H_

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"

struct uv_loop_s;

namespace v8 {
class Isolate;
}  // namespace v8

namespace runtime_base {

class EngineInstanceHolder {
 public:
  EngineInstanceHolder(base::RefPtr<base::TaskRunner> task_runner, uv_loop_s* loop);
  ~EngineInstanceHolder();

  EngineInstanceHolder(const EngineInstanceHolder&) = delete;
  EngineInstanceHolder& operator=(const EngineInstanceHolder&) = delete;

  v8::Isolate* isolate() const { return isolate_; }
  uv_loop_s* loop() const { return loop_; }
  base::TaskRunner* task_runner() const { return task_runner_.get(); }

 private:
  base::RefPtr<base::TaskRunner> task_runner_;
  uv_loop_s* loop_;
  v8::Isolate* isolate_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_ENGINE_INSTANCE_HOLDER_H_
