/*
 * Runs the script engine's streaming parse on one shared background thread and brings the
 * completion back to the loading thread. Start wraps the job's source in a stream and posts the
 * engine's task; RunScriptStreamingTask runs it, clears the busy flag and then calls the job,
 * which posts on_done to its loading runner. Only after that may Compile use the parsed result.
 * Two locks are involved: g_shared_lock guards the global pointer, and each thread object's lock_
 * guards its busy flag.
 */
#include "engine/bindings/script_streaming_thread.h"

#include <string.h>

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

// The whole source handed over in one piece.
class InMemorySourceStream final : public v8::ScriptCompiler::ExternalSourceStream {
 public:
  // Keeps only a pointer, so the string must stay unchanged and alive while the engine reads from
  // the stream.
  explicit InMemorySourceStream(const std::string* source) : source_(source) {}
  size_t GetMoreData(const uint8_t** src) override {
    // Returning 0 ends the stream. A 10-byte source gives 10 on the first call and 0 on the next;
    // an empty source gives 0 at once.
    if (delivered_ || source_->empty()) return 0;
    delivered_ = true;
    auto* copy = new uint8_t[source_->size()];  // the engine takes ownership
    memcpy(copy, source_->data(), source_->size());
    *src = copy;
    return source_->size();
  }

 private:
  const std::string* source_;
  bool delivered_ = false;
};

}  // namespace

ScriptStreamingJob::ScriptStreamingJob(v8::Isolate* isolate, std::string source,
                                       base::RefPtr<base::TaskRunner> loading_runner,
                                       base::BoundCallback on_done)
    : isolate_(isolate),
      source_(std::move(source)),
      loading_runner_(std::move(loading_runner)),
      on_done_(std::move(on_done)) {}

// Members die in reverse order of declaration, so streamed_, whose stream points at source_, goes
// before source_ does.
ScriptStreamingJob::~ScriptStreamingJob() = default;

void ScriptStreamingJob::Start() {
  // A second start would replace the StreamedSource that a running task may still be using.
  KILN_CHECK(streamed_ == nullptr, "a streaming job starts once");
  // From here CanCompileStreamed returns true although the parse may still be running, so it does
  // not replace waiting for on_done.
  streamed_ = std::make_unique<v8::ScriptCompiler::StreamedSource>(
      std::make_unique<InMemorySourceStream>(&source_), v8::ScriptCompiler::StreamedSource::UTF8);
  std::unique_ptr<v8::ScriptCompiler::ScriptStreamingTask> task(
      v8::ScriptCompiler::StartStreaming(isolate_, streamed_.get()));
  ScriptStreamingThread::Shared()->PostTask(
      std::move(task),
      base::BindOnce([](ScriptStreamingJob* job) { job->StreamingCompletedOnBackgroundThread(); },
                     this));
}

void ScriptStreamingJob::StreamingCompletedOnBackgroundThread() {
  // Must stay the streaming thread's last use of the job: once on_done runs, the loading thread is
  // free to destroy it.
  loading_runner_->PostTask(KILN_FROM_HERE, std::move(on_done_));
}

v8::MaybeLocal<v8::Script> ScriptStreamingJob::Compile(v8::Local<v8::Context> context,
                                                       const v8::ScriptOrigin& origin) {
  // The engine wants the whole text next to the streamed result. If the string cannot be made, the
  // caller gets an empty script.
  v8::Local<v8::String> full;
  if (!v8::String::NewFromUtf8(isolate_, source_.data(), v8::NewStringType::kNormal,
                               static_cast<int>(source_.size()))
           .ToLocal(&full)) {
    return {};
  }
  return v8::ScriptCompiler::Compile(context, streamed_.get(), full, origin);
}

std::string ScriptStreamingJob::TraceDescription() const {
  return "script of " + std::to_string(source_.size()) + " bytes";
}

ScriptStreamingThread* ScriptStreamingThread::Shared() {
  base::HeldLock held(&g_shared_lock);
  if (g_shared_thread == nullptr) g_shared_thread = new ScriptStreamingThread();
  return g_shared_thread;
}

ScriptStreamingThread::~ScriptStreamingThread() = default;

void ScriptStreamingThread::PostTask(std::unique_ptr<v8::ScriptCompiler::ScriptStreamingTask> task,
                                     base::BoundCallback after_task) {
  // Held across the post, so TaskFinished, which takes the same lock, cannot clear the flag before
  // it has been set, however quickly the task ends.
  base::HeldLock held(&lock_);
  running_task_ = true;
  PlatformThread()->Runner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&RunScriptStreamingTask, std::move(task), std::move(after_task)));
}

base::LoopThread* ScriptStreamingThread::PlatformThread() {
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
    // TaskFinished takes lock_ while this lock is held, so code holding lock_ must never take
    // g_shared_lock. Holding it also keeps shutdown from deleting the object during the call.
    base::HeldLock held(&g_shared_lock);
    if (g_shared_thread != nullptr) g_shared_thread->TaskFinished();
  }
  after_task.RunOnce();
}

void ShutdownScriptStreamingThread() {
  ScriptStreamingThread* thread;
  {
    // The lock covers only the pointer swap. Tasks still queued take it in RunScriptStreamingTask,
    // so holding it while the delete below waits for them would deadlock.
    base::HeldLock held(&g_shared_lock);
    thread = g_shared_thread;
    g_shared_thread = nullptr;
  }
  // The thread runs what was posted before it ends.
  delete thread;
}

}  // namespace engine
