// EngineInstanceHolder: creates and owns one engine instance (isolate) for the thread that runs a
// runtime loop.
//
//   runtime_base::EngineInstanceHolder holder(uv_default_loop());
//   v8::Isolate* isolate = holder.isolate();
//
// The instance is registered with the engine platform so that the engine's own foreground tasks
// run on `loop` (the runtime loop of the runner's thread); it is set up with the script runtime's
// error, rejection and stack-trace hooks and uses the shared array-buffer allocator. Requires
// InitializeEngineSupport. Create, use and destroy it on the loop's thread; destroying it disposes
// of the instance, so every handle, scope and lock on the instance must be gone by then.

// FIXME: take the thread's task runner as well once the platform library's task runners exist.

#ifndef RUNTIME_BASE_PROCESS_ENGINE_INSTANCE_HOLDER_H_
#define RUNTIME_BASE_PROCESS_ENGINE_INSTANCE_HOLDER_H_

struct uv_loop_s;

namespace v8 {
class Isolate;
}  // namespace v8

namespace runtime_base {

class EngineInstanceHolder {
 public:
  explicit EngineInstanceHolder(uv_loop_s* loop);
  ~EngineInstanceHolder();

  EngineInstanceHolder(const EngineInstanceHolder&) = delete;
  EngineInstanceHolder& operator=(const EngineInstanceHolder&) = delete;

  v8::Isolate* isolate() const { return isolate_; }
  uv_loop_s* loop() const { return loop_; }

 private:
  uv_loop_s* loop_;
  v8::Isolate* isolate_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_ENGINE_INSTANCE_HOLDER_H_
