// EngineInstanceStarter: makes the document engine's own script engine instance on the calling
// thread, which must run a base::TaskLoop.
//
//   base::TaskLoop loop(base::TaskLoop::kTypeDefault);
//   engine::EngineInstanceStarter starter;            // instance + EngineInstanceData in slot 0
//   v8::Isolate* isolate = starter.isolate();
//
// The instance holds no script-runtime environment: it uses the shared array-buffer allocator of
// runtime_base/process and is registered with the runtime's engine platform through a delegate
// whose foreground task runner posts to the calling thread's TaskLoop (non-nestable tasks run at
// the outermost level only) and whose idle tasks run from that loop's idle work (the starter
// installs an idle-task queue on the loop when it has none). The instance's collector is joined to
// the engine heap: a WrapperMarkingVisitor is its embedder heap tracer, the collection hooks
// bracket its collections, and a task-boundary collector of the loop asks the script engine for
// full collections with a clean stack when the heap is due (wrapper_marking_visitor.h). Engine
// support (the platform and the one-time initialisation, with the collector's private entry point
// for the first instance of the process) is started on first use. The first instance made on the
// main thread is registered as the main engine instance while it lives. Create, use and destroy a
// starter on one thread; destruction unregisters and disposes the instance (every handle and scope
// must be gone). Engine start-up grows this into the full start-up sequence.

#ifndef ENGINE_BINDINGS_STARTUP_ENGINE_INSTANCE_STARTER_H_
#define ENGINE_BINDINGS_STARTUP_ENGINE_INSTANCE_STARTER_H_

#include <memory>

namespace v8 {
class Isolate;
}  // namespace v8

namespace engine {

class EngineInstanceData;

class EngineInstanceStarter {
 public:
  EngineInstanceStarter();
  ~EngineInstanceStarter();
  EngineInstanceStarter(const EngineInstanceStarter&) = delete;
  EngineInstanceStarter& operator=(const EngineInstanceStarter&) = delete;

  v8::Isolate* isolate() const { return isolate_; }
  EngineInstanceData* data() const { return data_.get(); }

 private:
  struct InstanceHelpers;
  std::unique_ptr<InstanceHelpers> helpers_;
  v8::Isolate* isolate_ = nullptr;
  std::unique_ptr<EngineInstanceData> data_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_STARTUP_ENGINE_INSTANCE_STARTER_H_
