/*
 * Maps each observer to the task runner it was added on and turns a notification into one posted
 * task per entry. The task checks the map again under the lock and then calls the observer with
 * the lock released. A thread slot holds the record being delivered, which is how AddEntry knows
 * that it was called from inside a delivery.
 */
#include "base/tasks/cross_thread_observer_roster.h"

#include "base/sync/held_lock.h"
#include "base/tasks/task_runner_handle.h"

namespace base {

CrossThreadObserverRosterBase::CrossThreadObserverRosterBase(bool existing_only)
    : existing_only_(existing_only) {
  observers_.max_load_factor(1.0f);
  observers_.rehash(8);
  current_notification_.Allocate();
}

CrossThreadObserverRosterBase::~CrossThreadObserverRosterBase() { current_notification_.Free(); }

void CrossThreadObserverRosterBase::AddEntry(void* observer) {
  if (!HasCurrentOrderedRunner()) return;
  RefPtr<TaskRunner> runner = GetCurrentOrderedRunner();
  HeldLock held(&lock_);
  observers_[observer] = runner;
  // Added while this thread delivers a notification of the roster: it gets that one too.
  auto* delivering = static_cast<const NotificationRecord*>(current_notification_.Get());
  if (!existing_only_ && delivering != nullptr) {
    PostDeliveryLocked(observer, runner.get(), *delivering);
  }
}

void CrossThreadObserverRosterBase::RemoveEntry(const void* observer) {
  HeldLock held(&lock_);
  observers_.erase(observer);
}

void CrossThreadObserverRosterBase::NotifyEntries(const CodeLocation& location,
                                                  const MethodClosure& method) {
  const NotificationRecord record = {location, method};
  HeldLock held(&lock_);
  for (const auto& [observer, runner] : observers_) {
    PostDeliveryLocked(const_cast<void*>(observer), runner.get(), record);
  }
}

void CrossThreadObserverRosterBase::PostDeliveryLocked(void* observer, TaskRunner* runner,
                                                       const NotificationRecord& record) {
  // Runs with lock_ held, so posting must not call back into this roster on the same thread: the
  // lock is not recursive.
  runner->PostTaskAfter(record.location,
                        BindOnce(&CrossThreadObserverRosterBase::Deliver,
                                 RefPtr<CrossThreadObserverRosterBase>(this), observer, record),
                        Duration());
}

void CrossThreadObserverRosterBase::Deliver(const RefPtr<CrossThreadObserverRosterBase>& roster,
                                            void* observer, const NotificationRecord& record) {
  {
    // The scope ends before the observer runs, so the observer can add or remove entries without
    // blocking on this lock.
    HeldLock held(&roster->lock_);
    if (roster->observers_.count(observer) == 0) return;
  }
  // Restored afterwards instead of cleared, so that a delivery nested inside another on this
  // thread gives the outer one its record back. The slot must not keep pointing at `record` once
  // this task ends.
  void* saved = roster->current_notification_.Get();
  roster->current_notification_.Set(const_cast<NotificationRecord*>(&record));
  record.method.Run(observer);
  roster->current_notification_.Set(saved);
}

}  // namespace base
