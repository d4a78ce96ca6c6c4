// PowerStateBroadcaster: the process-wide monitor of the machine's power state, and PowerSource,
// the operating-system side that feeds it.
//
//   class Battery : public base::PowerStateObserver { ... };
//   base::PowerStateBroadcaster::Get()->AddObserver(&battery);   // on a thread with a runner
//   ...the source, on its own thread:
//   broadcaster->NotifyPowerStateChange(/*on_battery=*/true);      // reaches battery's thread
//
// Observers are notified on the sequence that added them (CrossThreadObserverRoster). The
// broadcaster publishes itself as the process's monitor while it exists; it owns its source.
// Any thread may add or remove observers, notify and ask for the state.

#ifndef BASE_TASKS_POWER_STATE_BROADCASTER_H_
#define BASE_TASKS_POWER_STATE_BROADCASTER_H_

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/cross_thread_observer_roster.h"

namespace base {

class PowerStateObserver {
 public:
  virtual ~PowerStateObserver() = default;
  virtual void OnPowerStateChange(bool on_battery) = 0;
  virtual void OnSuspend() {}
  virtual void OnResume() {}
};

// Where the power state comes from. The subclass reads the system's state; the bytes here are the
// last state seen (the on-battery byte guarded by the lock; the suspended byte belongs to the
// thread that delivers power events).
class PowerSource {
 public:
  PowerSource() = default;
  PowerSource(const PowerSource&) = delete;
  PowerSource& operator=(const PowerSource&) = delete;
  virtual ~PowerSource() = default;

  // Asks the system whether the machine runs on battery now.
  virtual bool ReadOnBatteryPower() = 0;

  bool on_battery() const;
  // Stores the state; true when it differs from the one stored before.
  bool StoreOnBattery(bool on_battery);

  bool suspended() const { return suspended_; }
  void set_suspended(bool suspended) { suspended_ = suspended; }

 private:
  bool on_battery_ = false;
  bool suspended_ = false;
  mutable LockWord lock_;
};

class PowerStateBroadcaster {
 public:
  // Publishes the broadcaster as the process's monitor (there is at most one at a time).
  explicit PowerStateBroadcaster(std::unique_ptr<PowerSource> source);
  PowerStateBroadcaster(const PowerStateBroadcaster&) = delete;
  PowerStateBroadcaster& operator=(const PowerStateBroadcaster&) = delete;
  ~PowerStateBroadcaster();

  // The process's monitor, or null.
  static PowerStateBroadcaster* Get();

  void AddObserver(PowerStateObserver* observer) { observers_->AddObserver(observer); }
  void RemoveObserver(PowerStateObserver* observer) { observers_->RemoveObserver(observer); }

  // The source's on-battery byte, read under its lock.
  bool IsRunningOnBattery() const { return source_->on_battery(); }

  // The notifications the source raises; each reaches every observer on its own sequence.
  void NotifyPowerStateChange(bool on_battery);
  void NotifySuspend();
  void NotifyResume();

  PowerSource* source() const { return source_.get(); }

 private:
  RefPtr<CrossThreadObserverRoster<PowerStateObserver>> observers_;
  std::unique_ptr<PowerSource> source_;
};

}  // namespace base

#endif  // BASE_TASKS_POWER_STATE_BROADCASTER_H_
