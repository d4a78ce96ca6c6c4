// MainThreadScriptDebuggerHost: the script debugger host of the main thread's engine instance,
// which runs the documents of all frames. A context group of its debugger is a local frame tree,
// named by the frame id of its local root. It announces the frames' script contexts, runs the
// pause loop while the debugger is paused, passes console-method messages to the frame console,
// mutes feature counting while the debugger evaluates, and lets other threads run a task on the
// main thread at the next script interrupt.
//
//   MainThreadScriptDebuggerHost* host = MainThreadScriptDebuggerHost::EnsureForEngine(isolate);
//   host->SetPauseLoop(std::make_unique<MyPauseLoop>());
//   MainThreadScriptDebuggerHost::InterruptAndRun(std::move(task));   // from any thread
//
// The page process makes the host when its engine instance starts (app/api/page_process_client.cc),
// so every context is announced as it is made and every script compiled is known to a tool that
// attaches later; where no host was made then (an engine without the page process), the first
// inspection session makes it and announces the main-world contexts of its frame tree that exist.
// The instance's data owns it and destroys it first when the instance goes. Everything but
// InterruptAndRun runs on the main thread.

#ifndef ENGINE_INSPECTOR_MAIN_THREAD_SCRIPT_DEBUGGER_HOST_H_
#define ENGINE_INSPECTOR_MAIN_THREAD_SCRIPT_DEBUGGER_HOST_H_

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "base/callback/bound_callback.h"
#include "engine/inspector/script_debugger_host.h"

namespace runtime_base {
class SecurityOrigin;
}  // namespace runtime_base

namespace engine {

class ErrorEvent;
class Frame;
class FrameMessageConsole;
class InProcessFrame;
class ScriptContextState;

// Tells `console`'s client of a message from `location` (may be null).
void ReportToClient(FrameMessageConsole* console, int32_t source, int32_t level,
                    const RefString& message, const ScriptSourceLocation* location);

// Tasks to run at the next script interrupt, first in first out; any thread pushes, the main
// thread runs them.
class InterruptTaskQueue {
 public:
  struct Task {
    base::BoundCallback callback;
  };
  InterruptTaskQueue() = default;
  ~InterruptTaskQueue();
  InterruptTaskQueue(const InterruptTaskQueue&) = delete;
  InterruptTaskQueue& operator=(const InterruptTaskQueue&) = delete;

  // Takes `*task` unless the queue is stopped (then `*task` stays with the caller).
  void Push(std::unique_ptr<Task>* task);
  // Runs the tasks queued, one at a time, outside the lock.
  static void RunAll(v8::Isolate* isolate, void* queue);
  void Stop();

 private:
  uint32_t first_word_ = 0;
  std::mutex lock_;
  std::condition_variable condition_;
  std::deque<std::unique_ptr<Task>> tasks_;
  bool stopped_ = false;
};

// The script engine instance's heap figures, in bytes, as the console's memory value shows them.
struct HeapUsageInfo {
  static HeapUsageInfo Of(v8::Isolate* isolate);
  // A new script object in `context` with the figures as its members (empty when none could be
  // made): usedHeapSize, totalHeapSize, heapSizeLimit.
  v8::Local<v8::Object> ToScriptObject(v8::Local<v8::Context> context) const;

  double used_size = 0;
  double total_size = 0;
  double size_limit = 0;
};

// The nested loop the embedding runs while the debugger is paused.
class DebuggerPauseLoop {
 public:
  virtual ~DebuggerPauseLoop() = default;
  // Runs until Quit (processing debugger messages only).
  virtual void Run(InProcessFrame* frame) = 0;
  virtual void Quit() = 0;
  // Lets a frame waiting for the debugger go on (null: none known).
  virtual void ResumeWaitingFrame(InProcessFrame* frame) = 0;
};

class MainThreadScriptDebuggerHost final : public ScriptDebuggerHost {
 public:
  explicit MainThreadScriptDebuggerHost(v8::Isolate* isolate);
  ~MainThreadScriptDebuggerHost() override;

