// CrossThreadObserverRoster: observers on any threads, notified from any thread, each called on
// the sequence that added it.
//
//   auto roster = base::MakeRefCounted<base::CrossThreadObserverRoster<PowerObserver>>();
//   roster->AddObserver(this);                          // on a thread with a task runner
//   ...any thread:
//   roster->Notify(KILN_FROM_HERE, &PowerObserver::OnPowerStateChange, on_battery);
//
// Notify posts one delivery task per observer to the runner of the sequence that added it; a
// delivery finds the observer still registered or does nothing. An observer added on a thread that
// is delivering a notification of this roster gets that notification as well. An observer removed
// before its delivery takes the roster's lock is not called; one removed afterwards may be called
// once more. Every delivery task holds a reference to the roster, so the roster outlives its
// queued deliveries. A roster made existing-only does not give an observer added during a
// delivery the notification being delivered. The map is changed only under the roster's lock, and
// observers are never called under it.

#ifndef BASE_TASKS_CROSS_THREAD_OBSERVER_ROSTER_H_
#define BASE_TASKS_CROSS_THREAD_OBSERVER_ROSTER_H_

#include <type_traits>
#include <unordered_map>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/task_runner.h"
#include "base/threads/thread_slot.h"

namespace base {

// The untyped roster under CrossThreadObserverRoster<Observer>.
class CrossThreadObserverRosterBase : public RefCountedObject {
 public:
  // Takes the observer as its run-time argument and calls its method with bound arguments.
  using MethodClosure = Callback<void(void*)>;

  // On a thread without a current ordered runner nothing happens. Adding an observer again moves
  // it to the calling sequence.
  void AddEntry(void* observer);
  void RemoveEntry(const void* observer);
  // Posts `method` for every observer to its sequence, at `location`.
  void NotifyEntries(const CodeLocation& location, const MethodClosure& method);

 protected:
  explicit CrossThreadObserverRosterBase(bool existing_only);
  ~CrossThreadObserverRosterBase() override;

 private:
  struct NotificationRecord {
    CodeLocation location;
    MethodClosure method;
  };

  static void Deliver(const RefPtr<CrossThreadObserverRosterBase>& roster, void* observer,
                      const NotificationRecord& record);
  void PostDeliveryLocked(void* observer, TaskRunner* runner, const NotificationRecord& record);

  const bool existing_only_;
  LockWord lock_;
  std::unordered_map<const void*, RefPtr<TaskRunner>> observers_;
  // Each thread's notification being delivered there, or null.
  ThreadSlot current_notification_;
};

template <typename Observer>
class CrossThreadObserverRoster final : public CrossThreadObserverRosterBase {
 public:
  CrossThreadObserverRoster() : CrossThreadObserverRosterBase(/*existing_only=*/false) {}
  // With `existing_only`, an observer added while a notification is delivered on its thread does
  // not get that notification.
  explicit CrossThreadObserverRoster(bool existing_only)
      : CrossThreadObserverRosterBase(existing_only) {}

  void AddObserver(Observer* observer) { AddEntry(observer); }
  void RemoveObserver(const Observer* observer) { RemoveEntry(observer); }

  // Calls (observer->*method)(args...) on every observer, on its own sequence. The arguments are
  // copied into the notification.
  template <typename Method, typename... Args>
  void Notify(const CodeLocation& location, Method method, Args&&... args) {
    NotifyEntries(
        location,
        BindRepeating([](Method call, const std::decay_t<Args>&... bound,
                         void* observer) { (static_cast<Observer*>(observer)->*call)(bound...); },
                      method, std::forward<Args>(args)...));
  }

 private:
  ~CrossThreadObserverRoster() override = default;
};

}  // namespace base

#endif  // BASE_TASKS_CROSS_THREAD_OBSERVER_ROSTER_H_
