// NetworkStateSource: the process's one record of whether the network is reachable, as the
// platform observed it, and an override a tool may set in its place (a simulated offline state).
//
//   runtime_base::NetworkStateSource& source = runtime_base::NetworkStateSource::Get();
//   source.SetOverride(false);         // the process now reads offline
//   bool online = source.IsOnline();   // false
//   source.ClearOverride();            // back to the observed state
//
// The state starts online with no override. Any thread may read or change it: every access takes
// the source's own lock.

#ifndef RUNTIME_BASE_LOADER_NETWORK_STATE_SOURCE_H_
#define RUNTIME_BASE_LOADER_NETWORK_STATE_SOURCE_H_

#include "base/sync/lock_word.h"

namespace runtime_base {

class NetworkStateSource {
 public:
  // The process-wide source, made on first use and never destroyed.
  static NetworkStateSource& Get();

  NetworkStateSource() = default;
  NetworkStateSource(const NetworkStateSource&) = delete;
  NetworkStateSource& operator=(const NetworkStateSource&) = delete;

  // The state in force: the override's when one is active, else the observed one.
  bool IsOnline() const;

  void SetObservedOnline(bool online);
  void SetOverride(bool online);
  void ClearOverride();
  bool IsOverrideActive() const;

 private:
  mutable base::LockWord lock_;
  bool observed_online_ = true;
  bool override_online_ = true;
  bool override_active_ = false;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_NETWORK_STATE_SOURCE_H_
