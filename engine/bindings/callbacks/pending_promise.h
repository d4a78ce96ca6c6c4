// PendingPromise: a promise an engine operation hands to script and settles later, when script
// may run: on the execution context's task runner through a zero-delay timer, or after the
// context resumes from a pause. It follows its execution context: once that is destroyed the
// promise is abandoned and never settles.
//
//   auto* pending = engine::MakeGarbageCollected<engine::PendingPromise>(state);
//   info.GetReturnValue().Set(pending->Promise().V8Promise(isolate));
//   ...later: pending->Settle(result, engine::PendingPromise::kToBeResolved);
//
// States: 0 pending, 1 to be resolved, 2 to be rejected, 3 detached. Settle records the outcome
// once and settles at once when script may run, else starts the timer (on the main thread while
// script is forbidden), or, while the context is paused, keeps the object alive until the
// resumption. The attached debugger sees the settlement as an asynchronous task (scheduled,
// started, finished, cancelled); while kAsyncTaskTraceCategory is on, each settlement records a
// flow-end event kAsyncTaskTraceEvent whose local id is the object's address. Collected on the
// engine heap of the context's thread, on which every operation runs; only LiveCount is atomic.

#ifndef ENGINE_BINDINGS_CALLBACKS_PENDING_PROMISE_H_
#define ENGINE_BINDINGS_CALLBACKS_PENDING_PROMISE_H_

#include <stdint.h>
#include <v8.h>

#include <vector>

#include "engine/bindings/callbacks/promise_handle.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class WrappableObject;

inline constexpr char kAsyncTaskTraceCategory[] = "kiln.timeline.async";
inline constexpr char kAsyncTaskTraceEvent[] = "AsyncTask";

class PendingPromise final : public LifecycleObserver {
 public:
  enum State : int32_t { kPending = 0, kToBeResolved = 1, kToBeRejected = 2, kDetached = 3 };

  explicit PendingPromise(ScriptContextState* state);
  ~PendingPromise() override;

  // The promise handed to script; empty once detached.
  PromiseHandle Promise() const { return resolver_.Promise(); }
  // Records the outcome (`state` 1 or 2) with `value`'s wrapper (null for a null object).
  // Nothing when an outcome is recorded already, or the context is gone, destroyed or missing.
  void Settle(WrappableObject* value, State state);
  // Settle's steps for a value that is already a script value; an empty value settles with
  // undefined.
  void SettleWithScriptValue(const ContextualScriptValue& value, State state);
  // Resolves with a new script array of the objects' wrappers, in order (under the same rules).
  void ResolveWithList(const std::vector<WrappableObject*>& values);
  // Abandons the promise; later calls do nothing.
  void Detach();

  State state() const { return state_; }
  bool timer_active() const { return timer_active_; }
  bool kept_alive() const { return keep_alive_.Get() != nullptr; }

  void OnContextDestroyed() override { Detach(); }
  // Starts the timer for an outcome that waited for the end of a pause.
  void OnContextResumed() override { ScheduleSettle(); }
  void Trace(GcTracer*) const {}

  static int64_t LiveCount();

 private:
  // Settle's steps after the guards, with the value made by `make_value` in the entered context.
  template <typename MakeValue>
  void SettleWith(State state, MakeValue make_value);
  void ScheduleSettle();
  void StartTimer();
  void StopTimer();
  void OnTimerFired(uint64_t generation);
  void RunPromiseSettleTask();
  void KeepAliveWhilePending();
  bool ContextGoneOrDestroyed() const;

  State state_ = kPending;
  PlainRefPointer<ScriptContextState> script_state_;
  PromiseResolverHandle resolver_;
  v8::Global<v8::Value> value_;
  GcRootHandle<PendingPromise> keep_alive_;
  base::RefPtr<base::TaskRunner> timer_runner_;
  uint64_t timer_generation_ = 0;
  bool timer_active_ = false;
};

// For a promise just settled outside every guarded script call (from a fetch completion or
// another native task): posts a task to `runner` that runs the pending microtasks of `state`'s
// instance in its context, so the promise's reactions run right after the current task, as
// after any callback, and never inside the native code that settled it. Nothing inside a script
// call (its end runs them); the task does nothing once the context is gone or while script is
// forbidden on the main thread.
void RunReactionsAfterCurrentTask(ScriptContextState* state, base::RefPtr<base::TaskRunner> runner);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_PENDING_PROMISE_H_
