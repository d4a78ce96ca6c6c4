/*
 * Runs the thread behind a pool worker: it asks the delegate for a sequence, runs one task, hands
 * the rest back, and sleeps or detaches when there is no work. The worker and its thread object
 * own each other, a cycle broken by moving `thread_` out under `lock_`, in Join or on the thread
 * itself; whoever moves it out disposes of it. Wake-ups are signalled under the same lock, so a
 * detaching thread cannot miss one.
 */
#include "base/tasks/pool_worker.h"

#include <utility>

#include "base/callback/state_blocks.h"
#include "base/check/check.h"
#include "base/sync/held_lock.h"
#include "win/com/com.h"
#include "win/kernel/synch.h"
#include "win/kernel/threads.h"

namespace base {

void PoolWorkerDelegate::WaitForWork(SignalEvent* wake_up) { DefaultWaitForWork(wake_up); }

void PoolWorkerDelegate::DefaultWaitForWork(SignalEvent* wake_up) {
  const Duration timeout = GetSleepTimeout();
  if (timeout.IsMax()) {
    wake_up->WaitForever();
  } else {
    wake_up->WaitFor(timeout);
  }
  // The event is manual-reset: left set, it would end the next wait at once. The loop looks for
  // work after this, so a signal cleared here is still acted on.
  wake_up->Clear();
}

RefPtr<PoolWorker> PoolWorker::Create(int32_t priority_hint,
                                      std::unique_ptr<PoolWorkerDelegate> delegate,
                                      PoolTaskTracker* tracker, bool create_detached,
                                      int32_t backward_compatibility) {
  RefPtr<PoolWorker> worker(
      new PoolWorker(priority_hint, std::move(delegate), tracker, backward_compatibility));
  if (create_detached) return worker;
  // Declared after `worker`, so on failure the lock is released before the reference to the object
  // that holds it.
  HeldLock held(&worker->lock_);
  worker->CreateThreadLocked();
  if (worker->thread_ == nullptr) return nullptr;
  return worker;
}

PoolWorker::PoolWorker(int32_t priority_hint, std::unique_ptr<PoolWorkerDelegate> delegate,
                       PoolTaskTracker* tracker, int32_t backward_compatibility)
    : priority_hint_(priority_hint),
      delegate_(std::move(delegate)),
      tracker_(tracker),
      backward_compatibility_(backward_compatibility) {}

PoolWorker::~PoolWorker() = default;

void PoolWorker::CreateThreadLocked() {
  int32_t priority = priority_hint_;
  if (priority <= kThreadPriorityLowered && tracker_->HasShutdownStarted()) {
    priority = kThreadPriorityNormal;
  }
  auto thread = std::make_unique<PoolWorkerThread>(RefPtr<PoolWorker>(this), priority);
  // A failed start drops the thread object with its reference to the worker, and `thread_` stays
  // null for callers to test. A started thread may run before the next line, but it needs `lock_`
  // to detach, so it finds `thread_` set.
  if (!thread->Start()) return;
  thread_ = std::move(thread);
}

bool PoolWorker::WakeUp() {
  HeldLock held(&lock_);
  // Note: a joined worker gets no new thread; nobody would join it.
  if (joined_.load(std::memory_order_acquire)) return false;
  if (thread_ == nullptr) CreateThreadLocked();
  if (thread_ == nullptr) return false;
  thread_->Signal();
  return true;
}

void PoolWorker::Join() {
  // Set before taking the lock: a WakeUp that gets the lock after us makes no thread, and one that
  // got it earlier leaves its thread for us to join.
  joined_.store(true, std::memory_order_release);
  std::unique_ptr<PoolWorkerThread> thread;
  {
    HeldLock held(&lock_);
    if (thread_ == nullptr) return;
    thread_->Signal();
    // With `thread_` moved out, the leaving thread will not delete itself. The wait below is
    // outside the lock because that thread takes it on its way out.
    thread = std::move(thread_);
  }
  thread->Join();
  thread.reset();
}

void PoolWorker::RequestExit() {
  HeldLock held(&lock_);
  exit_requested_.store(true, std::memory_order_release);
  if (thread_ != nullptr) thread_->Signal();
}

bool PoolWorker::HasThread() {
  HeldLock held(&lock_);
  return thread_ != nullptr;
}

bool PoolWorker::ShouldExit() const {
  return exit_requested_.load(std::memory_order_acquire) ||
         joined_.load(std::memory_order_acquire) || tracker_->IsShutdownComplete();
}

PoolWorkerThread::PoolWorkerThread(RefPtr<PoolWorker> worker, int32_t priority)
    : worker_(std::move(worker)), current_priority_(priority) {}

PoolWorkerThread::~PoolWorkerThread() { CloseHandle(); }

bool PoolWorkerThread::Start() {
  return CreatePlatformThread(0, this, &handle_, static_cast<ThreadPriority>(current_priority_));
}

void PoolWorkerThread::Signal() {
  wake_pending_.store(true, std::memory_order_release);
  wake_up_.Raise();
}

void PoolWorkerThread::ResetAfterTask() {
  // Clearing loses no wake-up: the loop tests ShouldExit and asks for work again before it next
  // waits.
  if (wake_pending_.exchange(false, std::memory_order_acq_rel)) wake_up_.Clear();
}

void PoolWorkerThread::CloseHandle() {
  if (handle_ != win::kNullHandle) win::CloseHandle(handle_);
  handle_ = win::kNullHandle;
}

void PoolWorkerThread::Join() {
  OsThread::Join(handle_);  // closes the handle
  // Keeps the destructor from closing the handle a second time.
  handle_ = win::kNullHandle;
}

void PoolWorkerThread::Run() {
  PoolWorker* worker = worker_.get();
  PoolWorkerDelegate* delegate = worker->delegate();
  delegate->OnMainEntry(worker);
  delegate->WaitForWork(&wake_up_);
  // Stays a failure code unless COM is initialised, so CoUninitialize below matches only a
  // successful call.
  win::HRESULT com = -1;
  if (worker->backward_compatibility_ == 1) {
    com = win::CoInitializeEx(nullptr, win::kCoinitApartmentThreaded);
  }

  std::unique_ptr<PoolWorkerThread> self;  // set when this thread took itself out of the worker
  bool detached = false;
  while (!worker->ShouldExit()) {
    int32_t desired = worker->priority_hint_;
    if (desired <= kThreadPriorityLowered && worker->tracker_->HasShutdownStarted()) {
      desired = kThreadPriorityNormal;
    }
    if (desired != current_priority_) {
      win::SetThreadPriority(win::GetCurrentThread(), internal::SystemPriorityFor(desired));
      current_priority_ = desired;
    }

    RefPtr<TaskSequence> sequence = delegate->GetWork(worker);
    if (sequence == nullptr) {
      if (delegate->CanDetach(worker)) {
        HeldLock held(&worker->lock_);
        // Join may already have taken the thread, and a wake-up signalled before we got the lock
        // must keep it running. A later WakeUp finds `thread_` null and makes a new thread.
        if (worker->thread_.get() == this && !wake_up_.Poll()) {
          delegate->OnDetach();
          self = std::move(worker->thread_);
        }
      }
      if (self != nullptr) {
        detached = true;
        break;
      }
      // Out of work: callback-state slabs kept from a burst go back unless this round needed them.
      internal::TrimStateSlabCache();
      delegate->WaitForWork(&wake_up_);
      continue;
    }

    std::unique_ptr<PoolTask> task = sequence->TakeTask();
    if (worker->tracker_->RunTask(std::move(task), sequence->token())) delegate->DidRunTask();
    if (!sequence->Pop()) delegate->ReEnqueueSequence(std::move(sequence));
    ResetAfterTask();
  }

  if (!detached) {
    // Note: a thread asked to exit takes itself out even though that request left its wake-up
    // signalled; left in the worker it would hold the worker alive for ever (each refers to the
    // other) and nobody would close its handle.
    HeldLock held(&worker->lock_);
    if (worker->thread_.get() == this &&
        (worker->exit_requested_.load(std::memory_order_acquire) || !wake_up_.Poll())) {
      self = std::move(worker->thread_);
    }
  }
  delegate->OnMainExit();
  if (worker->backward_compatibility_ == 1 && win::Succeeded(com)) win::CoUninitialize();
  // A thread that took itself out is nobody's to join: its handle is closed and the object
  // deleted here (which drops its reference to the worker).
  self.reset();
}

}  // namespace base
