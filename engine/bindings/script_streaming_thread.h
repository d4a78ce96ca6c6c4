// ScriptStreamingThread: the one shared background thread on which the script engine parses
// streamed scripts while they arrive; ScriptStreamingJob, one script's streaming (its source, the
// engine's streaming task and the completion posted back to its loading thread).
//
//   auto job = std::make_unique<engine::ScriptStreamingJob>(isolate, source_text, loading_runner,
//                                                           std::move(on_done));
//   job->Start();                        // the parse runs on the shared thread
//   ...on_done runs on the loading runner:
//   v8::MaybeLocal<v8::Script> script = job->Compile(context, origin);
//
// The thread is made through the engine platform on the first posted task and lives until
// ShutdownScriptStreamingThread; the busy flag is set when a task is posted and cleared when it
// has run (read and written under the thread's lock), and a task that ends after the shared object
// was shut down does not touch it (the global pointer is guarded by its own lock). PostTask runs
// on the loading (main) thread, RunScriptStreamingTask and the task's completion callback on the
// streaming thread. A job holds its whole source in memory and must outlive its streaming task;
// scripts that are parsed while their bytes arrive go through ScriptStreamer
// (engine/bindings/script_streamer.h).

#ifndef ENGINE_BINDINGS_SCRIPT_STREAMING_THREAD_H_
#define ENGINE_BINDINGS_SCRIPT_STREAMING_THREAD_H_

#include <v8.h>

#include <memory>
#include <string>

#include "base/callback/bound_callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/sync/held_lock.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_runner.h"
#include "engine/bindings/streamed_script.h"

namespace engine {

class ScriptStreamingJob final : public StreamedScript {
 public:
  // Streams `source` (UTF-8) for `isolate`; `on_done` runs on `loading_runner` once the parse
  // finished on the streaming thread.
  ScriptStreamingJob(v8::Isolate* isolate, std::string source,
                     base::RefPtr<base::TaskRunner> loading_runner, base::BoundCallback on_done);
  ~ScriptStreamingJob();
  ScriptStreamingJob(const ScriptStreamingJob&) = delete;
  ScriptStreamingJob& operator=(const ScriptStreamingJob&) = delete;

  // Makes the engine's streaming task and hands it to the shared thread. Once only.
  void Start();
  // Called on the streaming thread when the engine's task has run.
  void StreamingCompletedOnBackgroundThread();
  // The compiled script, on the loading thread after `on_done` ran.
  v8::MaybeLocal<v8::Script> Compile(v8::Local<v8::Context> context,
                                     const v8::ScriptOrigin& origin);
  bool CanCompileStreamed() const override { return streamed_ != nullptr; }
  // Compiles from the job's own source (which `full_source` repeats).
  v8::MaybeLocal<v8::Script> CompileStreamed(v8::Local<v8::Context> context,
                                             v8::Local<v8::String> full_source,
                                             const v8::ScriptOrigin& origin) override {
    return Compile(context, origin);
  }
  // A short description of the script for traces.
  std::string TraceDescription() const;

 private:
  v8::Isolate* isolate_;
  std::string source_;
  base::RefPtr<base::TaskRunner> loading_runner_;
  base::BoundCallback on_done_;
  std::unique_ptr<v8::ScriptCompiler::StreamedSource> streamed_;
};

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
  // The lock that guards the busy flag, for callers that decide under it.
  base::LockWord* lock() { return &lock_; }
  // The busy flag; the caller holds lock().
  bool LockedIsRunningTask() const { return running_task_; }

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

#endif  // ENGINE_BINDINGS_SCRIPT_STREAMING_THREAD_H_
