// WorkerScriptController: the script context of a worker or worklet global scope. It makes the
// context on first need, in a world of its own, with the scope bound to the context's global;
// evaluates classic scripts there; turns their uncaught exceptions into error events (handed to
// the caller, or dispatched at the scope); stops running scripts for good once the engine
// terminates the worker; and disposes the context with the scope. WorkerExecutionState: what one
// evaluation learnt of its uncaught exception.
//
//   WorkerScriptController* controller = scope->script_controller();
//   ErrorEvent* error = nullptr;
//   if (!controller->Evaluate(source, &error, handler, kScriptCacheDefault) && error != nullptr)
//     ...                               // the script threw: `error` describes it
//   ContextualScriptValue value =       // the completion value, empty for undefined
//       controller->EvaluateInternal(text, file_name, 0, 0, nullptr, kScriptCacheNone);
//
// Evaluations nest (a script that imports another evaluates it inside its own run): each pushes
// its state on the controller's chain and pops it afterwards. The import path hands an imported
// script's error event to the enclosing evaluation through its state, and that event is reported
// in place of the enclosing script's own. Errors of a script whose URL the scope may not read are
// reported as the sanitised event (error_event_creation.h).
//
// Off the main thread the controller hooks the instance's promise rejections: those of its scripts
// go to the scope's own tracker, examined after each microtask checkpoint (the queue is reported at
// once on disposal). The controller belongs to its scope (which owns it) and to the scope's worker
// thread, with that thread's engine instance; nothing is shared with other threads.

#ifndef ENGINE_DOM_WORKERS_WORKER_SCRIPT_CONTROLLER_H_
#define ENGINE_DOM_WORKERS_WORKER_SCRIPT_CONTROLLER_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <vector>

#include "engine/bindings/callbacks/rejected_promise_tracker.h"
#include "engine/bindings/compilation/script_compiler.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"

namespace runtime_base {
class CachedMetadataHandler;
}  // namespace runtime_base

namespace engine {

class ErrorEvent;
class WorkerGlobalScope;

inline constexpr char kWorkerScriptTraceCategory[] = "kiln.engine";
inline constexpr char kWorkerScriptEvaluateEvent[] = "WorkerScriptController::Evaluate";

// The names of the script extensions a service worker's context gets, when the platform allows
// them for the scope's URL (none otherwise). Installed at start-up where extensions exist; without
// it no worker context has any. The names must live as long as the process.
using WorkerScriptExtensionsHook = std::vector<const char*> (*)(const RefString& scope_url);
void SetWorkerScriptExtensionsHook(WorkerScriptExtensionsHook hook);

// Lives on the stack of WorkerScriptController::Evaluate.
class WorkerExecutionState {
 public:
  explicit WorkerExecutionState(WorkerExecutionState* outer) : outer(outer) {}
  WorkerExecutionState(const WorkerExecutionState&) = delete;
  WorkerExecutionState& operator=(const WorkerExecutionState&) = delete;

  bool had_exception = false;
  RefString error_message;
  std::unique_ptr<ScriptSourceLocation> location;
  ContextualScriptValue exception;
  // Set by the script-import path when an imported script failed.
  GcRootHandle<ErrorEvent> error_event_from_imported_script;
  WorkerExecutionState* const outer;
};

class WorkerScriptController {
 public:
  // For `global_scope` (which owns the controller), running in `isolate`, the calling thread's
  // instance. The world (kind 5) is made here; the context waits for the first need.
  WorkerScriptController(WorkerGlobalScope* global_scope, v8::Isolate* isolate);
  ~WorkerScriptController();
  WorkerScriptController(const WorkerScriptController&) = delete;
  WorkerScriptController& operator=(const WorkerScriptController&) = delete;

  // Makes the context unless it exists: true when it exists afterwards; false when the scope's
  // interface has no global template or the engine made no context.
  [[nodiscard]] bool InitializeContext();

  // Runs `source` (its URL, or its resource's, names it) with the cache `handler` (may be null)
  // under `cache_option`: true when it ran without an uncaught exception (also when no context
  // could be made: nothing ran, nothing threw). On an exception the error event goes to
  // `*error_event` when that is given, else it is dispatched at the scope. False, compiling
  // nothing, once execution is forbidden.
  [[nodiscard]] bool Evaluate(const ScriptCompileInput& source, ErrorEvent** error_event,
                              runtime_base::CachedMetadataHandler* handler,
                              ScriptCacheOption cache_option);
  // One compilation and run in the context, recording an uncaught exception in the current
  // execution state (when there is one): the completion value, empty for undefined, for a failure
  // and when the engine is terminating the worker (execution is then forbidden).
  ContextualScriptValue EvaluateInternal(const RefString& source, const RefString& file_name,
                                         int32_t line, int32_t column,
                                         runtime_base::CachedMetadataHandler* handler,
                                         ScriptCacheOption cache_option);

  // Reports the queued promise rejections, drops the world, tells the debugger the context goes
  // and frees its per-context data. Nothing runs afterwards (execution is forbidden).
  void Dispose();

  // Termination: set when an evaluation finds that the engine is terminating the worker.
  bool IsExecutionForbidden() const { return execution_forbidden_; }
  // The next evaluation turns off code generation from strings (eval and the like), with
  // `message` as the error text.
  void DisableEvalWithMessage(const RefString& message) { code_generation_message_ = message; }

  // The state of the evaluation in progress, or null.
  WorkerExecutionState* execution_state() const { return execution_state_; }
  v8::Isolate* isolate() const { return isolate_; }
  ScriptWorld& world() const { return *world_; }
  // The context's state, or null before the context exists.
  ScriptContextState* script_context() const { return script_context_.get(); }
  // The scope's unhandled promise rejections.
  RejectedPromiseTracker* pending_reports() const { return pending_reports_.get(); }

 private:
  // The error event of the failed evaluation `state`, in the entered context.
  ErrorEvent* MakeErrorEvent(WorkerExecutionState& state, v8::Local<v8::Context> context);
  static void ProcessRejectionsOfTheTask(v8::Isolate* isolate, void* data);
  // Takes the instance's rejection and checkpoint hooks back (once).
  void RemoveRejectionHooks();

  WorkerGlobalScope* global_scope_;
  v8::Isolate* isolate_;
  PlainRefPointer<ScriptContextState> script_context_;
  PlainRefPointer<ScriptWorld> world_;
  RefString code_generation_message_;
  bool execution_forbidden_ = false;
  PlainRefPointer<RejectedPromiseTracker> pending_reports_;
  WorkerExecutionState* execution_state_ = nullptr;
  bool rejection_hooks_installed_ = false;
};

}  // namespace engine

#endif  // ENGINE_DOM_WORKERS_WORKER_SCRIPT_CONTROLLER_H_
