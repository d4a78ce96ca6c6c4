/*
 * Publishes the live broadcaster through one process-wide pointer and passes its notifications to
 * the observer roster. Notifying does not touch the source's stored state, so ProcessPowerEvent
 * updates that first.
 */
#include "base/tasks/power_state_broadcaster.h"

#include <atomic>
#include <utility>

#include "base/check/check.h"
#include "base/sync/held_lock.h"

namespace base {

namespace {

std::atomic<PowerStateBroadcaster*> g_broadcaster{nullptr};

}  // namespace

bool PowerSource::on_battery() const {
  HeldLock held(&lock_);
  return on_battery_;
}

bool PowerSource::StoreOnBattery(bool on_battery) {
  HeldLock held(&lock_);
  // Comparing and storing under one hold of the lock means that of two threads storing the same
  // new value, only one is told it changed.
  const bool changed = on_battery != on_battery_;
  on_battery_ = on_battery;
  return changed;
}

PowerStateBroadcaster::PowerStateBroadcaster(std::unique_ptr<PowerSource> source)
    : observers_(MakeRefCounted<CrossThreadObserverRoster<PowerStateObserver>>()),
      source_(std::move(source)) {
  PowerStateBroadcaster* expected = nullptr;
  // The swap succeeds only from null, so a second live broadcaster fails the check and the first
  // stays published.
  KILN_CHECK(g_broadcaster.compare_exchange_strong(expected, this),
             "a second power-state broadcaster");
}

PowerStateBroadcaster::~PowerStateBroadcaster() { g_broadcaster.store(nullptr); }

PowerStateBroadcaster* PowerStateBroadcaster::Get() { return g_broadcaster.load(); }

void PowerStateBroadcaster::NotifyPowerStateChange(bool on_battery) {
  observers_->Notify(KILN_FROM_HERE, &PowerStateObserver::OnPowerStateChange, on_battery);
}

void PowerStateBroadcaster::NotifySuspend() {
  observers_->Notify(KILN_FROM_HERE, &PowerStateObserver::OnSuspend);
}

void PowerStateBroadcaster::NotifyResume() {
  observers_->Notify(KILN_FROM_HERE, &PowerStateObserver::OnResume);
}

}  // namespace base
