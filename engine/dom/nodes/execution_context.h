// ExecutionContext: the native owner of script contexts (a frame's document; later a worker's
// global scope): whether scripts may run, who must hear when the context dies (the binding
// runtime's lifecycle observers, through the context's LifecycleNotifier), where error
// events go and how errors reported while one is dispatched wait, the circular ids, the
// window-interaction tokens, the referrer policy and the supplements other subsystems keep on it.
//
//   if (!document->CanExecuteScripts(engine::kAboutToExecuteScript)) return;
//   engine::InstallExecutionContextLifecycleHooks();   // observers find the notifiers
//   observer->SetContext(document);                     // told OnContextDestroyed at shutdown
//   int32_t id = document->NextCircularId();             // 1, 2, ..., 2147483647, 1, ...
//
// WeakObserverNotifier is the document's kind of observer set (document_observer.h) with its
// iteration state: bit 1 lets observers be added, bit 2 removed (3: not iterating), bit 4 records
// a removal by inserting the observer. Its observers are collected objects held weakly: one that
// nothing else keeps alive drops out of the set unnoticed. Belongs to the thread of its heap.

#ifndef ENGINE_DOM_NODES_EXECUTION_CONTEXT_H_
#define ENGINE_DOM_NODES_EXECUTION_CONTEXT_H_

#include <stdint.h>

#include <functional>

#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/pointer_hash_set.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class ErrorEvent;
class EventTarget;
class ExecutionContext;
class ScriptTimerRegistry;

// Why scripts are asked about (0: a script is about to run).
inline constexpr int32_t kAboutToExecuteScript = 0;

inline constexpr uint32_t kObserversMayBeAdded = 0x1;
inline constexpr uint32_t kObserversMayBeRemoved = 0x2;
inline constexpr uint32_t kRemovalReinserts = 0x4;
inline constexpr uint32_t kNotIterating = kObserversMayBeAdded | kObserversMayBeRemoved;

// The observer set of a context or document. `Observer` has `Notify(Owner*)` run by
// NotifyAll through the caller's function.
template <typename Observer>
class WeakObserverNotifier {
 public:
  using Set = GcPointerHashSet<Observer>;

  uint32_t iteration_state() const { return iteration_state_; }
  void set_iteration_state(uint32_t state) { iteration_state_ = state; }
  Set& observers() { return observers_; }
  const Set& observers() const { return observers_; }
  void Trace(GcTracer* tracer) const { TraceWeakTable(observers_, tracer); }

  // Adds: the state must let observers be added (a fatal trap otherwise).
  void AddObserver(Observer* observer) {
    KILN_CHECK((iteration_state_ & kObserversMayBeAdded) != 0,
               "observers are added while the notifier is notifying");
    PointerHashSetInsert(observers_, observer);
  }
  // Removes (or, in the re-inserting mode, inserts): the state must let observers be removed.
  void RemoveObserver(Observer* observer) {
    if ((iteration_state_ & kRemovalReinserts) != 0) {
      PointerHashSetInsert(observers_, observer);
      return;
    }
    KILN_CHECK((iteration_state_ & kObserversMayBeRemoved) != 0,
               "observers are removed while the notifier forbids it");
    PointerHashSetRemove(observers_, observer);
  }

  // Moves the set out and calls `notify` for every live observer in table order, with only
  // removals allowed meanwhile; observers added elsewhere meanwhile are not told.
  template <typename Function>
  void NotifyAll(Function&& notify) {
    uint32_t saved = iteration_state_;
    iteration_state_ = kObserversMayBeRemoved;
    Set observers = std::move(observers_);
    observers_ = Set();
    for (uint32_t i = 0; i < observers.table_size(); ++i) {
      auto& bucket = observers.buckets()[i];
      if (!Set::IsLive(bucket)) continue;
      notify(bucket.key);
    }
    iteration_state_ = saved;
  }

 private:
  uint32_t iteration_state_ = kNotIterating;
  Set observers_;
};

// A side object that another subsystem keeps on a context (or its document), found under the
// address of a static key of its own. A collected class takes this as an interface part:
//   class Watch final : public engine::ContextAttachment { KILN_GC_MIXIN(Watch) ... };
class ContextAttachment : public GcMixin {
 protected:
  ~ContextAttachment() = default;
};

