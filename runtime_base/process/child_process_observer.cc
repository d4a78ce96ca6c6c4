#include "runtime_base/process/child_process_observer.h"

#include <algorithm>
#include <vector>

namespace runtime_base {

namespace {

// Never destroyed: a host destroyed late in the process's exit still finds the list.
std::vector<ChildProcessObserver*>& Observers() {
  static auto* const observers = new std::vector<ChildProcessObserver*>;
  return *observers;
}

// Runs `notify` on each observer present when the walk starts and still present when its turn
// comes, so one removed by an earlier observer is skipped.
template <typename Notify>
void NotifyEach(Notify notify) {
  const std::vector<ChildProcessObserver*> snapshot = Observers();
  for (ChildProcessObserver* observer : snapshot) {
    const std::vector<ChildProcessObserver*>& now = Observers();
    if (std::find(now.begin(), now.end(), observer) != now.end()) notify(observer);
  }
}

}  // namespace

void AddChildProcessObserver(ChildProcessObserver* observer) {
  std::vector<ChildProcessObserver*>& observers = Observers();
  if (std::find(observers.begin(), observers.end(), observer) == observers.end()) {
    observers.push_back(observer);
  }
}

void RemoveChildProcessObserver(ChildProcessObserver* observer) {
  std::vector<ChildProcessObserver*>& observers = Observers();
  observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void NotifyChildProcessLaunched(const ChildProcessData& child) {
  NotifyEach([&](ChildProcessObserver* observer) { observer->OnChildProcessLaunched(child); });
}

void NotifyChildProcessExited(const ChildProcessData& child) {
  NotifyEach([&](ChildProcessObserver* observer) { observer->OnChildProcessExited(child); });
}

void NotifyChildProcessHostDestroyed(const ChildProcessData& child) {
  NotifyEach([&](ChildProcessObserver* observer) { observer->OnChildProcessHostDestroyed(child); });
}

}  // namespace runtime_base
