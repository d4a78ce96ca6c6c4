// ChildProcessObserver: the process-wide notifications of child processes starting and ending,
// for whoever keeps a record of every process of the application (the application's metrics).
//
//   class Table final : public runtime_base::ChildProcessObserver {
//     void OnChildProcessLaunched(const runtime_base::ChildProcessData& child) override {...}
//     void OnChildProcessExited(const runtime_base::ChildProcessData& child) override {...}
//   };
//   runtime_base::AddChildProcessObserver(&table);     // ...RemoveChildProcessObserver(&table)
//
// Every ChildProcessHost reports its child once launched and once ended; a host destroyed while
// its child still runs reports the end then (the child sees its parent's end of the channel and
// exits). Every host reports its destruction last, launched or not. An observer may remove itself
// or another observer while a notification runs: a removed observer hears nothing more. The caller
// owns the observers. Main thread only.

#ifndef RUNTIME_BASE_PROCESS_CHILD_PROCESS_OBSERVER_H_
#define RUNTIME_BASE_PROCESS_CHILD_PROCESS_OBSERVER_H_

#include <stdint.h>

namespace runtime_base {

struct ChildProcessData {
  // The host's id among the children of this process (ChildProcessHost::child_id).
  int32_t child_id = 0;
  // The child's process kind (ProcessKindOfType, runtime_base/process/process_types.h).
  int32_t process_kind = 0;
  // The operating-system id of the child process.
  int32_t process_id = 0;
};

class ChildProcessObserver {
 public:
  virtual void OnChildProcessLaunched(const ChildProcessData& child) {}
  virtual void OnChildProcessExited(const ChildProcessData& child) {}
  // The child's host is being destroyed (after the child's end was told); the process id is 0
  // when the child never ran.
  virtual void OnChildProcessHostDestroyed(const ChildProcessData& child) {}

 protected:
  virtual ~ChildProcessObserver() = default;
};

// Adding an observer twice keeps one entry; removing one that is not there does nothing.
void AddChildProcessObserver(ChildProcessObserver* observer);
void RemoveChildProcessObserver(ChildProcessObserver* observer);

// Called by ChildProcessHost.
void NotifyChildProcessLaunched(const ChildProcessData& child);
void NotifyChildProcessExited(const ChildProcessData& child);
void NotifyChildProcessHostDestroyed(const ChildProcessData& child);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_CHILD_PROCESS_OBSERVER_H_
