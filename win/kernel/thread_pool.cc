#include "win/kernel/thread_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "win/kernel/internal/kernel_objects.h"
#include "win/kernel/internal/sanitizer_sync.h"
#include "win/kernel/synch.h"
#include "win/kernel/threads.h"

namespace win {

// One registered wait. Owned by the wait thread's table until it is unregistered and no callback
// runs any more.
struct RegisteredWait {
  std::uint64_t id;
  HANDLE object;
  WaitOrTimerCallback callback;
  void* context;
  DWORD milliseconds;
  DWORD flags;
  std::int64_t deadline_ns = 0;  // 0 without a time limit
  bool watching = true;          // false once a one-shot wait fired
  bool unregistered = false;
  int running = 0;              // callbacks under way
  bool free_when_done = false;  // unregistered while a callback ran, without waiting
  std::thread::id inline_callback_thread;
  HANDLE completion_event = kNullHandle;
};

namespace {

std::int64_t NowNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The work-item pool: threads are started on demand and end after an idle minute.
class WorkPool {
 public:
  static WorkPool& Get() {
    static WorkPool* pool = new WorkPool;  // never destroyed: detached threads use it
    return *pool;
  }

  bool Queue(WorkItemRoutine routine, void* context, bool long_running) {
    std::unique_lock<std::mutex> lock(mutex_);
    items_.push_back({routine, context, long_running});
    if (idle_ > waking_) {
      ++waking_;
      has_work_.notify_one();
      return true;
    }
    const int short_threads = threads_ - long_busy_;
    if (!long_running && short_threads >= SoftLimit() && threads_ > 0) return true;
    if (StartThreadLocked()) return true;
    if (threads_ > 0) return true;  // a running thread will get to it
    items_.pop_back();
    SetLastError(kErrorNotEnoughMemory);
    return false;
  }

 private:
  struct Item {
    WorkItemRoutine routine;
    void* context;
    bool long_running;
  };

  static int SoftLimit() {
    static const int limit = std::max(4, 2 * static_cast<int>(std::thread::hardware_concurrency()));
    return limit;
  }

  bool StartThreadLocked() {
    try {
      std::thread(&WorkPool::ThreadMain, this).detach();
    } catch (const std::system_error&) {
      return false;
    }
    ++threads_;
    return true;
  }

  void ThreadMain() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (items_.empty()) {
        ++idle_;
        const bool woken =
            has_work_.wait_for(lock, std::chrono::seconds(60), [this] { return !items_.empty(); });
        --idle_;
        if (waking_ > 0) --waking_;
        if (!woken) {
          --threads_;
          return;
        }
      }
      Item item = items_.front();
      items_.pop_front();
      if (item.long_running) ++long_busy_;
      lock.unlock();
      item.routine(item.context);
      lock.lock();
      if (item.long_running) --long_busy_;
    }
  }

  std::mutex mutex_;
  std::condition_variable has_work_;
  std::deque<Item> items_;
  int threads_ = 0;
  int idle_ = 0;
  int waking_ = 0;  // idle threads already notified and not yet awake
  int long_busy_ = 0;
};

// The one thread that watches every registered wait.
class WaitThread {
 public:
  static WaitThread& Get() {
    static WaitThread* thread = new WaitThread;  // never destroyed
    return *thread;
  }

