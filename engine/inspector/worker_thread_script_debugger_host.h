// WorkerThreadScriptDebuggerHost: the script debugger host of one dedicated worker thread's engine
// instance, the worker sibling of MainThreadScriptDebuggerHost. The worker is the instance's one
// context group; its scope's script context is announced to the debugger, the debugger's pause
// loop runs the worker thread's debugger queue, and the session a client opens through the
// worker's debug proxy sends its replies and notifications back through the worker thread to the
// page's thread.
//
//   WorkerThreadScriptDebuggerHost::InstallForWorkerThreads();   // once, before clients connect
//   ... a client connects to a worker's WorkerDebugProxy: the worker thread makes its host, opens
//   ... a session and runs the messages posted for it there ...
//
// The worker thread makes the host (through the maker installed here) when the first session
// opens, and destroys it after its scope is disposed, before its engine instance goes. Everything
// but InstallForWorkerThreads runs on the worker's thread.

#ifndef ENGINE_INSPECTOR_WORKER_THREAD_SCRIPT_DEBUGGER_HOST_H_
#define ENGINE_INSPECTOR_WORKER_THREAD_SCRIPT_DEBUGGER_HOST_H_

#include <stdint.h>
#include <v8.h>

#include <memory>

#include "engine/heap/ref_string.h"
#include "engine/inspector/script_debugger_host.h"
#include "engine/inspector/worker_script_debugger.h"

namespace engine {

class DedicatedWorkerThread;
class ErrorEvent;
class WorkerGlobalScope;

class WorkerThreadScriptDebuggerHost final : public ScriptDebuggerHost {
 public:
  // The worker's context group: the instance runs nothing else.
  static constexpr int32_t kContextGroupId = 1;

  WorkerThreadScriptDebuggerHost(v8::Isolate* isolate, DedicatedWorkerThread* thread,
                                 WorkerGlobalScope* scope);
  ~WorkerThreadScriptDebuggerHost() override;

  // Lets every dedicated worker thread make its host when a session first opens. Any thread.
  static void InstallForWorkerThreads();

  // The session of the worker's connected client (a new one replaces an open one).
  void OpenSession();
  void CloseSession();
  bool has_session() const { return session_ != nullptr; }
  void DispatchSessionMessage(const RefString& message);

  // An error the worker's scope did not handle: the session hears it as an uncaught exception.
  void WorkerErrorReported(ErrorEvent* event);

  // The scope's script context came or is about to go.
  void WorkerContextCreated(ScriptContextState* context);
  void WorkerContextWillBeDestroyed(ScriptContextState* context);

  // ScriptDebuggerHost:
  int32_t ContextGroupIdOf(ExecutionContext* context) override;
  // A worker has no console of its own: its client hears console calls through the session.
  void ReportConsoleMessage(ExecutionContext* context, int32_t source, int32_t level,
                            const RefString& message,
                            const ScriptSourceLocation* location) override {}
  void RunPauseLoop(int32_t group) override;
  void QuitPauseLoop() override;
  void ResumeStartupWait(int32_t group) override;
  v8::Local<v8::Context> GroupDefaultContext(int32_t group) override;
  void ForwardConsoleCall(int32_t group, int32_t level, const RefString& message,
                          const RefString& url, uint32_t line, uint32_t column) override;
  void ClearConsoleMessages(int32_t group) override;

 private:
  class Target;
  class Inspector;
  class SessionChannel;

  DedicatedWorkerThread* thread_;
  WorkerGlobalScope* scope_;
  std::unique_ptr<Target> target_;
  std::unique_ptr<Inspector> inspector_;
  std::unique_ptr<SessionChannel> channel_;
  std::unique_ptr<WorkerScriptDebugger> worker_debugger_;
  std::unique_ptr<ScriptDebugger> session_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_WORKER_THREAD_SCRIPT_DEBUGGER_HOST_H_
