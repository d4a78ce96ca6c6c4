/*
 * Keeps an observed network state and an override side by side under one lock. Observations made
 * during an override are stored but do not show, so ClearOverride brings back the latest one, not
 * the state from before the override.
 */
#include "runtime_base/loader/network_state_source.h"

#include "base/sync/held_lock.h"

namespace runtime_base {

NetworkStateSource& NetworkStateSource::Get() {
  // The static holds a pointer, so no destructor runs at exit while other threads may still ask.
  static NetworkStateSource* source = new NetworkStateSource();
  return *source;
}

bool NetworkStateSource::IsOnline() const {
  base::HeldLock held(&lock_);
  return override_active_ ? override_online_ : observed_online_;
}

void NetworkStateSource::SetObservedOnline(bool online) {
  base::HeldLock held(&lock_);
  observed_online_ = online;
}

void NetworkStateSource::SetOverride(bool online) {
  base::HeldLock held(&lock_);
  override_online_ = online;
  override_active_ = true;
}

void NetworkStateSource::ClearOverride() {
  base::HeldLock held(&lock_);
  override_active_ = false;
}

bool NetworkStateSource::IsOverrideActive() const {
  base::HeldLock held(&lock_);
  return override_active_;
}

}  // namespace runtime_base
