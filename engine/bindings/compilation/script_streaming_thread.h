// ScriptStreamingThread: the one shared background thread on which the script engine parses
// streamed scripts while they arrive (engine/bindings/compilation/script_streamer.h makes the
// tasks).
//
//   ScriptStreamingThread::Shared()->PostTask(std::move(engine_task),
//                                             base::BindOnce(&TellTheLoader, ...));
//   ...the engine's task runs on the shared thread, then the callback, also there
//
// The thread is made through the engine platform on the first posted task and lives until
// ShutdownScriptStreamingThread; the busy flag is set when a task is posted and cleared when it
// has run (read and written under the thread's lock), and a task that ends after the shared object
// was shut down does not touch it (the global pointer is guarded by its own lock). PostTask runs
// on the loading (main) thread, RunScriptStreamingTask and the task's completion callback on the
// streaming thread.

#ifndef ENGINE_BINDINGS_COMPILATION_SCRIPT_STREAMING_THREAD_H_
#define ENGINE_BINDINGS_COMPILATION_SCRIPT_STREAMING_THREAD_H_

#include <v8.h>

#include <memory>

#include "base/callback/bound_callback.h"
#include "base/sync/held_lock.h"
#include "base/tasks/loop_thread.h"

namespace engine {

class ScriptStreamingThread {
 public:
  // The shared object, made on first use (null after shutdown until used again).
  static ScriptStreamingThread* Shared();

  // Marks the thread busy and posts the task to it (ownership passes to the thread's runner);
  // `after_task` runs there once the task has run and the thread counts as idle again.
  void PostTask(std::unique_ptr<v8::ScriptCompiler::ScriptStreamingTask> task,
                base::BoundCallback after_task);
  // The platform thread, made on the first call.
  base::LoopThread* PlatformThread();
  bool IsRunningTask();

  // Clears the running flag (from the streaming thread).
  void TaskFinished();

  ~ScriptStreamingThread();

 private:
  friend void ShutdownScriptStreamingThread();
  ScriptStreamingThread() = default;

  base::LockWord lock_;
  bool running_task_ = false;
  std::unique_ptr<base::LoopThread> thread_;
};

// The body of a posted streaming task on the streaming thread (see above).
void RunScriptStreamingTask(std::unique_ptr<v8::ScriptCompiler::ScriptStreamingTask> task,
                            base::BoundCallback after_task);

// Clears the shared object (its thread runs what was posted, then ends). Loading thread only.
void ShutdownScriptStreamingThread();

}  // namespace engine

#endif  // ENGINE_BINDINGS_COMPILATION_SCRIPT_STREAMING_THREAD_H_
