/*
 * Sends a level to listeners along two paths kept in one registry. Every listener joins the
 * cross-thread roster; one built with two callbacks also joins a plain roster, which is changed
 * and walked under the registry's lock. A notification goes to the first roster, then walks the
 * second on the calling thread.
 */
#include "base/tasks/level_listener.h"

#include <atomic>
#include <utility>

#include "base/callback/code_location.h"
#include "base/sync/held_lock.h"

namespace base {

namespace {

// Relaxed order is used on both sides, so reading this flag does not make any other write visible.
std::atomic<bool> g_suppressed{false};

}  // namespace

LevelListener::LevelListener(LevelCallback async_callback)
    : async_callback_(std::move(async_callback)) {
  GetLevelListenerRegistry()->async_listeners_->AddObserver(this);
}

LevelListener::LevelListener(LevelCallback async_callback, LevelCallback sync_callback)
    : LevelListener(std::move(async_callback)) {
  // Stored before the listener joins the sync roster, because another thread may run the callback
  // as soon as it is listed.
  sync_callback_ = std::move(sync_callback);
  LevelListenerRegistry* registry = GetLevelListenerRegistry();
  HeldLock held(&registry->lock_);
  registry->sync_listeners_.AddObserver(this);
}

LevelListener::~LevelListener() {
  LevelListenerRegistry* registry = GetLevelListenerRegistry();
  registry->async_listeners_->RemoveObserver(this);
  // Taking the lock waits for a sync walk on another thread to finish, so the callback is not
  // destroyed while it runs.
  HeldLock held(&registry->lock_);
  registry->sync_listeners_.RemoveObserver(this);
}

void LevelListener::Notify(int32_t level) { async_callback_.Run(level); }

LevelListenerRegistry::LevelListenerRegistry()
    : async_listeners_(MakeRefCounted<CrossThreadObserverRoster<LevelListener>>()) {}

void LevelListenerRegistry::Notify(int32_t level) {
  async_listeners_->Notify(CodeLocation(__func__, __FILE__, 37, GetCallerAddress()),
                           &LevelListener::Notify, level);
  // Held for the whole walk, so levels sent from several threads run their sync callbacks one
  // notification at a time.
  HeldLock held(&lock_);
  for (ObserverRoster<LevelListener>::Walk walk(&sync_listeners_); !walk.AtEnd(); walk.Advance()) {
    walk.Current()->sync_callback_.Run(level);
  }
}

LevelListenerRegistry* GetLevelListenerRegistry() {
  // Left allocated so that listeners destroyed late in process exit still find it.
  static LevelListenerRegistry* const registry = new LevelListenerRegistry;
  return registry;
}

void NotifyLevel(int32_t level) { GetLevelListenerRegistry()->Notify(level); }

bool LevelNotificationsSuppressed() { return g_suppressed.load(std::memory_order_relaxed); }

void SetLevelNotificationsSuppressed(bool suppressed) {
  g_suppressed.store(suppressed, std::memory_order_relaxed);
}

}  // namespace base
