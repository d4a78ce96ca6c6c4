// RuntimeLoopBridge: joins the script runtime's event loop to the owning thread's TaskLoop. A
// polling thread of its own blocks until the runtime loop has something to do (an event on its
// backend descriptor, or its next timer due), then posts one task to the owning thread, which
// runs one non-blocking iteration of the runtime loop and lets the polling thread wait again.
//
//   app::RuntimeLoopBridge bridge(app::RuntimeLoopBridge::kMainProcess, uv_default_loop());
//   ...the script environment exists:
//   bridge.SetEnvironment(environment, isolate, context);
//   bridge.PrepareLoop();          // keep-alive handle, semaphore, polling thread
//   bridge.StartPolling();         // needs the thread's current task runner
//   ...the owning TaskLoop runs; timers, promises and file reads of scripts complete...
//   // the destructor stops and joins the polling thread, even while it blocks in a poll
//
// One poll is outstanding at a time: each iteration on the owning thread ends by handing the
// loop's next timeout to the polling thread and waking it once (the timeout is read on the owning
// thread, so the polling thread never reads the loop's state). The poll consumes nothing: it waits
// for the loop's own descriptor to become readable, and the loop takes the events itself in the
// iteration that follows. Scripts that run outside an iteration (a page's own scripts, an event
// raised from a task) may set timers the waiting poll does not know of: when the outermost script
// call of the environment's isolate ends outside an iteration and the loop's next timeout is now
// sooner than the poll's, the poll is woken; so it is when a microtask checkpoint ends, since
// reactions that a checkpoint of the engine runs end no script call (WakeUp may also be called
// directly). Work that such scripts defer to the runtime's tick queue (a socket's connect, a
// request's first write) would wait for an unrelated callback of the loop: when the outermost call
// or checkpoint ends outside an iteration, one task is posted that runs the queue in a callback
// scope of the environment. Tasks posted by the bridge carry a weak link: once the bridge is gone
// they do nothing.
//
// Threads: everything but the polling loop runs on the owning thread. The bridge owns its polling
// thread and, for a worker, its own loop; the environment is not owned.

#ifndef APP_API_PROCESS_RUNTIME_LOOP_BRIDGE_H_
#define APP_API_PROCESS_RUNTIME_LOOP_BRIDGE_H_

#include <stdint.h>
#include <uv.h>

#include <atomic>
#include <string>
#include <vector>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "base/tasks/task_runner.h"

namespace node {
class Environment;
class IsolateData;
}  // namespace node

namespace app {

// The folder beside the executable that holds the program's own resources.
inline constexpr char16_t kResourcesFolderName[] = u"resources";
// The archive in the resources folder that holds the start scripts, one folder per process kind.
inline constexpr char16_t kStartScriptArchiveName[] = u"internal.kiln";
// The start script's name inside its process kind's folder.
inline constexpr char16_t kStartScriptName[] = u"init.js";
// Properties set on the process object of every environment.
inline constexpr char kProcessTypeProperty[] = "type";
inline constexpr char kResourcesPathProperty[] = "resourcesPath";
inline constexpr char kPageResourcesPathProperty[] = "pageResourcesPath";
inline constexpr char kHelperProgramProperty[] = "helperExecPath";

class RuntimeLoopBridge {
 public:
  enum Kind : uint32_t { kMainProcess = 0, kPage = 1, kWorker = 2 };

  // `loop` is the loop to drive; a worker (kWorker) passes null and the bridge makes its own.
  RuntimeLoopBridge(Kind kind, uv_loop_t* loop);
  RuntimeLoopBridge(const RuntimeLoopBridge&) = delete;
  RuntimeLoopBridge& operator=(const RuntimeLoopBridge&) = delete;
  // Stops and joins the polling thread (see the file comment); a prepared loop's keep-alive
  // handle is closed, a worker's own loop freed. Owning thread.
  virtual ~RuntimeLoopBridge();

