// The delegates the application hands the base layer before the main process's loop runs:
// process-wide objects through which the base layer will ask the application about its services.
//
//   runtime_base::RegisterHostDelegate(&my_delegate);       // once the main loop exists
//   runtime_base::RegisteredHostDelegates();                 // {&my_delegate}
//
// A stand-in doing the least real thing: the base layer keeps the delegates it was given, in the
// order given, each once, and asks them nothing yet. The base layer's service hosts complete it
// (they find their delegate here and call it). The delegates are not owned: each must outlive
// the process's use of it (the application's are process-wide and never destroyed). Main thread
// only.

#ifndef RUNTIME_BASE_PROCESS_HOST_DELEGATES_H_
#define RUNTIME_BASE_PROCESS_HOST_DELEGATES_H_

#include <vector>

namespace runtime_base {

class HostDelegate {
 protected:
  virtual ~HostDelegate() = default;
};

// Keeps `delegate` (not null); one given again stays where it was.
void RegisterHostDelegate(HostDelegate* delegate);
// The delegates kept, in the order first given.
const std::vector<HostDelegate*>& RegisteredHostDelegates();
// Forgets every delegate, so that each test starts with none.
void ClearHostDelegatesForTesting();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_HOST_DELEGATES_H_
