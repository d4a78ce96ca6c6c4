// WorkerScriptDebugger: the thread debugger of worker threads. It tells the script inspector when
// a worker's script context comes and goes, reports uncaught worker errors, pauses and resumes a
// worker's debugger task loop, and carries the inspector's console operations (messages, clearing,
// letting a waiting worker run on) to the worker they name. Every operation is keyed by the
// worker's context group id.
//
//   WorkerScriptDebugger debugger(&inspector);
//   debugger.ContextCreated(worker, state);
//   debugger.ConsoleApiMessage(worker->context_group_id(), 8, message, url, line, column, trace);
//
// Workers register through `WorkerDebuggerTarget`, the part of a worker thread the debugger uses;
// the inspector is reached through `WorkerScriptInspector`. A dedicated worker thread's host
// (WorkerThreadScriptDebuggerHost) gives both: its thread, and the script engine's own debugger of
// the thread's instance. Operations on a group id that is not registered do nothing (and find no
// context).

#ifndef ENGINE_INSPECTOR_WORKER_SCRIPT_DEBUGGER_H_
#define ENGINE_INSPECTOR_WORKER_SCRIPT_DEBUGGER_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <unordered_map>

#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/heap/ref_string.h"

namespace engine {

class ScriptContextState;

// Console message sources and levels as the worker's reporting proxy takes them.
enum class WorkerConsoleSource : uint32_t { kScript = 1, kConsoleApi = 3 };
enum class WorkerConsoleLevel : uint32_t { kVerbose = 0, kInfo = 1, kWarning = 2, kError = 3 };

// The inspector's message levels.
inline constexpr int32_t kInspectorLevelDebug = 2;
inline constexpr int32_t kInspectorLevelError = 8;
inline constexpr int32_t kInspectorLevelWarning = 16;

WorkerConsoleLevel ConsoleLevelFromInspectorLevel(int32_t level);

// The inspector's view of a text.
struct InspectorStringView {
  bool is_8bit = true;
  uint64_t length = 0;
  const void* characters = nullptr;
};
InspectorStringView ToInspectorStringView(const RefString& text);
RefString FromInspectorStringView(const InspectorStringView& view);

// An uncaught error in a worker, as its error event carries it.
struct WorkerErrorReport {
  RefString unsanitized_message;
  RefString sanitized_message;
  std::unique_ptr<ScriptSourceLocation> location;
  // The thrown value (empty when it is not known).
  v8::Local<v8::Value> exception;
};

// What the debugger uses of a worker thread.
class WorkerDebuggerTarget {
 public:
  virtual ~WorkerDebuggerTarget() = default;
  virtual int32_t context_group_id() const = 0;
  virtual void ReportConsoleMessage(WorkerConsoleSource source, WorkerConsoleLevel level,
                                    const RefString& message,
                                    std::unique_ptr<ScriptSourceLocation> location) = 0;
  virtual RefString GlobalScopeUrl() const = 0;
  // The worker global scope's main-world script state, or null.
  virtual ScriptContextState* MainWorldScriptState() const = 0;
  // Runs the worker's debugger task loop until the debugger lets it go.
  virtual void RunPausedDebuggerLoop() = 0;
  virtual void set_paused_in_debugger(bool paused) = 0;
  virtual void ClearConsoleMessages() = 0;
};

// The script engine's inspector operations the debugger calls.
class WorkerScriptInspector {
 public:
  struct ContextInfo {
    ScriptContextState* context = nullptr;
    int32_t context_group_id = 0;
    InspectorStringView name;
    InspectorStringView origin;
  };
  struct ExceptionInfo {
    ScriptContextState* context = nullptr;
    InspectorStringView default_message;
    v8::Local<v8::Value> exception;
    InspectorStringView message;
    InspectorStringView url;
    int32_t line = 0;
    int32_t column = 0;
    std::unique_ptr<ScriptStackTrace> stack_trace;
    int32_t script_id = 0;
  };
  virtual ~WorkerScriptInspector() = default;
  virtual void ContextCreated(const ContextInfo& info) = 0;
  virtual void ContextDestroyed(ScriptContextState* context) = 0;
  virtual void ExceptionThrown(ExceptionInfo info) = 0;
};

class WorkerScriptDebugger {
 public:
  explicit WorkerScriptDebugger(WorkerScriptInspector* inspector) : inspector_(inspector) {}
  WorkerScriptDebugger(const WorkerScriptDebugger&) = delete;
  WorkerScriptDebugger& operator=(const WorkerScriptDebugger&) = delete;

  void ContextCreated(WorkerDebuggerTarget* worker, ScriptContextState* context);
  void ContextWillBeDestroyed(WorkerDebuggerTarget* worker, ScriptContextState* context);
  void ExceptionThrown(WorkerDebuggerTarget* worker, WorkerErrorReport report);
  // Passes a console message to the worker (nothing without one).
  static void ReportConsoleMessage(WorkerDebuggerTarget* worker, WorkerConsoleSource source,
                                   WorkerConsoleLevel level, const RefString& message,
                                   std::unique_ptr<ScriptSourceLocation> location);

  void RunMessageLoopOnPause(int32_t context_group_id);
  void QuitMessageLoopOnPause();
  // The main-world context of the group's worker, or null.
  ScriptContextState* EnsureDefaultContextInGroup(int32_t context_group_id) const;

  // Console operations of the inspector.
  void ConsoleApiMessage(int32_t context_group_id, int32_t level,
                         const InspectorStringView& message, const InspectorStringView& url,
                         int32_t line, int32_t column, const ScriptStackTrace* stack_trace);
  void ConsoleClear(int32_t context_group_id);
  void ResumeWaitingWorker(int32_t context_group_id);

  int32_t paused_context_group_id() const { return paused_group_; }
  WorkerDebuggerTarget* WorkerForGroup(int32_t context_group_id) const;

 private:
  WorkerScriptInspector* inspector_;
  int32_t paused_group_ = 0;
  std::unordered_map<int32_t, WorkerDebuggerTarget*> workers_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_WORKER_SCRIPT_DEBUGGER_H_
