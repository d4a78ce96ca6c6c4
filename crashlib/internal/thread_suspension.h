// Stopping every thread of another process for the dump writer, and letting them go again.
//
//   ThreadSuspension stopped(pid);
//   if (!stopped.Suspend(&error)) return false;
//   for (const StoppedThread& thread : stopped.threads()) ...read...
//   // the destructor detaches from every thread
//
// Threads are seized with ptrace and interrupted, so the process receives no signal and does not
// see the stop; a signal that arrives while a thread is stopped is handed back to it on detach.
// The thread that constructs the object must make every call, the destructor included.

#ifndef CRASHLIB_INTERNAL_THREAD_SUSPENSION_H_
#define CRASHLIB_INTERNAL_THREAD_SUSPENSION_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "crashlib/thread_registers.h"

namespace crashlib::internal {

struct StoppedThread {
  pid_t thread_id = 0;
  bool stopped = false;  // false: seized, but it did not stop in time; registers unknown
  int pending_signal = 0;
  ThreadRegisters registers = {};
  std::string name;
};

class ThreadSuspension {
 public:
  explicit ThreadSuspension(pid_t pid) : pid_(pid) {}
  ThreadSuspension(const ThreadSuspension&) = delete;
  ThreadSuspension& operator=(const ThreadSuspension&) = delete;
  ~ThreadSuspension();

  // Seizes every thread (again until no new thread shows up) and waits for each to stop. False
  // when no thread could be seized.
  bool Suspend(std::string* error);

  const std::vector<StoppedThread>& threads() const { return threads_; }

 private:
  // Seizes and interrupts the threads not seized yet; true when there were any.
  bool SeizeNewThreads();
  // False when the thread ended instead of stopping.
  bool AwaitStop(StoppedThread* thread);

  const pid_t pid_;
  std::vector<StoppedThread> threads_;
};

// The thread ids of a process, from /proc/<pid>/task.
std::vector<pid_t> ListThreads(pid_t pid);

// Whether `thread_id` is a thread of process `pid`.
bool IsThreadOfProcess(pid_t pid, pid_t thread_id);

}  // namespace crashlib::internal

#endif  // CRASHLIB_INTERNAL_THREAD_SUSPENSION_H_
