/*
 * Starts a thread around a TaskLoop and takes it down again. LaunchWith builds the loop on the
 * launching thread and publishes it with its runner; Run, on the new thread, attaches the loop,
 * runs it, withdraws both pointers and deletes it. Stopping goes through the loop itself:
 * RequestShutdown posts EndLoopTask, which ends the run, and Shutdown then joins. running_lock_
 * guards what other threads may read meanwhile, and thread_lock_ the thread handle.
 */
#include "base/tasks/loop_thread.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/sync/held_lock.h"
#include "base/tasks/internal/lazy_thread_slot.h"
#include "base/threads/wait_activity_hooks.h"
#include "win/com/com.h"

namespace base {

namespace {

constinit internal::LazyThreadSlot g_clean_loop_exit_slot;

// The marker stored in a thread's cell of the clean-exit slot.
char g_clean_exit_marker;

}  // namespace

void MarkCleanLoopExit(bool clean) {
  // Only the marker's address matters: a non-null cell means a clean exit, and the char is not
  // read.
  g_clean_loop_exit_slot.Get()->Set(clean ? &g_clean_exit_marker : nullptr);
}

bool LoopExitedCleanly() { return g_clean_loop_exit_slot.Get()->Get() != nullptr; }

LoopThread::LoopThread(std::string name) : name_(std::move(name)) {}

LoopThread::~LoopThread() {
  Shutdown();
  // Note: a thread that was not joined (a detached one) still runs its loop and uses this object
  // until its last step, so the object waits for it rather than being freed under it.
  if (launched_) exited_event_.WaitForever();
}

bool LoopThread::Launch() {
  LoopThreadOptions options;
  if (com_mode_ == kComSingleThreaded) options.loop_type = TaskLoop::kTypeUi;
  return LaunchWith(options);
}

bool LoopThread::LaunchWith(const LoopThreadOptions& options) {
  // A thread of an earlier launch that was not joined must be out of its loop first.
  if (launched_) exited_event_.WaitForever();
  id_event_.Clear();
  thread_id_ = 0;
  MarkCleanLoopExit(false);

  // A pump factory overrides loop_type: with type 1 and a factory set, the loop is made with type
  // 2.
  const int32_t type = options.pump_factory.is_empty() ? options.loop_type : kTypeCustomPump;
  timer_slack_ = options.timer_slack;
  auto* loop = new TaskLoop(type, options.pump_factory);
  {
    HeldLock held(&running_lock_);
    // Published before the thread starts, so the runner can be handed out and posted to without
    // waiting for the thread.
    task_loop_ = loop;
    runner_ = loop->task_runner();
  }
  start_event_.Clear();
  // Cleared before the start; clearing it afterwards could erase the Raise of a thread that had
  // already finished.
  exited_event_.Clear();

  bool started;
  {
    HeldLock held(&thread_lock_);
    started = options.joinable
                  ? StartOsThread(options.stack_size, this, &thread_handle_, options.priority)
                  : OsThread::StartDetached(options.stack_size, this, options.priority);
  }
  if (!started) {
    {
      HeldLock held(&running_lock_);
      task_loop_ = nullptr;
      runner_.Reset();
    }
    thread_handle_ = win::kNullHandle;
    // No thread will raise the event now. If an earlier launch succeeded, launched_ is still true,
    // and the destructor would otherwise wait forever.
    exited_event_.Raise();
    delete loop;
    return false;
  }
  launched_ = true;
  joinable_ = options.joinable;
  return true;
}

void LoopThread::Shutdown() {
  // Held through the join, which Run allows because it does not take this lock. The loop's own
  // thread must not call this, as it would join itself.
  HeldLock held(&thread_lock_);
  RequestShutdown();
  // A detached thread has no handle, so for it the call ends here without waiting.
  if (thread_handle_ == win::kNullHandle) return;
  OsThread::Join(thread_handle_);
  thread_handle_ = win::kNullHandle;
  // RequestShutdown does nothing while this is true, so it is reset for the next launch.
  stopping_ = false;
}

void LoopThread::RequestShutdown() {
  if (stopping_) return;
  RefPtr<TaskRunner> runner;
  {
    HeldLock held(&running_lock_);
    if (task_loop_ == nullptr) return;
    stopping_ = true;
    // An external loop is run by its own thread, so it gets no quit task and only the pointers to
    // it are dropped.
    if (using_external_loop_) {
      task_loop_ = nullptr;
      runner_.Reset();
      return;
    }
    // The copy keeps the runner alive after the lock is released, when the ending thread may reset
    // runner_.
    runner = runner_;
  }
  runner->PostTaskAfter(
      CodeLocation("LoopThread::RequestShutdown", "base/tasks/loop_thread.cc", 213, nullptr),
      BindOnce(&LoopThread::EndLoopTask, this), Duration());
}

RefPtr<TaskRunner> LoopThread::Runner() {
  HeldLock held(&running_lock_);
  return runner_;
}

uint32_t LoopThread::WaitForThreadId() {
  // The event is manual-reset, so it lets any number of callers through, but the call blocks until
  // a launched thread has raised it.
  id_event_.WaitForever();
  return thread_id_;
}

bool LoopThread::IsActive() {
  HeldLock held(&running_lock_);
  // Once a stop is requested the answer comes from running_, which stays true while the remaining
  // tasks run and turns false when the loop body returns.
  if (task_loop_ != nullptr && !stopping_) return true;
  return running_;
}

void LoopThread::AdoptExternalLoop(TaskLoop* loop) {
  HeldLock held(&running_lock_);
  task_loop_ = loop;
  runner_ = loop != nullptr ? loop->task_runner() : nullptr;
  using_external_loop_ = true;
}

void LoopThread::RunLoopBody(LoopRun* run) { run->Run(); }

void LoopThread::Run() {
  thread_id_ = OsThread::CurrentId();
  // Raised after the id is written, so a woken waiter reads the finished value.
  id_event_.Raise();
  OsThread::SetName(std::string(name_));

  TaskLoop* loop;
  {
    HeldLock held(&running_lock_);
    loop = task_loop_;
  }
  loop->AttachToCurrentThread();
  loop->pump()->SetTimerSlack(timer_slack_);

  // Starts as a failure code, since CoUninitialize may only balance a CoInitializeEx that
  // succeeded; S_FALSE counts as success.
  win::HRESULT com = -1;
  if (com_mode_ == kComSingleThreaded) {
    com = win::CoInitializeEx(nullptr, win::kCoinitApartmentThreaded);
  } else if (com_mode_ == kComMultiThreaded) {
    com = win::CoInitializeEx(nullptr, win::kCoinitMultithreaded);
  }

  BeforeLoop();
  {
    HeldLock held(&running_lock_);
    running_ = true;
  }
  start_event_.Raise();

  {
    LoopRun run;
    // Set before the body runs, because the quit task executes inside it and reaches the run
    // through this pointer.
    run_loop_ = &run;
    RunLoopBody(&run);
    {
      HeldLock held(&running_lock_);
      running_ = false;
    }
    // Called while COM is still initialized, so an override can release its COM objects here.
    AfterLoop();
    if (com_mode_ != kComNone && win::Succeeded(com)) win::CoUninitialize();
    {
      HeldLock held(&running_lock_);
      // Withdrawn before the loop is deleted, so a late RequestShutdown sees null and posts
      // nothing.
      task_loop_ = nullptr;
      runner_.Reset();
    }
    run_loop_ = nullptr;
  }
  delete loop;
  // The last use of this object: from here on its owner may destroy it.
  exited_event_.Raise();
}

void LoopThread::EndLoopTask(LoopThread* thread) {
  thread->run_loop_->StopWhenIdle();
  // This task runs on the loop's thread, so the mark lands in that thread's cell and not in that
  // of the thread asking for the stop.
  MarkCleanLoopExit(true);
}

}  // namespace base
