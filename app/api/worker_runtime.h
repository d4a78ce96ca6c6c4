// WorkerRuntime: the script runtime of one worker thread of a page process: a loop bridge of the
// worker kind, which drives a runtime loop of the worker's own on the worker's task loop, and the
// process module's state on that loop. Each worker thread has at most one, reached through a
// thread slot of its own (made once per process, freed at exit).
//
//   // on the worker thread, which has a TaskLoop, inside the engine's scopes of its instance:
//   app::WorkerRuntime* runtime = app::GetWorkerRuntime();   // made on first use
//   runtime->SetUpEnvironment(context);    // environment, process module, start script, "loaded"
//   ...the worker's scripts run; their timers and I/O run through the bridge...
//   runtime->Destroy();                     // environment, process module state and bridge go
//   delete runtime;                         // the caller frees the record
//
// The engine instance of the context belongs to the engine: it is made on the worker thread and
// registered with the engine platform on a loop of the engine's own, never on the bridge's loop,
// which Destroy frees while the instance still lives. The script runtime must have been started
// in the process (InitializeScriptRuntime) before the first set-up. Worker thread only; the
// record is owned by whoever took it from GetWorkerRuntime.

#ifndef APP_API_WORKER_RUNTIME_H_
#define APP_API_WORKER_RUNTIME_H_

#include <memory>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include "app/api/process/process_module_state.h"
#include "app/api/process/runtime_loop_bridge.h"

namespace node {
class Environment;
class IsolateData;
}  // namespace node

namespace app {

class WorkerRuntime {
 public:
  // The bridge (worker kind, its own loop) and the process module state on that loop.
  WorkerRuntime();
  WorkerRuntime(const WorkerRuntime&) = delete;
  WorkerRuntime& operator=(const WorkerRuntime&) = delete;
  // Runs Destroy when it did not run yet.
  ~WorkerRuntime();

  // In `context` (of the calling thread's engine instance): prepares the bridge's loop, creates
  // the environment (process type "worker"), installs the process module, runs the worker start
  // script, raises "loaded", then lets the bridge drive the loop for it. Needs the thread's
  // current task runner. Once per record.
  void SetUpEnvironment(v8::Local<v8::Context> context);

  // Clears the thread's slot when it holds this record, frees the environment (its at-exit hooks
  // run), drops the thread's archive readers, destroys the process module state, then the
  // bridge. The engine instance must still live. A second call does nothing.
  void Destroy();

  RuntimeLoopBridge* bridge() const { return bridge_.get(); }
  // The environment; null before SetUpEnvironment and after Destroy.
  node::Environment* environment() const { return environment_; }

 private:
  std::unique_ptr<RuntimeLoopBridge> bridge_;
  ProcessModuleState process_module_state_;
  node::IsolateData* names_ = nullptr;
  node::Environment* environment_ = nullptr;
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> context_;
  bool set_up_ = false;
  bool destroyed_ = false;
};

// The calling thread's record, made and stored in the thread's slot when it has none.
WorkerRuntime* GetWorkerRuntime();
// The calling thread's record, or null; makes none.
WorkerRuntime* FindWorkerRuntime();

}  // namespace app

#endif  // APP_API_WORKER_RUNTIME_H_
