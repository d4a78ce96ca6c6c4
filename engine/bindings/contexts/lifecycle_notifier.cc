#include "engine/bindings/contexts/lifecycle_notifier.h"

#include "base/check/check.h"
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
  // keeps its notifier and its slot while it is told, so one that goes meanwhile empties its slot
  // here (Remove) and is neither told nor touched afterwards. None is added: the notifier is
  // destroyed, so a new observer is told at once instead.
  std::vector<LifecycleObserver*> observers = std::move(observers_);
  observers_.clear();
  observer_count_ = 0;
  notifying_ = &observers;
  const uint32_t saved_state = iteration_state_;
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
  iteration_state_ = saved_state;
  notifying_ = nullptr;
}

void LifecycleNotifier::DetachObservers() {
  for (LifecycleObserver* observer : observers_) {
    if (observer == nullptr) continue;
    observer->context_ = nullptr;
    observer->notifier_ = nullptr;
  }
  observers_.clear();
  observer_count_ = 0;
}

void LifecycleNotifier::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  if (paused) {
    NotifyPaused();
  } else {
    NotifyUnpaused();
  }
}

void LifecycleNotifier::NotifyPaused() {
  NotifyEach([](LifecycleObserver* observer) { observer->OnContextPaused(); });
}

void LifecycleNotifier::NotifyUnpaused() {
  NotifyEach([](LifecycleObserver* observer) { observer->OnContextResumed(); });
}

void LifecycleNotifier::NotifyEach(void (*tell)(LifecycleObserver* observer)) {
  const uint32_t saved_state = iteration_state_;
  iteration_state_ = kLifecycleNotifierNotifying;
  // Note: no slot moves while observers are told (the list is compacted only when idle), so the
  // loop walks the list itself. One that an earlier one removed has emptied its slot; one added
  // meanwhile lies past `end` and is not told; a destruction told meanwhile empties the list.
  const size_t end = observers_.size();
  for (size_t i = 0; i < end && i < observers_.size(); ++i) {
    LifecycleObserver* observer = observers_[i];
    if (observer == nullptr) continue;
    tell(observer);
  }
  iteration_state_ = saved_state;
  CompactIfSparse();
}

base::RefPtr<base::TaskRunner> LifecycleNotifier::TaskRunner() const {
  return task_runner_ != nullptr ? task_runner_ : base::GetCurrentTaskRunner();
}

void LifecycleNotifier::Add(LifecycleObserver* observer) {
  observer->notifier_slot_ = observers_.size();
  observers_.push_back(observer);
  ++observer_count_;
}

void LifecycleNotifier::Remove(LifecycleObserver* observer) {
  const size_t slot = observer->notifier_slot_;
  // Being told of the destruction: the observer's slot is in the list taken for the telling.
  if (notifying_ != nullptr && slot < notifying_->size() && (*notifying_)[slot] == observer) {
    (*notifying_)[slot] = nullptr;
    return;
  }
  KILN_CHECK(slot < observers_.size() && observers_[slot] == observer,
             "a lifecycle observer leaves a notifier that does not hold it");
  observers_[slot] = nullptr;
  --observer_count_;
  CompactIfSparse();
}

void LifecycleNotifier::CompactIfSparse() {
  // Optimization: compacting once half the slots are empty costs at most two moves per removal,
  // and keeps the list at most twice as long as its observers.
  if (iteration_state_ != kLifecycleNotifierIdle) return;
  const size_t size = observers_.size();
  if (size - observer_count_ <= size / 2) return;
  size_t kept = 0;
  for (size_t i = 0; i < size; ++i) {
    LifecycleObserver* observer = observers_[i];
    if (observer == nullptr) continue;
    observer->notifier_slot_ = kept;
    observers_[kept++] = observer;
  }
  observers_.resize(kept);
}

}  // namespace engine