  WaitHandle Register(HANDLE object, WaitOrTimerCallback callback, void* context,
                      DWORD milliseconds, DWORD flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!StartLocked()) return nullptr;
    auto* wait = new RegisteredWait;
    wait->id = next_id_++;
    wait->object = object;
    wait->callback = callback;
    wait->context = context;
    wait->milliseconds = milliseconds;
    wait->flags = flags;
    if (milliseconds != kInfinite) {
      wait->deadline_ns = NowNanoseconds() + static_cast<std::int64_t>(milliseconds) * 1'000'000;
    }
    waits_[wait->id] = wait;
    internal::SignalEventFd(wake_fd_, this);
    return wait;
  }

  BOOL Unregister(WaitHandle wait, HANDLE completion_event) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = std::find_if(waits_.begin(), waits_.end(),
                           [wait](const auto& entry) { return entry.second == wait; });
    if (it == waits_.end() || wait->unregistered) {
      SetLastError(kErrorInvalidHandle);
      return 0;
    }
    wait->unregistered = true;
    internal::SignalEventFd(wake_fd_, this);
    if (wait->running == 0) {
      waits_.erase(it);
      lock.unlock();
      if (completion_event != kNullHandle && completion_event != kInvalidHandleValue) {
        SetEvent(completion_event);
      }
      delete wait;
      return 1;
    }
    const bool from_callback = wait->inline_callback_thread == std::this_thread::get_id();
    if (completion_event == kInvalidHandleValue && !from_callback) {
      callback_done_.wait(lock, [wait] { return wait->running == 0; });
      waits_.erase(wait->id);
      lock.unlock();
      delete wait;
      return 1;
    }
    // The last callback to finish frees the wait (and signals the event).
    wait->free_when_done = true;
    if (completion_event != kInvalidHandleValue) wait->completion_event = completion_event;
    SetLastError(kErrorIoPending);
    return 0;
  }

 private:
  struct Watched {
    std::uint64_t id;
    HANDLE object;
  };

  bool StartLocked() {
    if (wake_fd_ >= 0) return true;
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ < 0) {
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
    try {
      std::thread(&WaitThread::Run, this).detach();
    } catch (const std::system_error&) {
      close(wake_fd_);
      wake_fd_ = -1;
      SetLastError(kErrorNotEnoughMemory);
      return false;
    }
    return true;
  }

  void Run() {
    std::vector<Watched> watched;
    std::vector<pollfd> fds;
    for (;;) {
      std::int64_t next_deadline = 0;
      watched.clear();
      fds.clear();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, wait] : waits_) {
          if (!wait->watching || wait->unregistered) continue;
          watched.push_back({id, wait->object});
          fds.push_back({wait->object, POLLIN, 0});
          if (wait->deadline_ns != 0 && (next_deadline == 0 || wait->deadline_ns < next_deadline)) {
            next_deadline = wait->deadline_ns;
          }
        }
      }
      fds.push_back({wake_fd_, POLLIN, 0});
      timespec timeout;
      timespec* timeout_arg = nullptr;
      if (next_deadline != 0) {
        const std::int64_t remaining = std::max<std::int64_t>(0, next_deadline - NowNanoseconds());
        timeout = {static_cast<time_t>(remaining / 1'000'000'000),
                   static_cast<long>(remaining % 1'000'000'000)};
        timeout_arg = &timeout;
      }
      if (ppoll(fds.data(), fds.size(), timeout_arg, nullptr) < 0) continue;
      if (fds.back().revents) internal::ConsumeEventFd(wake_fd_);
      const std::int64_t now = NowNanoseconds();
      for (std::size_t i = 0; i < watched.size(); ++i) {
        Fire(watched[i], fds[i].revents, now);
      }
    }
  }

  void Fire(const Watched& entry, short revents, std::int64_t now) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = waits_.find(entry.id);
    if (it == waits_.end()) return;
    RegisteredWait* wait = it->second;
    if (!wait->watching || wait->unregistered) return;
    bool timed_out = false;
    if (revents & POLLNVAL) {
      wait->watching = false;  // the handle was closed under the wait: it can never fire
      return;
    }
    if (revents != 0) {
      std::shared_ptr<internal::KernelObject> object = internal::FindObject(wait->object);
      if (object && object->kind() == internal::KernelObject::Kind::kEvent &&
          !static_cast<internal::EventObject*>(object.get())->manual_reset() &&
          !internal::ConsumeEventFd(wait->object)) {
        return;  // another waiter took the signal
      }
      if (object && object->kind() == internal::KernelObject::Kind::kThread) {
        static_cast<internal::ThreadObject*>(object.get())->JoinOnce();
      }
      internal::SanitizerAcquire(object.get());
    } else if (wait->deadline_ns != 0 && wait->deadline_ns <= now) {
      timed_out = true;
    } else {
      return;
    }
    if (wait->flags & kWtExecuteOnlyOnce) {
      wait->watching = false;
    } else if (wait->milliseconds != kInfinite) {
      wait->deadline_ns = now + static_cast<std::int64_t>(wait->milliseconds) * 1'000'000;
    }
    ++wait->running;
    if (wait->flags & kWtExecuteInWaitThread) {
      wait->inline_callback_thread = std::this_thread::get_id();
      lock.unlock();
      wait->callback(wait->context, timed_out ? 1 : 0);
      lock.lock();
      wait->inline_callback_thread = std::thread::id();
      FinishCallbackLocked(wait, lock);
      return;
    }
    auto* job = new PoolJob{this, wait, timed_out};
    lock.unlock();
    if (!WorkPool::Get().Queue(&WaitThread::RunPoolJob, job, false)) {
      delete job;
      lock.lock();
      FinishCallbackLocked(wait, lock);
    }
  }

  struct PoolJob {
    WaitThread* self;
    RegisteredWait* wait;
    bool timed_out;
  };

  static DWORD RunPoolJob(void* argument) {
    std::unique_ptr<PoolJob> job(static_cast<PoolJob*>(argument));
    job->wait->callback(job->wait->context, job->timed_out ? 1 : 0);
    std::unique_lock<std::mutex> lock(job->self->mutex_);
    job->self->FinishCallbackLocked(job->wait, lock);
    return 0;
  }

  // Called with the lock held after a callback. A wait unregistered without waiting while this
  // callback ran is freed by the last callback to finish.
  void FinishCallbackLocked(RegisteredWait* wait, std::unique_lock<std::mutex>& lock) {
    if (--wait->running > 0) return;
    callback_done_.notify_all();
    if (!wait->free_when_done) return;
    waits_.erase(wait->id);
    const HANDLE event = wait->completion_event;
    lock.unlock();
    if (event != kNullHandle) SetEvent(event);
    delete wait;
    lock.lock();
  }

  std::mutex mutex_;
  std::condition_variable callback_done_;
  std::unordered_map<std::uint64_t, RegisteredWait*> waits_;
  std::uint64_t next_id_ = 1;
  int wake_fd_ = -1;
};

}  // namespace

BOOL QueueUserWorkItem(WorkItemRoutine routine, void* context, DWORD flags) {
  if (routine == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  return WorkPool::Get().Queue(routine, context, (flags & kWtExecuteLongFunction) != 0) ? 1 : 0;
}

BOOL RegisterWaitForSingleObject(WaitHandle* new_wait, HANDLE object, WaitOrTimerCallback callback,
                                 void* context, DWORD milliseconds, DWORD flags) {
  if (new_wait == nullptr || callback == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  *new_wait = nullptr;
  if (object <= 0 || fcntl(object, F_GETFD) < 0) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  // A named event is no descriptor that polls; it is waited on alone (win/kernel/synch.h).
  if (std::shared_ptr<internal::KernelObject> found = internal::FindObject(object);
      found && found->kind() == internal::KernelObject::Kind::kNamedEvent) {
    SetLastError(kErrorNotSupported);
    return 0;
  }
  *new_wait = WaitThread::Get().Register(object, callback, context, milliseconds, flags);
  return *new_wait != nullptr ? 1 : 0;
}

BOOL UnregisterWaitEx(WaitHandle wait, HANDLE completion_event) {
  if (wait == nullptr) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  return WaitThread::Get().Unregister(wait, completion_event);
}

}  // namespace win