class ExecutionContext {
 public:
  virtual ~ExecutionContext() = default;
  // True when scripts may run for `reason`.
  virtual bool CanExecuteScripts(int32_t reason) const = 0;
  virtual bool IsDocument() const { return false; }
  // True for a worker's global scope whose closing flag is set (its scripts are being ended):
  // work queued for it is abandoned. No other context answers true.
  virtual bool IsClosingWorkerScope() const { return false; }
  // Runs `task` later on the context's task runner for `type` (a task-type number). A document
  // passes itself (null once it died); the base posts to the context's runner (its lifecycle
  // notifier's, else the thread's default one) and passes null, since a context that is not a
  // collected document may be gone when the task runs. Without any runner the task is dropped.
  virtual void PostTask(int32_t type, const base::CodeLocation& location,
                        std::function<void(ExecutionContext*)> task, const RefString& task_name);
  // Where error events are dispatched (null: nowhere), and what hears of unhandled ones.
  virtual EventTarget* ErrorEventTarget() { return nullptr; }
  virtual void ExceptionThrown(ErrorEvent* event) {}
  // The timers of the context's setTimeout and setInterval (null: none), and the window its
  // scripts run in (null: none; a context other than a window's document has none).
  virtual ScriptTimerRegistry* Timers() { return nullptr; }
  virtual EventTarget* ExecutingWindow() { return nullptr; }
  // Feature use of the context.
  virtual void CountFeature(uint16_t feature_id) {}
  // A use of a deprecated feature: a document counts it on its page, which warns on its console
  // the first time; a worker's scope counts it in its own counter. Other contexts count nothing.
  virtual void CountDeprecation(uint16_t feature_id) {}
  // The context's tasks run again after a pause (SetContextPaused(false)).
  virtual void ContextResumed() {}
  // Whether the context's origin may read `url` (the base: only its own URLs).
  virtual bool CanRequest(const RefString& url) const { return false; }
  // A URL text as the context's code means it: a document resolves it against its base URL;
  // the base reads it as an absolute URL. A null text gives the empty URL.
  runtime_base::ParsedUrl CompleteUrl(const RefString& text) { return CompleteUrlForContext(text); }

  // Destruction: the destroyed byte is set for good and every observer is told once.
  void SignalContextDestroyed();
  bool IsContextDestroyed() const { return destroyed_; }
  // Pausing and unpausing tell the context's own task sources (TasksWerePaused and
  // TasksWereUnpaused) on each change.
  // While paused, the context's tasks wait (mutation observers keep their records, and the
  // binding layer's listeners and callback functions, which read the lifecycle notifier's pause,
  // are not called); unpausing lets the waiting observers be delivered at the next microtask.
  // The lifecycle notifier's observers are told of the resumption.
  bool IsContextPaused() const { return paused_; }
  void SetContextPaused(bool paused);
  LifecycleNotifier& lifecycle_notifier() { return lifecycle_notifier_; }
  // For a context collected without being destroyed: its observers forget it untold.
  void DetachLifecycleObservers() { lifecycle_notifier_.DetachObservers(); }

  // Access kinds of a script's source: 0 not shared across origins, 1 shared, 2 opaque.
  bool MustHideScriptErrorDetails(const RefString& source_url, int32_t access_kind) const;
  // Dispatches the error event at the error-event target (sanitised when its details must be
  // hidden); an unhandled one goes to ExceptionThrown. An error reported while one is being
  // dispatched is not dispatched: it goes to ExceptionThrown after the outer dispatch.
  void ReportErrorEvent(ErrorEvent* event, int32_t access_kind);
  bool FireErrorEventAtTarget(ErrorEvent* event, int32_t access_kind);

  // 1, 2, ..., 2147483647, then 1 again.
  int32_t NextCircularId();
  void SetCircularIdForTesting(int32_t id) { circular_id_ = id; }
  void AddWindowInteractionToken() { ++window_interaction_tokens_; }
  void TakeWindowInteractionToken() {
    if (window_interaction_tokens_ > 0) --window_interaction_tokens_;
  }
  bool HasWindowInteractionToken() const { return window_interaction_tokens_ > 0; }
  int32_t referrer_policy() const { return referrer_policy_; }
  // Stores the policy (even an equal one), counting its features.
  void StoreReferrerPolicy(int32_t policy);

  // The supplement registered under `key` (the address of a static object), or null. Providing
  // one under a key that has one replaces it; null removes it. Supplements live as long as the
  // context keeps them.
  ContextAttachment* Supplement(const void* key) const;
  void ProvideSupplement(const void* key, ContextAttachment* supplement);

  // The context's collected members: the pending error events and the supplements.
  void TraceContext(GcTracer* tracer) const;

 protected:
  virtual runtime_base::ParsedUrl CompleteUrlForContext(const RefString& text);
  virtual void TasksWerePaused() {}
  virtual void TasksWereUnpaused() {}

 private:
  LifecycleNotifier lifecycle_notifier_;
  GcOpenHashTable<IntegerKeyTraits<uintptr_t>, ContextAttachment*> supplements_;
  int32_t circular_id_ = 0;
  bool in_error_dispatch_ = false;
  BufferVector<ErrorEvent*> pending_error_events_;
  bool destroyed_ = false;
  bool paused_ = false;
  int32_t window_interaction_tokens_ = 0;
  int32_t referrer_policy_ = 1;
};

// Lets the binding runtime's lifecycle observers find each context's notifier; the frame layer's
// start-up installs it. A document collected without being torn down detaches its observers
// before it is swept (Document::PreFinalize), so none is left pointing into it.
void InstallExecutionContextLifecycleHooks();

}  // namespace engine

#endif  // ENGINE_DOM_NODES_EXECUTION_CONTEXT_H_
