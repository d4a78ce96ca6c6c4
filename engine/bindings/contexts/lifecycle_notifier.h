// LifecycleNotifier and LifecycleObserver: an execution context's lifecycle as the binding
// runtime sees it (paused and resumed, destroyed) and the objects that follow it.
//
//   class Loader : public engine::LifecycleObserver {
//     void OnContextDestroyed() override { Cancel(); }
//   };
//   loader->SetContext(execution_context);       // registered with the context's notifier
//
// The execution context owns its notifier; this layer reaches it through ContextLifecycleHooks,
// which the document layer installs at start-up (without them no execution context has a
// notifier: SetContext only stores the context). Destruction is told once: the notifier forgets
// every observer as it tells them (their context becomes null), and observers registered
// afterwards are told at once. An observer unregisters when it is destroyed or moved; a context
// collected without being destroyed detaches its observers first (DetachObservers), so none
// keeps a pointer into it. Observers are told in the order they registered. Registering and
// unregistering take constant time (a context may hold hundreds of thousands of timers): each
// observer knows its slot in the notifier's list, a removal empties that slot, and the list drops
// its empty slots, keeping the order of the rest, once it is idle and at least half empty.
// Notifier and observers belong to the execution context's thread.

#ifndef ENGINE_BINDINGS_CONTEXTS_LIFECYCLE_NOTIFIER_H_
#define ENGINE_BINDINGS_CONTEXTS_LIFECYCLE_NOTIFIER_H_

#include <stdint.h>

#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"

namespace engine {

class LifecycleNotifier;
class ExecutionContext;

struct ContextLifecycleHooks {
  LifecycleNotifier* (*notifier_of)(const ExecutionContext* context) = nullptr;
};

// Installs the hooks (null restores the empty answers).
void SetContextLifecycleHooks(const ContextLifecycleHooks* hooks);
// The notifier of `context`, or null.
LifecycleNotifier* LifecycleNotifierOf(const ExecutionContext* context);

class LifecycleObserver {
 public:
  LifecycleObserver() = default;
  virtual ~LifecycleObserver();
  LifecycleObserver(const LifecycleObserver&) = delete;
  LifecycleObserver& operator=(const LifecycleObserver&) = delete;

  // Moves the observer from its old context's notifier to `context`'s (null: none).
  void SetContext(ExecutionContext* context);
  ExecutionContext* context() const { return context_; }
  LifecycleNotifier* notifier() const { return notifier_; }

  virtual void OnContextDestroyed() {}
  virtual void OnContextPaused() {}
  virtual void OnContextResumed() {}

 private:
  friend class LifecycleNotifier;
  ExecutionContext* context_ = nullptr;
  LifecycleNotifier* notifier_ = nullptr;
  // This observer's slot in its notifier's list (or, while the notifier tells of its destruction,
  // in the list being told); meaningful only while `notifier_` is set.
  size_t notifier_slot_ = 0;
};

// Iteration states of a notifier: idle (observers may be added and removed), or telling its
// observers (only removals).
inline constexpr uint32_t kLifecycleNotifierIdle = 3;
inline constexpr uint32_t kLifecycleNotifierNotifying = 2;

class LifecycleNotifier {
 public:
  // `task_runner` runs the context's tasks (null: the thread's default runner).
  explicit LifecycleNotifier(base::RefPtr<base::TaskRunner> task_runner = nullptr)
      : task_runner_(std::move(task_runner)) {}
  // Tells the observers of the destruction when that has not happened yet.
  ~LifecycleNotifier();
  LifecycleNotifier(const LifecycleNotifier&) = delete;
  LifecycleNotifier& operator=(const LifecycleNotifier&) = delete;

  void NotifyContextDestroyed();
  // Forgets every observer without telling it, leaving it with no context and no notifier: for
  // a context that is collected without having been destroyed, whose observers (themselves
  // perhaps dying in the same collection) may not be called.
  void DetachObservers();
  // Pausing and resuming tell every observer (nothing when the state stays).
  void SetPaused(bool paused);

  bool destroyed() const { return destroyed_; }
  bool paused() const { return paused_; }
  // kLifecycleNotifierIdle, or kLifecycleNotifierNotifying while observers are being told.
  uint32_t iteration_state() const { return iteration_state_; }
  // The context's task runner, else the calling thread's default one.
  base::RefPtr<base::TaskRunner> TaskRunner() const;
  // The observers registered now.
  size_t observer_count() const { return observer_count_; }

 private:
  friend class LifecycleObserver;
  void Add(LifecycleObserver* observer);
  // Empties the observer's slot; the observer must be registered here. Constant time, amortised.
  void Remove(LifecycleObserver* observer);
  // When idle and at least half of the list's slots are empty, drops the empty ones, keeping the
  // order of the others and telling each its new slot.
  void CompactIfSparse();
  // Tell each observer registered now that the context was paused (OnContextPaused) or runs
  // again (OnContextResumed), with the notifier marked as notifying meanwhile.
  void NotifyPaused();
  void NotifyUnpaused();
  void NotifyEach(void (*tell)(LifecycleObserver* observer));

  base::RefPtr<base::TaskRunner> task_runner_;
  // The observers in the order they registered; an observer that left has left a null slot.
  std::vector<LifecycleObserver*> observers_;
  // The non-null slots of `observers_`.
  size_t observer_count_ = 0;
  // The observers being told of the destruction, while they are.
  std::vector<LifecycleObserver*>* notifying_ = nullptr;
  bool destroyed_ = false;
  bool paused_ = false;
  uint32_t iteration_state_ = kLifecycleNotifierIdle;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONTEXTS_LIFECYCLE_NOTIFIER_H_
