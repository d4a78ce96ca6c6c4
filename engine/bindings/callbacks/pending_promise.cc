/*
 * Carries one outcome from native code to a script promise, now or in a later task. The Settle
 * variants all go through SettleWith, which records the state and value, then either settles,
 * waits for a resumption or posts a timer task; the timer and the immediate path meet in
 * RunPromiseSettleTask. That step ends in Detach, as do destruction of the context and a timer
 * that finds it gone. After a settlement a microtask checkpoint is posted as a separate task so
 * the reactions can run.
 */
#include "engine/bindings/callbacks/pending_promise.h"

#include <atomic>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {

namespace {

// Only a tally: no other data is published through it, so relaxed updates suffice.
std::atomic<int64_t> g_live_pending_promises{0};

constexpr char kSettleTaskName[] = "Promise settlement";

// The end of the flow that joins the settlement to where it was scheduled, keyed by the object.
void TraceSettleFlowEnd(const PendingPromise* promise) {
  // The category is looked up once, but whether it is on is asked at each settlement, so tracing
  // may start later.
  static const base::TraceCategory* category = base::GetCategoryEnabled(kAsyncTaskTraceCategory);
  if (!category->IsEnabledForScope()) return;
  base::GetTraceRecorder()->AddTraceEventNow(
      'f', category, kAsyncTaskTraceEvent, nullptr, reinterpret_cast<uintptr_t>(promise), 0,
      nullptr, nullptr, nullptr, nullptr,
      base::kTraceFlagHasLocalId | base::kTraceFlagBindToEnclosing);
}

// Note: asked from fetch completions and posted tasks too, where no handle scope is open.
bool HasContextAndData(ScriptContextState* state) {
  if (state->per_context_data() == nullptr) return false;
  v8::HandleScope scope(state->isolate());
  return !state->GetContext().IsEmpty();
}

// The posted task of RunReactionsAfterCurrentTask.
void RunPendingMicrotasks(PlainRefPointer<ScriptContextState> state) {
  if (!HasContextAndData(state.get())) return;
  // The queued microtasks stay queued for a later checkpoint.
  if (runtime_base::IsMainThread() && ScriptForbiddenCount() != 0) return;
  v8::Isolate* isolate = state->isolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope enter(state->GetContext());
  isolate->PerformMicrotaskCheckpoint();
}

}  // namespace

void RunReactionsAfterCurrentTask(ScriptContextState* state,
                                  base::RefPtr<base::TaskRunner> runner) {
  if (state == nullptr || runner == nullptr || ScriptCallDepth() != 0) return;
  // The bound pointer keeps its own reference to the state until the task has run.
  runner->PostTask(KILN_FROM_HERE, base::BindOnce(&RunPendingMicrotasks,
                                                  PlainRefPointer<ScriptContextState>(state)));
}

PendingPromise::PendingPromise(ScriptContextState* state)
    : script_state_(state), resolver_(state), keep_alive_(nullptr) {
  g_live_pending_promises.fetch_add(1, std::memory_order_relaxed);
  ExecutionContext* owner;
  {
    v8::HandleScope scope(state->isolate());
    owner = ResolveScriptContextOwner(state->GetContext());
  }
  LifecycleNotifier* notifier = LifecycleNotifierOf(owner);
  timer_runner_ = notifier != nullptr ? notifier->TaskRunner() : base::GetCurrentTaskRunner();
  if (EngineDebuggerLink* link = EngineDebuggerLink::From(state->isolate())) {
    // Reported before SetContext, which may detach at once, so the debugger hears of the task
    // before its cancellation.
    link->AsyncTaskScheduled(kSettleTaskName, this);
  }
  // Registering with a destroyed context detaches at once.
  SetContext(owner);
}

PendingPromise::~PendingPromise() {
  value_.Reset();
  g_live_pending_promises.fetch_sub(1, std::memory_order_relaxed);
}

int64_t PendingPromise::LiveCount() { return g_live_pending_promises.load(); }

bool PendingPromise::ContextGoneOrDestroyed() const {
  if (!HasContextAndData(script_state_.get()) || context() == nullptr) return true;
  LifecycleNotifier* notifier = this->notifier();
  // With no notifier there is nothing to report destruction, so the context counts as alive.
  return notifier != nullptr && notifier->destroyed();
}

