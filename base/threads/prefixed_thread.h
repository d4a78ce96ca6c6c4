// PrefixedThread: a thread object that names its thread after a prefix and the thread's id, and
// DelegateThread, one that runs a delegate once.
//
//   class Listener : public base::DelegateThread::Delegate { void Run() override; };
//   Listener listener;
//   base::DelegateThread thread(&listener, "Listener");
//   thread.Start();      // returns once the new thread is named "Listener/<id>"
//   ...
//   thread.Join();       // joinable unless the options say otherwise
//
// Start blocks until the new thread has recorded its id and named itself; the wait, and Join's,
// are reported as activities. A joinable thread is joined exactly once, by its owner; a detached
// one never. The object must outlive its thread.

#ifndef BASE_THREADS_PREFIXED_THREAD_H_
#define BASE_THREADS_PREFIXED_THREAD_H_

#include <stdint.h>

#include <atomic>
#include <string>

#include "base/os/owned_os_handle.h"
#include "base/threads/os_thread.h"
#include "base/threads/signal_event.h"

namespace base {

struct ThreadOptions {
  uint64_t stack_size = 0;  // 0: the system default
  int32_t priority = kThreadPriorityNormal;
  bool joinable = true;
};

class PrefixedThread : public ThreadBody {
 public:
  PrefixedThread(std::string name_prefix, ThreadOptions options);
  PrefixedThread(const PrefixedThread&) = delete;
  PrefixedThread& operator=(const PrefixedThread&) = delete;
  ~PrefixedThread() override;

  // Starts the thread and waits until it has named itself. A thread that cannot be created is a
  // fatal trap (the wait would never end).
  void Start();
  // The same, for callers that can do without the thread: false, with nothing started, when the
  // system cannot create it.
  bool TryStart();
  // Waits for the thread to end and closes its handle. Joinable threads only, once.
  void Join();
  // Whether Start has got the new thread going.
  bool HasStarted() { return started_.Poll(); }

  // The thread's id, 0 until it runs.
  uint32_t thread_id() const { return thread_id_.load(std::memory_order_acquire); }
  const std::string& name_prefix() const { return name_prefix_; }

 protected:
  // What the thread does, once named.
  virtual void RunThread() = 0;

 private:
  // ThreadBody: the thread's main routine.
  void Run() final;

  const std::string name_prefix_;
  const ThreadOptions options_;
  OwnedOsHandle handle_;
  SignalEvent started_{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
  std::atomic<uint32_t> thread_id_{0};
  bool joined_ = false;
};

class DelegateThread final : public PrefixedThread {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void Run() = 0;
  };

  // The delegate is not owned and must outlive the thread.
  DelegateThread(Delegate* delegate, std::string name_prefix, ThreadOptions options = {});

 private:
  void RunThread() override;

  Delegate* delegate_;
};

}  // namespace base

#endif  // BASE_THREADS_PREFIXED_THREAD_H_