  // The host of the main engine instance, or null.
  static MainThreadScriptDebuggerHost* Instance();
  // The host of `isolate` (the main engine instance), made and installed when there is none; the
  // main-world contexts of `frame`'s local frame tree that exist already are announced.
  static MainThreadScriptDebuggerHost* EnsureForEngine(v8::Isolate* isolate, Frame* frame);
  // The process-wide lock that orders InterruptAndRun against the host's life.
  static std::mutex& InstanceLock();

  static int32_t ContextGroupIdOfFrame(Frame* frame);
  void AnnounceContext(ScriptContextState* state, InProcessFrame* frame,
                       const runtime_base::SecurityOrigin* origin);
  void WithdrawContext(ScriptContextState* state);
  // Tells the debugger of an uncaught error of a document's context: the thrown value the event's
  // wrapper holds, with the event's message and place. Nothing for another kind of context, a
  // document without a frame, or an event without a world. (The document has put the message on
  // its console already.)
  void ReportErrorEvent(ExecutionContext* context, ErrorEvent* event);
  void SetPauseLoop(std::unique_ptr<DebuggerPauseLoop> loop);
  // Runs `task` on the main thread at the next script interrupt; a task that cannot be queued
  // (no host) is released unrun. Any thread.
  static void InterruptAndRun(std::unique_ptr<InterruptTaskQueue::Task> task);

  // The text describing a context to the debugger's clients (a JSON object).
  static RefString AuxiliaryContextText(bool main_world, InProcessFrame* frame);

  bool paused() const { return paused_; }
  bool has_pause_loop() const { return pause_loop_ != nullptr; }

  // ScriptDebuggerHost:
  // The base functions, then the three document queries (console_command_line_functions.cc).
  void InstallCommandLineFunctions(v8::Local<v8::Context> context,
                                   v8::Local<v8::Object> command_line) override;
  int32_t ContextGroupIdOf(ExecutionContext* context) override;
  void ReportConsoleMessage(ExecutionContext* context, int32_t source, int32_t level,
                            const RefString& message,
                            const ScriptSourceLocation* location) override;

  // ScriptDebuggerHost, what the debugger asks:
  void RunPauseLoop(int32_t group) override;
  void QuitPauseLoop() override;
  void SuppressFeatureCounting(int32_t group) override;
  void ResumeFeatureCounting(int32_t group) override;
  v8::Local<v8::Context> GroupDefaultContext(int32_t group) override;
  void BeginEnsureAllContexts(int32_t group) override;
  void EndEnsureAllContexts(int32_t group) override;
  bool ScriptsMayRun(int32_t group) override;
  void ResumeStartupWait(int32_t group) override;
  void ForwardConsoleCall(int32_t group, int32_t level, const RefString& message,
                          const RefString& url, uint32_t line, uint32_t column) override;
  void ClearConsoleMessages(int32_t group) override;
  v8::Local<v8::Value> HeapUsageValue(v8::Isolate* isolate,
                                      v8::Local<v8::Context> context) override;

  // EngineDebuggerLink:
  void ContextCreated(ScriptContextState* context, const void* frame,
                      const runtime_base::SecurityOrigin* origin) override;
  void ContextWillBeDestroyed(ScriptContextState* context) override { WithdrawContext(context); }
  void ErrorEventReported(ExecutionContext* context, ErrorEvent* event) override {
    ReportErrorEvent(context, event);
  }

 private:
  void AnnounceFrameTree(Frame* frame);
  static InProcessFrame* FrameOfGroup(int32_t group);

  std::unique_ptr<DebuggerPauseLoop> pause_loop_;
  std::unique_ptr<InterruptTaskQueue> task_queue_;
  bool paused_ = false;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_MAIN_THREAD_SCRIPT_DEBUGGER_HOST_H_