  // Starts the keep-alive handle, the semaphore and the polling thread. Once.
  void PrepareLoop();
  // Takes the calling thread's current task runner (a fatal trap without one; the first one taken
  // stays) and runs one iteration, which starts the first poll. Until then iterations start no
  // poll.
  void StartPolling();
  // One non-blocking iteration of the runtime loop inside the environment's engine scopes, then
  // the next poll. Without an environment it returns at once and no poll starts.
  void RunOnce();
  // Makes a blocked poll return, so the next iteration sees timers set outside one.
  void WakeUp();

  // The environment the iterations run in. `isolate` may be null for a loop that runs no
  // scripts (the iterations then enter no engine scope). Not owned.
  void SetEnvironment(node::Environment* environment, v8::Isolate* isolate,
                      v8::Local<v8::Context> context);
  // Lets the iterations run for a loop that carries no script environment (native work only).
  void AttachWithoutScripts() { attached_ = true; }

  // Creates the script runtime's environment on `context` with the program's arguments, the
  // start script's path inserted second, and the process-object properties above. A worker's
  // environment does not own the process's state.
  node::Environment* CreateEnvironment(node::IsolateData* names, v8::Local<v8::Context> context);

  Kind kind() const { return kind_; }
  uv_loop_t* loop() const { return loop_; }
  node::Environment* environment() const { return environment_; }
  // The context of that environment; empty without one.
  v8::Local<v8::Context> context() const {
    return isolate_ != nullptr ? context_.Get(isolate_) : v8::Local<v8::Context>();
  }
  // How many polls have handed work to the owning thread.
  uint64_t poll_count() const { return poll_count_.load(std::memory_order_relaxed); }

  // The process kind's name as the start script's folder and the process object name it.
  static const char16_t* ProcessTypeName(Kind kind);
  // The resources folder: the executable's folder with kResourcesFolderName added.
  static base::FilePath GetResourcesDirectory();
  // resources/internal.kiln/<kind>/init.js.
  static base::FilePath GetStartScriptPath(Kind kind);

 protected:
  // Blocks until the loop's descriptor is readable or `timeout_ms` has passed (-1: no limit).
  virtual void PollEvents(int timeout_ms);

 private:
  static void RunPollingThread(void* bridge);
  // The isolate's outermost script call ended: wakes the poll when a timer set outside an
  // iteration is due before the poll would return.
  static void OnScriptCallCompleted(v8::Isolate* isolate);
  // A microtask checkpoint of the isolate ended: the same, for timers its reactions set.
  static void OnMicrotasksCompleted(v8::Isolate* isolate, void* data);
  void WakeForSoonerTimeout();
  // Posts one run of the environment's tick queue (RunTicks) to the owning thread, unless one is
  // posted already or the call ended inside an iteration.
  void PostTickRun();
  // Runs the tick queue and microtasks of the environment in a callback scope of its own.
  void RunTicks();

  const Kind kind_;
  base::RefPtr<base::TaskRunner> task_runner_;
  uv_loop_t* loop_;
  bool owns_loop_ = false;
  std::atomic<bool> stopping_{false};
  bool prepared_ = false;
  uv_async_t keep_alive_{};
  uv_thread_t polling_thread_{};
  uv_sem_t wake_{};
  int poll_descriptor_ = -1;
  // The timeout of the next poll, written before each post of the semaphore. Atomic: a second
  // environment's first iteration may hand over a timeout while a poll is still outstanding.
  std::atomic<int> next_timeout_ms_{-1};
  // True while an iteration runs the loop (its script calls need no wake).
  bool in_iteration_ = false;
  // A RunTicks task is posted and has not run yet.
  bool tick_run_posted_ = false;
  // RunTicks is running the queue (the calls it makes post no second run).
  bool running_ticks_ = false;
  std::atomic<uint64_t> poll_count_{0};
  node::Environment* environment_ = nullptr;
  bool attached_ = false;
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> context_;
  base::WeakLink<RuntimeLoopBridge> self_;
  base::WeakLinkIssuerFor<RuntimeLoopBridge> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_PROCESS_RUNTIME_LOOP_BRIDGE_H_
