// ScriptDebuggerHost: the client of an engine instance's own script debugger (the engine module's
// inspector). It creates and owns the debugger, answers its questions (value subtypes, what is
// inspectable, the time, repeating timers, console timing, user gestures), forwards what happens in
// the engine that the debugger cannot see (contexts, idle periods, asynchronous tasks, unhandled
// rejections), and opens the debugger sessions of inspection connections.
//
//   auto host = std::make_unique<engine::MainThreadScriptDebuggerHost>(isolate);
//   engine::ScriptDebuggerHost::FromEngineInstance(isolate);       // the host, or null
//   std::unique_ptr<engine::ScriptDebugger> session = host->Connect(group, &channel, state);
//
// The host is the engine instance's debugger link (EngineDebuggerLink), so the binding runtime
// reaches it from an engine instance; whoever installs it removes it before it goes. The context
// groups and the console are the subclass's (a group per local frame tree on the main thread).
// A host serves one engine instance on that instance's thread; its timers run on that thread's
// task runner. No locking.

#ifndef ENGINE_INSPECTOR_SCRIPT_DEBUGGER_HOST_H_
#define ENGINE_INSPECTOR_SCRIPT_DEBUGGER_HOST_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <vector>

#include "base/callback/code_location.h"
#include "base/time/time_values.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/script_debugger.h"

namespace v8_inspector {
class V8Inspector;
}  // namespace v8_inspector

namespace engine {

class EngineDebuggerClient;
class ExecutionContext;
class GestureTokenScope;
class ScriptDebuggerHost;

// The engine module's own debugger of one engine instance.
using ScriptEngineDebugger = v8_inspector::V8Inspector;

// One repeating timer the debugger asked for: it posts its task on the task runner of the thread
// it was started on and calls the owner's OnTimerFired with itself at each firing. Stopping, or
// destroying the timer, makes a posted task find nothing to run.
class DebuggerTimer {
 public:
  DebuggerTimer(ScriptDebuggerHost* owner, void (ScriptDebuggerHost::*fired)(DebuggerTimer*));
  ~DebuggerTimer();
  DebuggerTimer(const DebuggerTimer&) = delete;
  DebuggerTimer& operator=(const DebuggerTimer&) = delete;

  // Fires first after `first_delay`, then every `interval`. Without a task runner on this thread
  // the timer stays idle.
  void StartRepeating(base::Duration first_delay, base::Duration interval,
                      const base::CodeLocation& location);
  void Stop();
  bool IsActive() const;

 private:
  struct State;
  static void Post(const std::shared_ptr<State>& state, base::Duration delay);
  static void Run(const std::weak_ptr<State>& weak, uint64_t generation);
  std::shared_ptr<State> state_;
};

// The host is the engine debugger's client through a private adapter (EngineDebuggerClient), so
// that only this library reads the engine debugger's own header.
class ScriptDebuggerHost : public EngineDebuggerLink, public ScriptInspector {
 public:
  using TimerCallback = void (*)(void*);

  explicit ScriptDebuggerHost(v8::Isolate* isolate);
  ~ScriptDebuggerHost() override;
  ScriptDebuggerHost(const ScriptDebuggerHost&) = delete;
  ScriptDebuggerHost& operator=(const ScriptDebuggerHost&) = delete;

  // The host installed as `isolate`'s debugger link; null for a null instance, an instance
  // without data, or one whose link is not a host.
  static ScriptDebuggerHost* FromEngineInstance(v8::Isolate* isolate);
  // Idle periods of the instance (nothing without a host).
  static void NotifyIdleStarted(v8::Isolate* isolate);
  static void NotifyIdleFinished(v8::Isolate* isolate);

  v8::Isolate* engine_instance() const { return isolate(); }
  ScriptEngineDebugger* debugger() const { return debugger_.get(); }

  // A recurring asynchronous task named `name` (a null name: an empty one) was scheduled.
  void NotifyAsyncTaskScheduled(const RefString& name, void* task);
  // Reports an unhandled rejection to the debugger (the page's error hooks tell the console); the
  // id names it for RevokePromiseRejection.
  uint32_t ReportPromiseRejection(v8::Local<v8::Context> context, const RefString& message,
                                  v8::Local<v8::Value> exception,
                                  std::unique_ptr<ScriptSourceLocation> location);
  void RevokePromiseRejection(v8::Local<v8::Context> context, uint32_t exception_id);

