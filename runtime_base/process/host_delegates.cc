/*
 * Keeps the registered delegates in one process-wide list that callers read by reference, so a
 * reference taken earlier shows later registrations and clearing.
 */
#include "runtime_base/process/host_delegates.h"

#include <algorithm>

#include "base/check/check.h"

namespace runtime_base {

namespace {

std::vector<HostDelegate*>& Delegates() {
  // Allocated on first use and never freed, so exit-time destructors can still reach it.
  static std::vector<HostDelegate*>* delegates = new std::vector<HostDelegate*>();
  return *delegates;
}

}  // namespace

void RegisterHostDelegate(HostDelegate* delegate) {
  KILN_CHECK(delegate != nullptr, "a host delegate must not be null");
  std::vector<HostDelegate*>& delegates = Delegates();
  if (std::find(delegates.begin(), delegates.end(), delegate) == delegates.end()) {
    delegates.push_back(delegate);
  }
}

const std::vector<HostDelegate*>& RegisteredHostDelegates() { return Delegates(); }

void ClearHostDelegatesForTesting() { Delegates().clear(); }

}  // namespace runtime_base
