/*
 * Turns a wait on the system thread pool into a task on the thread that started it. WatchOnce
 * records the runner and a weakly bound callback and registers the wait; OnWaitCompleted, on a
 * system thread, only posts that callback; DeliverSignal, back on the first thread, removes the
 * wait and calls the client.
 */
#include "base/tasks/signal_watcher.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "win/kernel/synch.h"

namespace base {

SignalWatcher::~SignalWatcher() {
  // Comes first because removing the wait blocks until a running OnWaitCompleted has returned, and
  // that function uses the members released below.
  Cancel();
  weak_links_.Invalidate();
  task_runner_.Reset();
  callback_.Reset();
}

bool SignalWatcher::WatchOnce(win::HANDLE object, SignalWatcherClient* client) {
  task_runner_ = GetCurrentOrderedRunner();
  one_shot_ = true;
  callback_ = BindRepeating(&SignalWatcher::DeliverSignal, weak_links_.GetWeakLink(this), client);
  object_ = object;
  // All fields are set before registering, since an object that is already signalled can fire the
  // callback before this call returns.
  if (task_runner_ == nullptr ||
      !win::RegisterWaitForSingleObject(&wait_, object, &SignalWatcher::OnWaitCompleted, this,
                                        win::kInfinite,
                                        win::kWtExecuteInWaitThread | win::kWtExecuteOnlyOnce)) {
    Clear();
    return false;
  }
  return true;
}

bool SignalWatcher::Cancel() {
  if (wait_ == nullptr || !win::UnregisterWaitEx(wait_, win::kInvalidHandleValue)) return false;
  Clear();
  return true;
}

void SignalWatcher::OnWaitCompleted(void* context, unsigned char) {
  auto* self = static_cast<SignalWatcher*>(context);
  self->task_runner_->PostTask(
      CodeLocation("SignalWatcher::OnWaitCompleted", "base/tasks/signal_watcher.cc", 64, nullptr),
      BoundCallback(self->callback_));
  // The posted copy keeps the callback's state alive.
  if (self->one_shot_) self->callback_.Reset();
}

void SignalWatcher::DeliverSignal(SignalWatcherClient* client) {
  // Copied because Clear nulls object_. Clearing before the client call lets the client start a
  // new watch from inside OnSignalled.
  const win::HANDLE object = object_;
  if (one_shot_ && wait_ != nullptr && win::UnregisterWaitEx(wait_, win::kInvalidHandleValue)) {
    Clear();
  }
  client->OnSignalled(object);
}

void SignalWatcher::Clear() {
  callback_.Reset();
  object_ = win::kNullHandle;
  wait_ = nullptr;
  task_runner_.Reset();
  one_shot_ = true;
  weak_links_.Invalidate();
}

}  // namespace base