  // What the debugger asks (the engine module's client operations forward here).
  void OpenGestureScope();
  void CloseGestureScope();
  // "node" for a wrapper of a node, "array" for a wrapper of a list-like collection, "error" for
  // a wrapper of a DOM exception; null for anything else.
  RefString ValueSubtypeText(v8::Local<v8::Value> value);
  bool ShowsAccessorsAsProperties(v8::Local<v8::Value> value);
  bool IsObjectInspectable(v8::Local<v8::Object> object);
  double CurrentTimeMilliseconds();
  void AddRepeatingTimer(double interval, TimerCallback callback, void* data);
  void StopRepeatingTimer(void* data);
  void OnTimerFired(DebuggerTimer* timer);
  void ConsoleTimerStarted(const RefString& label);
  void ConsoleTimerEnded(const RefString& label);
  void EmitConsoleStamp(const RefString& label);
  // Adds this program's own functions to the console's command-line scope: listing a target's
  // event listeners, and starting and stopping the printing of its events
  // (console_command_line_functions.cc).
  virtual void InstallCommandLineFunctions(v8::Local<v8::Context> context,
                                           v8::Local<v8::Object> command_line);

  // The host's own operations, answered by the subclass.
  virtual int32_t ContextGroupIdOf(ExecutionContext* context) = 0;
  virtual void ReportConsoleMessage(ExecutionContext* context, int32_t source, int32_t level,
                                    const RefString& message,
                                    const ScriptSourceLocation* location) = 0;

  // ScriptInspector: a session of the engine debugger for one inspection connection.
  std::unique_ptr<ScriptDebugger> Connect(int32_t context_group_id, ScriptDebuggerChannel* channel,
                                          const RefString& state) override;

  size_t timer_count() const { return timers_.size(); }

  // What the debugger asks about context groups; the main thread's host answers (here: nothing
  // to pause, no default context, scripts may run).
  virtual void RunPauseLoop(int32_t group) {}
  virtual void QuitPauseLoop() {}
  virtual void ResumeStartupWait(int32_t group) {}
  virtual void SuppressFeatureCounting(int32_t group) {}
  virtual void ResumeFeatureCounting(int32_t group) {}
  virtual v8::Local<v8::Context> GroupDefaultContext(int32_t group) {
    return v8::Local<v8::Context>();
  }
  virtual void BeginEnsureAllContexts(int32_t group) {}
  virtual void EndEnsureAllContexts(int32_t group) {}
  virtual bool ScriptsMayRun(int32_t group) { return true; }
  // A console method's message: `level` is the engine's message level.
  virtual void ForwardConsoleCall(int32_t group, int32_t level, const RefString& message,
                                  const RefString& url, uint32_t line, uint32_t column) {}
  virtual void ClearConsoleMessages(int32_t group) {}
  virtual v8::Local<v8::Value> HeapUsageValue(v8::Isolate* isolate,
                                              v8::Local<v8::Context> context) {
    return v8::Local<v8::Value>();
  }

  // EngineDebuggerLink:
  std::unique_ptr<ScriptStackTrace> CaptureStackTrace(bool full) override;
  uint32_t PromiseRejected(v8::Local<v8::Context> context, const RefString& message,
                           v8::Local<v8::Value> reason,
                           std::unique_ptr<ScriptSourceLocation> location) override {
    return ReportPromiseRejection(context, message, reason, std::move(location));
  }
  void PromiseRejectionRevoked(v8::Local<v8::Context> context, uint32_t id) override {
    RevokePromiseRejection(context, id);
  }
  void AsyncTaskScheduled(const char* name, const void* task) override;
  void AsyncTaskStarted(const void* task) override;
  void AsyncTaskFinished(const void* task) override;
  void AsyncTaskCanceled(const void* task) override;
  void ResetContextGroup(uint64_t group_id) override;

  // The texts of rejection reports.
  static constexpr char kDefaultRejectionMessage[] = "Uncaught (in promise)";
  static constexpr char kRejectionPrefix[] = "Uncaught ";
  static constexpr char kRejectionInsert[] = " (in promise)";
  static constexpr char kRevokedRejectionMessage[] = "Handler added to rejected promise";
  // The rejection message as reported: the default one for a null or empty message, the insert
  // after the prefix's first 8 characters when the message begins with the whole prefix.
  static RefString RejectionMessageText(const RefString& message);

 private:
  std::unique_ptr<EngineDebuggerClient> client_;
  std::unique_ptr<ScriptEngineDebugger> debugger_;
  std::vector<std::unique_ptr<DebuggerTimer>> timers_;
  std::vector<TimerCallback> timer_callbacks_;
  std::vector<void*> timer_data_;
  // The timer whose callback runs now and whether it was stopped meanwhile: its deletion waits
  // until the callback returns.
  DebuggerTimer* firing_timer_ = nullptr;
  std::unique_ptr<DebuggerTimer> stopped_while_firing_;
  std::unique_ptr<GestureTokenScope> user_gesture_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_SCRIPT_DEBUGGER_HOST_H_
