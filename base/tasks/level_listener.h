// Level listeners: process-wide notifications that carry one signed 32-bit level.
//
//   base::LevelListener listener(base::BindRepeating(&Cache::OnLevel, this));   // async only
//   base::LevelListener urgent(base::BindRepeating(&Pool::OnLevel, this),
//                              base::BindRepeating(&Pool::OnLevelNow, this));   // and sync
//   ...any thread:
//   base::NotifyLevel(2);
//
// A listener's asynchronous callback is posted to the sequence on which the listener was made; its
// synchronous callback, when it has one, runs on the notifying thread before NotifyLevel returns,
// under the registry's lock (so it must not make or destroy listeners). Listeners are made and
// destroyed on their own sequence, which must have a task runner.

#ifndef BASE_TASKS_LEVEL_LISTENER_H_
#define BASE_TASKS_LEVEL_LISTENER_H_

#include <stdint.h>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/cross_thread_observer_roster.h"
#include "base/tasks/observer_roster.h"

namespace base {

class LevelListener {
 public:
  using LevelCallback = Callback<void(int32_t)>;

  explicit LevelListener(LevelCallback async_callback);
  LevelListener(LevelCallback async_callback, LevelCallback sync_callback);
  LevelListener(const LevelListener&) = delete;
  LevelListener& operator=(const LevelListener&) = delete;
  ~LevelListener();

  // Runs the asynchronous callback (on the listener's sequence).
  void Notify(int32_t level);

 private:
  friend class LevelListenerRegistry;

  LevelCallback async_callback_;
  LevelCallback sync_callback_;
};

class LevelListenerRegistry {
 public:
  LevelListenerRegistry();
  LevelListenerRegistry(const LevelListenerRegistry&) = delete;
  LevelListenerRegistry& operator=(const LevelListenerRegistry&) = delete;

  // Posts the level to every asynchronous callback, then runs the synchronous ones in
  // registration order.
  void Notify(int32_t level);

 private:
  friend class LevelListener;

  RefPtr<CrossThreadObserverRoster<LevelListener>> async_listeners_;
  ObserverRoster<LevelListener> sync_listeners_;
  LockWord lock_;
};

// The process's registry, made on first use and never destroyed.
LevelListenerRegistry* GetLevelListenerRegistry();

// Notifies the process's registry.
void NotifyLevel(int32_t level);

// A process-wide switch that callers consult; the registry itself does not.
bool LevelNotificationsSuppressed();
void SetLevelNotificationsSuppressed(bool suppressed);

}  // namespace base

#endif  // BASE_TASKS_LEVEL_LISTENER_H_
