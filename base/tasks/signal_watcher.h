// SignalWatcher: waits for a waitable object (an event, a process, a registry change event)
// without blocking a thread of the application. The wait is registered with the system thread
// pool; when the object is signalled a task is posted back to the thread that started the wait,
// where the client is called.
//
//   class Waiter : public base::SignalWatcherClient {
//     void OnSignalled(win::HANDLE object) override { ... }   // on the watching thread
//   };
//   base::SignalWatcher watcher;
//   watcher.WatchOnce(event, &waiter);   // the thread needs a current ordered runner
//   ...
//   watcher.Cancel();                    // or let it fire once, or destroy it
//
// The watcher belongs to the thread that starts the wait; only the system's wait callback runs
// elsewhere, and removing the wait waits for that callback, so the watcher may be cancelled or
// destroyed at any time. A signal whose task arrives after the watcher was cancelled or destroyed
// does nothing. The client is not owned and must outlive the watch.

#ifndef BASE_TASKS_SIGNAL_WATCHER_H_
#define BASE_TASKS_SIGNAL_WATCHER_H_

#include "base/callback/bound_callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/tasks/task_runner.h"
#include "win/kernel/handles.h"
#include "win/kernel/thread_pool.h"

namespace base {

class SignalWatcherClient {
 public:
  virtual ~SignalWatcherClient() = default;
  virtual void OnSignalled(win::HANDLE object) = 0;
};

class SignalWatcher {
 public:
  SignalWatcher() = default;
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;
  // Stops watching; tasks already posted do nothing.
  ~SignalWatcher();

  // Starts one wait for `object`; true when the system registered it. On failure the watcher
  // stays idle.
  bool WatchOnce(win::HANDLE object, SignalWatcherClient* client);

  // Removes the wait (waiting for a callback that runs right now) and resets the watcher. False
  // when nothing is watched or the system refuses.
  bool Cancel();

  // Whether a wait is under way.
  bool IsArmed() const { return object_ != win::kNullHandle; }

 private:
  static void OnWaitCompleted(void* context, unsigned char timed_out);
  void DeliverSignal(SignalWatcherClient* client);
  void Clear();

  BoundCallback callback_;
  win::HANDLE object_ = win::kNullHandle;
  win::WaitHandle wait_ = nullptr;
  RefPtr<TaskRunner> task_runner_;
  bool one_shot_ = true;
  WeakLinkIssuer weak_links_;
};

}  // namespace base

#endif  // BASE_TASKS_SIGNAL_WATCHER_H_
