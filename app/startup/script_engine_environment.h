// ScriptEngineEnvironment: an engine instance for the current thread, locked and made current,
// with an outermost handle scope and an entered context, for the whole life of the object.
//
//   app::ScriptEngineEnvironment engine;
//   engine.Construct(uv_default_loop());
//   v8::Local<v8::Context> context = engine.context();
//   ...                           // everything that uses the instance
//   engine.Destroy();
//
// Construct and Destroy must run on the same thread, in this order, exactly once each; the
// object stays where it was constructed (the scopes live inside it). The thread must have a
// current task runner (base/tasks/task_runner_handle.h): the instance is made for it. Initialize
// runs the process-wide engine set-up on first use: the engine-flags switch of the process-wide
// CommandLine, then the runtime base layer's engine support with the shared array-buffer
// allocator.

#ifndef APP_STARTUP_SCRIPT_ENGINE_ENVIRONMENT_H_
#define APP_STARTUP_SCRIPT_ENGINE_ENVIRONMENT_H_

#include <memory>
#include <optional>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-locker.h>
#include <v8-persistent-handle.h>

#include "runtime_base/process/engine_instance_holder.h"

struct uv_loop_s;

namespace app {

// The switch whose value is handed to the engine's flag parser (ASCII only).
inline constexpr char kEngineFlagsSwitch[] = "engine-flags";
// Test runs only: adds process._collectGarbageForTesting(), a full collection on request, so
// scripts can check what dies with its wrapper without any engine flag.
inline constexpr char kTestCollectionSwitch[] = "test-collect-garbage";
inline constexpr char kTestCollectionFunctionName[] = "_collectGarbageForTesting";

class ScriptEngineEnvironment {
 public:
  ScriptEngineEnvironment() = default;
  ScriptEngineEnvironment(const ScriptEngineEnvironment&) = delete;
  ScriptEngineEnvironment& operator=(const ScriptEngineEnvironment&) = delete;

  // Passes the engine-flags switch to the engine (when its value is pure ASCII and not empty)
  // and initialises the engine support. Always true.
  static bool Initialize();

  // Initialize, then the instance for the thread's current task runner (whose loop is `loop`), its
  // lock, its scope, the handle scope and a new context, entered. A thread without a current task
  // runner is a fatal trap.
  void Construct(uv_loop_s* loop);

  // Leaves the context, disposes of it, closes the handle scope, deletes the function-template
  // data the collector has not released (DeleteBoundFunctionDataOf), leaves the instance, releases
  // the lock and disposes of the instance, in this order.
  void Destroy();

  v8::Isolate* isolate() const { return isolate_; }
  const runtime_base::EngineInstanceHolder* holder() const { return holder_.get(); }
  v8::Local<v8::Context> context() const { return local_context_; }
  const v8::Global<v8::Context>& persistent_context() const { return persistent_context_; }

 private:
  bool initialized_ = false;
  std::unique_ptr<runtime_base::EngineInstanceHolder> holder_;
  v8::Isolate* isolate_ = nullptr;
  std::optional<v8::Locker> locker_;
  std::optional<v8::Isolate::Scope> isolate_scope_;
  std::optional<v8::HandleScope> handle_scope_;
  v8::Global<v8::Context> persistent_context_;
  v8::Local<v8::Context> local_context_;
};

}  // namespace app

#endif  // APP_STARTUP_SCRIPT_ENGINE_ENVIRONMENT_H_
