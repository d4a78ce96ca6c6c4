#include "engine/bindings/contexts/context_lifecycle.h"

#include <algorithm>

#include "base/tasks/task_runner_handle.h"

namespace engine {

namespace {

const ContextLifecycleHooks* g_hooks = nullptr;

}  // namespace

void SetContextLifecycleHooks(const ContextLifecycleHooks* hooks) { g_hooks = hooks; }

LifecycleNotifier* LifecycleNotifierOf(const ExecutionContext* context) {
  if (context == nullptr || g_hooks == nullptr || g_hooks->notifier_of == nullptr) return nullptr;
  return g_hooks->notifier_of(context);
}

LifecycleObserver::~LifecycleObserver() {
  if (notifier_ != nullptr) notifier_->Remove(this);
}

void LifecycleObserver::SetContext(ExecutionContext* context) {
  if (notifier_ != nullptr) notifier_->Remove(this);
  notifier_ = nullptr;
  context_ = context;
  LifecycleNotifier* notifier = LifecycleNotifierOf(context);
  if (notifier == nullptr) return;
  if (notifier->destroyed()) {
    // Told at once; like the observers told at the destruction, it keeps no pointer to the
    // context, which may be collected before the observer.
    context_ = nullptr;
    OnContextDestroyed();
    return;
  }
  notifier_ = notifier;
  notifier->Add(this);
}

LifecycleNotifier::~LifecycleNotifier() { NotifyContextDestroyed(); }

void LifecycleNotifier::NotifyContextDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  // Observers may unregister or delete others while they are told: take the list first. Each
  // keeps its notifier while it is told, so one that goes meanwhile empties its entry here
  // (Remove) and is neither told nor touched afterwards.
  std::vector<LifecycleObserver*> observers = std::move(observers_);
  observers_.clear();
  notifying_ = &observers;
  iteration_state_ = kLifecycleNotifierNotifying;
  for (size_t i = 0; i < observers.size(); ++i) {
    LifecycleObserver* observer = observers[i];
    if (observer == nullptr) continue;
    observer->OnContextDestroyed();
    // Still here and still ours: it forgets the context, which may be collected before it.
    if (observers[i] == observer && observer->notifier_ == this) {
      observer->notifier_ = nullptr;
      observer->context_ = nullptr;
    }
  }
  iteration_state_ = kLifecycleNotifierIdle;
  notifying_ = nullptr;
}

void LifecycleNotifier::DetachObservers() {
  for (LifecycleObserver* observer : observers_) {
    observer->context_ = nullptr;
    observer->notifier_ = nullptr;
  }
  observers_.clear();
}

void LifecycleNotifier::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  std::vector<LifecycleObserver*> observers = observers_;
  iteration_state_ = kLifecycleNotifierNotifying;
  for (LifecycleObserver* observer : observers) {
    // One told earlier in this loop may have removed a later one.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    if (paused) {
      observer->OnContextPaused();
    } else {
      observer->OnContextResumed();
    }
  }
  iteration_state_ = kLifecycleNotifierIdle;
}

base::RefPtr<base::TaskRunner> LifecycleNotifier::TaskRunner() const {
  return task_runner_ != nullptr ? task_runner_ : base::GetCurrentTaskRunner();
}

void LifecycleNotifier::Add(LifecycleObserver* observer) { observers_.push_back(observer); }

void LifecycleNotifier::Remove(LifecycleObserver* observer) {
  if (notifying_ != nullptr) {
    std::replace(notifying_->begin(), notifying_->end(), observer,
                 static_cast<LifecycleObserver*>(nullptr));
  }
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it != observers_.end()) observers_.erase(it);
}

}  // namespace engine
