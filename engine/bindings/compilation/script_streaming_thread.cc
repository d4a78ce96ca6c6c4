/*
 * Runs script streaming tasks one after another on a single lazily made thread and records whether
 * one is running. PostTask sets the flag and queues RunScriptStreamingTask, which runs the task,
 * clears the flag through the global pointer and then calls the completion. One lock guards that
 * pointer, another the flag.
 */
#include "engine/bindings/compilation/script_streaming_thread.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/trace/trace_scope.h"
#include "runtime_base/threads/engine_threads.h"

namespace engine {

namespace {

constexpr char kStreamingThreadName[] = "ScriptStreamer";

// Guards g_shared_thread, which shutdown may clear while a task runs.
base::LockWord g_shared_lock;
ScriptStreamingThread* g_shared_thread = nullptr;

}  // namespace

ScriptStreamingThread* ScriptStreamingThread::Shared() {
  base::HeldLock held(&g_shared_lock);
  if (g_shared_thread == nullptr) g_shared_thread = new ScriptStreamingThread();
  return g_shared_thread;
}

ScriptStreamingThread::~ScriptStreamingThread() = default;

void ScriptStreamingThread::PostTask(std::unique_ptr<v8::ScriptCompiler::ScriptStreamingTask> task,
                                     base::BoundCallback after_task) {
  base::HeldLock held(&lock_);
  // Set under lock_, which TaskFinished also needs, so even a task that ends at once cannot clear
  // the flag before it is set.
  running_task_ = true;
  PlatformThread()->Runner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&RunScriptStreamingTask, std::move(task), std::move(after_task)));
}

base::LoopThread* ScriptStreamingThread::PlatformThread() {
  // Takes no lock itself, since PostTask calls it while holding lock_.
  if (thread_ == nullptr) {
    thread_ = runtime_base::CreateEngineThread(kStreamingThreadName);
    KILN_CHECK(thread_ != nullptr, "the script streaming thread could not be started");
  }
  return thread_.get();
}

bool ScriptStreamingThread::IsRunningTask() {
  base::HeldLock held(&lock_);
  return running_task_;
}

void ScriptStreamingThread::TaskFinished() {
  base::HeldLock held(&lock_);
  running_task_ = false;
}

void RunScriptStreamingTask(std::unique_ptr<v8::ScriptCompiler::ScriptStreamingTask> task,
                            base::BoundCallback after_task) {
  KILN_TRACE_SCOPE("kiln.engine", "RunScriptStreamingTask");
  task->Run();
  // The thread counts as idle before the owner is told, so that whoever the completion wakes sees
  // no task running.
  {
    // Held across TaskFinished so that shutdown cannot delete the object in between. The order is
    // g_shared_lock, then lock_.
    base::HeldLock held(&g_shared_lock);
    if (g_shared_thread != nullptr) g_shared_thread->TaskFinished();
  }
  after_task.RunOnce();
}

void ShutdownScriptStreamingThread() {
  ScriptStreamingThread* thread;
  {
    // Only the pointer is cleared under the lock. Deleting under it would block, as remaining
    // tasks need this lock to finish.
    base::HeldLock held(&g_shared_lock);
    thread = g_shared_thread;
    g_shared_thread = nullptr;
  }
  // The thread runs what was posted before it ends.
  delete thread;
}

}  // namespace engine