template <typename MakeValue>
void PendingPromise::SettleWith(State state, MakeValue make_value) {
  if (state_ != kPending || ContextGoneOrDestroyed()) return;
  // Set before the value is made, so a settlement nested in make_value finds the state no longer
  // pending and returns.
  state_ = state;
  v8::Isolate* isolate = script_state_->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = script_state_->GetContext();
  v8::Context::Scope enter(context);
  {
    // Making the wrapper may need script even when the caller forbids it; the permit ends with
    // this block, so the check below sees the caller's setting again.
    ScriptPermitScope permit;
    value_.Reset(isolate, make_value(isolate, context));
  }
  LifecycleNotifier* notifier = this->notifier();
  // Tested before the script ban, so a paused context starts no timer here even when both apply.
  if (notifier != nullptr && notifier->paused()) {
    // The settlement follows when the context resumes.
    KeepAliveWhilePending();
    return;
  }
  if (runtime_base::IsMainThread() && ScriptForbiddenCount() != 0) {
    StartTimer();
    return;
  }
  RunPromiseSettleTask();
  RunReactionsAfterCurrentTask(script_state_.get(), timer_runner_);
}

void PendingPromise::Settle(WrappableObject* value, State state) {
  SettleWith(state, [value](v8::Isolate* isolate, v8::Local<v8::Context> context) {
    return WrapNative(value, context->Global(), isolate);
  });
}

void PendingPromise::SettleWithScriptValue(const ContextualScriptValue& value, State state) {
  SettleWith(state, [&value](v8::Isolate* isolate, v8::Local<v8::Context>) -> v8::Local<v8::Value> {
    v8::Local<v8::Value> local = value.ToLocal(isolate);
    if (local.IsEmpty()) return v8::Undefined(isolate);
    return local;
  });
}

void PendingPromise::ResolveWithList(const std::vector<WrappableObject*>& values) {
  SettleWith(kToBeResolved, [&values](v8::Isolate* isolate, v8::Local<v8::Context> context) {
    return NativeSequenceToScriptArray(isolate, values, context->Global());
  });
}

void PendingPromise::ScheduleSettle() {
  if ((state_ != kToBeResolved && state_ != kToBeRejected) || timer_active_) return;
  StartTimer();
}

void PendingPromise::StartTimer() {
  timer_active_ = true;
  uint64_t generation = ++timer_generation_;
  // The closure's root handle keeps the object alive until the task runs, even if the timer is
  // stopped first.
  timer_runner_->PostTask(KILN_FROM_HERE,
                          base::BindOnce([](GcRootHandle<PendingPromise> self,
                                            uint64_t fired) { self.Get()->OnTimerFired(fired); },
                                         GcRootHandle<PendingPromise>(this), generation));
}

// A posted task is not withdrawn but outdated: started as generation 1, stopped to 2, the task
// arrives with 1 and returns.
void PendingPromise::StopTimer() {
  timer_active_ = false;
  ++timer_generation_;
}

void PendingPromise::OnTimerFired(uint64_t generation) {
  if (generation != timer_generation_) return;  // stopped meanwhile
  timer_active_ = false;
  if (!HasContextAndData(script_state_.get())) {
    Detach();
    return;
  }
  v8::HandleScope scope(script_state_->isolate());
  v8::Context::Scope enter(script_state_->GetContext());
  RunPromiseSettleTask();
  RunReactionsAfterCurrentTask(script_state_.get(), timer_runner_);
}

// Needs an open handle scope and the entered context, which both callers provide, and an outcome
// recorded: any state but kToBeResolved rejects.
void PendingPromise::RunPromiseSettleTask() {
  v8::Isolate* isolate = script_state_->isolate();
  TraceSettleFlowEnd(this);
  EngineDebuggerLink* link = EngineDebuggerLink::From(isolate);
  if (link != nullptr) link->AsyncTaskStarted(this);
  v8::Local<v8::Value> value = value_.Get(isolate);
  if (state_ == kToBeResolved) {
    resolver_.Resolve(value);
  } else {
    resolver_.Reject(value);
  }
  if (link != nullptr) {
    link->AsyncTaskFinished(this);
    link->AsyncTaskCanceled(this);  // it does not recur
  }
  Detach();
}

void PendingPromise::KeepAliveWhilePending() {
  if (state_ == kDetached || keep_alive_.Get() != nullptr) return;
  keep_alive_ = this;
}

void PendingPromise::Detach() {
  if (state_ == kDetached) return;
  StopTimer();
  state_ = kDetached;
  // Promise() is empty from here on, so a caller that needs the promise must take it beforehand.
  resolver_ = PromiseResolverHandle();
  value_.Reset();
  // Drops the object's root to itself; other handles may still hold it.
  keep_alive_ = nullptr;
  if (EngineDebuggerLink* link = EngineDebuggerLink::From(script_state_->isolate())) {
    link->AsyncTaskCanceled(this);
  }
}

}  // namespace engine
