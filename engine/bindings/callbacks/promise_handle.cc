/*
 * Wraps script promises for native code: turns values into promises, chains reactions onto them,
 * combines several into one and settles natively made ones. Cast and Reject both go through
 * SettledPromise, which makes a resolver, takes its promise and then settles it. All hangs a pair
 * of garbage-collected reactions on each input, and these report to one shared aggregator that
 * settles the combined promise. Failures to make or chain a promise travel back as empty handles,
 * so callers test IsEmpty instead of catching anything.
 */
#include "engine/bindings/callbacks/promise_handle.h"

#include <atomic>
#include <memory>

#include "base/check/check.h"
#include "engine/bindings/callbacks/native_script_function.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

// Relaxed updates suffice because the number publishes no other data. Both constructors that build
// from scratch and the copy constructor add one, and the destructor takes one away.
std::atomic<int64_t> g_live_promise_handles{0};

// Kept as an array, not a pointer, because NewFromUtf8Literal deduces the length from the array
// type.
constexpr char kNotAPromiseMessage[] = "The value is not a promise.";

// The state's context entered for the life of the scope; `ok` is false when it is gone.
class EnteredContext {
 public:
  explicit EnteredContext(ScriptContextState* state) : context_(state->GetContext()) {
    if (!context_.IsEmpty()) context_->Enter();
  }
  ~EnteredContext() {
    if (!context_.IsEmpty()) context_->Exit();
  }
  bool ok() const { return !context_.IsEmpty(); }
  v8::Local<v8::Context> context() const { return context_; }

 private:
  // The context itself is kept, not the state, so the destructor exits exactly what the
  // constructor entered even if the state loses its context in between.
  v8::Local<v8::Context> context_;
};

// A promise of `state`'s context settled with `value` (resolved or rejected).
PromiseHandle SettledPromise(ScriptContextState* state, v8::Local<v8::Value> value, bool resolve) {
  if (value.IsEmpty()) return PromiseHandle();
  PromiseResolverHandle resolver(state);
  // Must be taken before settling, because settling empties the resolver and Promise() would then
  // give an empty handle. If no resolver could be made, both steps do nothing and the empty handle
  // is returned.
  PromiseHandle promise = resolver.Promise();
  if (resolve) {
    resolver.Resolve(value);
  } else {
    resolver.Reject(value);
  }
  return promise;
}

// The bookkeeping of one combined settlement: one slot per input, the resolver of the combined
// promise, and whether it has been settled. The script values are traced handles, so nothing is
// released into the script engine when the object is finalized.
class PromiseAllAggregator final {
 public:
  PromiseAllAggregator(ScriptContextState* state, size_t count)
      : state_(state),
        pending_(static_cast<int64_t>(count)),
        count_(count),
        values_(std::make_unique<std::unique_ptr<TracedScriptHandle>[]>(count)) {
    // Every slot gets its handle up front, so Trace and OnFulfilled can dereference any index
    // below count_ until the slots are released.
    for (size_t i = 0; i < count; ++i) values_[i] = std::make_unique<TracedScriptHandle>(this);
    v8::Isolate* isolate = state->isolate();
    v8::Local<v8::Context> context = state->GetContext();
    v8::Local<v8::Promise::Resolver> resolver;
    if (!context.IsEmpty() && v8::Promise::Resolver::New(context).ToLocal(&resolver)) {
      resolver_.Set(isolate, resolver);
    }
  }

  void Trace(GcTracer* tracer) const {
    resolver_.Trace(tracer);
    // MarkSettled releases the slots while count_ keeps its value, so without this test the loop
    // would index a null array.
    if (values_ == nullptr) return;
    for (size_t i = 0; i < count_; ++i) values_[i]->Trace(tracer);
  }

  // The combined promise; empty when no resolver could be made.
  v8::Local<v8::Promise> promise(v8::Isolate* isolate) const {
    v8::Local<v8::Value> resolver = resolver_.Get(isolate);
    if (resolver.IsEmpty()) return {};
    return resolver.As<v8::Promise::Resolver>()->GetPromise();
  }

  // The first rejection wins at once, whatever pending_ still is; results already stored are
  // dropped with the slots.
  void OnRejected(v8::Local<v8::Value> value) {
    if (settled_) return;
    MarkSettled();
    Settle(value, /*resolve=*/false);
  }

  void OnFulfilled(size_t index, v8::Local<v8::Value> value) {
    if (settled_) return;
    KILN_CHECK(index < count_, "a promise reaction's index is out of range");
    v8::Isolate* isolate = state_->isolate();
    values_[index]->Set(isolate, value);
    // Counts inputs still outstanding, not positions. With three inputs fulfilled in the order 2,
    // 0, 1 it goes 3, 2, 1, 0, and only the last call goes on to build the array. This relies on a
    // promise running its fulfilment reaction at most once.
    if (--pending_ != 0) return;

    v8::Local<v8::Context> context = state_->GetContext();
    if (context.IsEmpty()) return;
    v8::Local<v8::Array> results = v8::Array::New(isolate, static_cast<int>(count_));
    for (size_t i = 0; i < count_; ++i) {
      v8::Local<v8::Value> element = values_[i]->Get(isolate);
      // An empty local cannot be stored in an array, so a slot that reads back empty becomes
      // undefined.
      if (element.IsEmpty()) element = v8::Undefined(isolate);
      // Note: a failure here leaves the combined promise pending, as nothing sound can settle it.
      if (!results->CreateDataProperty(context, static_cast<uint32_t>(i), element)
               .FromMaybe(false)) {
        return;
      }
    }
    // The slots may go now because the array already holds every element.
    MarkSettled();
    Settle(results, /*resolve=*/true);
  }

 private:
  // Runs before the resolver is touched, so any reaction arriving from then on stops at the
  // settled_ test and never reaches the released slots.
  void MarkSettled() {
    settled_ = true;
    values_.reset();
  }

  void Settle(v8::Local<v8::Value> value, bool resolve) {
    v8::Isolate* isolate = state_->isolate();
    v8::Local<v8::Value> held = resolver_.Get(isolate);
    v8::Local<v8::Context> context = state_->GetContext();
    // With no resolver or no context there is nothing to settle, and the call ends before the
    // fatal check below.
    if (held.IsEmpty() || context.IsEmpty()) return;
    auto resolver = held.As<v8::Promise::Resolver>();
    v8::Maybe<bool> done =
        resolve ? resolver->Resolve(context, value) : resolver->Reject(context, value);
    // Termination is excused because the script engine's calls then return nothing without having
    // refused the settlement.
    KILN_CHECK(done.FromMaybe(false) || isolate->IsExecutionTerminating(),
               "the script engine refused to settle a promise");
    // Dropping the resolver ends the aggregator's hold on the combined promise; promise() returns
    // empty from here on.
    resolver_.Set(isolate, {});
  }

  PlainRefPointer<ScriptContextState> state_;
  int64_t pending_;
  size_t count_;
  bool settled_ = false;
  TracedScriptHandle resolver_{this};
  // Each slot's handle names the aggregator as its owner, for the write barrier.
  std::unique_ptr<std::unique_ptr<TracedScriptHandle>[]> values_;
};

// One input's reaction to one outcome.
class PromiseAllReaction final : public NativeScriptFunction {
 public:
  enum Outcome : int32_t { kFulfilled = 0, kRejected = 1 };

  PromiseAllReaction(ScriptContextState* state, Outcome outcome, size_t index,
                     PromiseAllAggregator* aggregator)
      : NativeScriptFunction(state), outcome_(outcome), index_(index), aggregator_(aggregator) {}

  ContextualScriptValue Call(ContextualScriptValue argument) override {
    v8::Local<v8::Value> value = argument.ToLocal(state()->isolate());
    switch (outcome_) {
      case kFulfilled:
        aggregator_->OnFulfilled(index_, value);
        break;
      case kRejected:
        aggregator_->OnRejected(value);
        break;
    }
    return ContextualScriptValue();
  }

  // This edge keeps the aggregator alive: an input promise holds the script function, which holds
  // this reaction, which holds the aggregator.
  void Trace(GcTracer* tracer) const override { tracer->TraceMember(aggregator_); }

 private:
  Outcome outcome_;
  size_t index_;
  PromiseAllAggregator* aggregator_;
};

}  // namespace

PromiseHandle::PromiseHandle() { g_live_promise_handles.fetch_add(1, std::memory_order_relaxed); }

// state_ is set even when the value is refused, while IsEmpty looks at value_. A refused handle is
// therefore empty although state() is not null.
PromiseHandle::PromiseHandle(ScriptContextState* state, v8::Local<v8::Value> value)
    : state_(state) {
  g_live_promise_handles.fetch_add(1, std::memory_order_relaxed);
  if (value.IsEmpty()) return;
  if (value->IsPromise()) {
    value_ = ContextualScriptValue(state, value);
    return;
  }
  v8::Isolate* isolate = state->isolate();
  if (isolate->IsExecutionTerminating()) return;
  // Throwing only schedules the exception in the isolate; the constructor still returns normally,
  // so the caller has to notice it.
  isolate->ThrowException(
      v8::Exception::TypeError(v8::String::NewFromUtf8Literal(isolate, kNotAPromiseMessage)));
}

PromiseHandle::PromiseHandle(const PromiseHandle& other)
    : state_(other.state_), value_(other.value_) {
  g_live_promise_handles.fetch_add(1, std::memory_order_relaxed);
}

// Assignment replaces the contents of a handle that is already counted, so the live count stays as
// it is.
PromiseHandle& PromiseHandle::operator=(const PromiseHandle& other) = default;

PromiseHandle::~PromiseHandle() { g_live_promise_handles.fetch_sub(1, std::memory_order_relaxed); }

int64_t PromiseHandle::LiveCount() { return g_live_promise_handles.load(); }

v8::Local<v8::Promise> PromiseHandle::V8Promise(v8::Isolate* isolate) const {
  v8::Local<v8::Value> value = value_.ToLocal(isolate);
  // The cast holds because value_ is filled only after an IsPromise test or by copying another
  // handle.
  return value.IsEmpty() ? v8::Local<v8::Promise>() : value.As<v8::Promise>();
}

PromiseHandle PromiseHandle::Cast(ScriptContextState* state, v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return PromiseHandle();
  // Other values must not reach this constructor, which would throw a type error for them. They
  // are wrapped below, where resolving with a thenable follows that thenable instead of fulfilling
  // at once.
  if (value->IsPromise()) return PromiseHandle(state, value);
  return SettledPromise(state, value, /*resolve=*/true);
}

PromiseHandle PromiseHandle::CastUndefined(ScriptContextState* state) {
  return Cast(state, v8::Undefined(state->isolate()));
}

PromiseHandle PromiseHandle::Reject(ScriptContextState* state, v8::Local<v8::Value> value) {
  // Rejection does not unwrap its reason: a promise passed here becomes the reason itself.
  return SettledPromise(state, value, /*resolve=*/false);
}

PromiseHandle PromiseHandle::Reject(ScriptContextState* state, const ContextualScriptValue& value) {
  return Reject(state, value.ToLocal(state->isolate()));
}

PromiseHandle PromiseHandle::RejectWithNativeError(ScriptContextState* state,
                                                   WrappableObject* error) {
  v8::Isolate* isolate = state->isolate();
  EnteredContext entered(state);
  if (!entered.ok()) return PromiseHandle();
  return Reject(state, WrapNative(error, entered.context()->Global(), isolate));
}

PromiseHandle PromiseHandle::Then(v8::Local<v8::Function> on_fulfilled,
                                  v8::Local<v8::Function> on_rejected) const {
  if (IsEmpty()) return PromiseHandle();
  v8::Isolate* isolate = state_->isolate();
  v8::HandleScope scope(isolate);
  // Declared after the handle scope so that it is destroyed first: the exit still needs the
  // context's local handle, which the scope invalidates.
  EnteredContext entered(state_.get());
  if (!entered.ok()) return PromiseHandle();
  v8::Local<v8::Promise> promise = V8Promise(isolate);
  // The catch below goes on the promise derived here, not on the original, so on_rejected also
  // sees what on_fulfilled throws. For a promise rejected with 1, on_fulfilled is skipped and
  // on_rejected receives 1.
  if (!on_fulfilled.IsEmpty() && !promise->Then(entered.context(), on_fulfilled).ToLocal(&promise))
    return PromiseHandle();
  if (!on_rejected.IsEmpty() && !promise->Catch(entered.context(), on_rejected).ToLocal(&promise))
    return PromiseHandle();
  return PromiseHandle(state_.get(), promise);
}

PromiseHandle PromiseHandle::All(ScriptContextState* state,
                                 const std::vector<PromiseHandle>& promises) {
  v8::Isolate* isolate = state->isolate();
  // With no inputs no reaction would ever run to bring the count to zero, and the combined promise
  // would stay pending.
  if (promises.empty()) return Cast(state, v8::Array::New(isolate));
  EnteredContext entered(state);
  if (!entered.ok()) return PromiseHandle();

  auto* aggregator = MakeGarbageCollected<PromiseAllAggregator>(state, promises.size());
  for (size_t i = 0; i < promises.size(); ++i) {
    // Note: nothing of the reactions stays in the caller's handle scope, so the functions (and
    // through them the bookkeeping) die with the promises that hold them.
    v8::HandleScope scope(isolate);
    // The index is 0 for every rejection reaction because OnRejected takes none.
    auto* on_rejected = MakeGarbageCollected<PromiseAllReaction>(
        state, PromiseAllReaction::kRejected, 0, aggregator);
    auto* on_fulfilled = MakeGarbageCollected<PromiseAllReaction>(
        state, PromiseAllReaction::kFulfilled, i, aggregator);
    promises[i].Then(NativeScriptFunction::ToScriptFunction(on_fulfilled),
                     NativeScriptFunction::ToScriptFunction(on_rejected));
  }
  // Reactions run as microtasks, not inside Then, so even inputs that are already settled have not
  // yet made the aggregator drop its resolver.
  v8::Local<v8::Promise> combined = aggregator->promise(isolate);
  return combined.IsEmpty() ? PromiseHandle() : PromiseHandle(state, combined);
}

PromiseResolverHandle::PromiseResolverHandle(ScriptContextState* state) {
  v8::Local<v8::Context> context = state->GetContext();
  v8::Local<v8::Promise::Resolver> resolver;
  if (context.IsEmpty() || !v8::Promise::Resolver::New(context).ToLocal(&resolver)) return;
  resolver_ = ContextualScriptValue(state, resolver);
}

PromiseHandle PromiseResolverHandle::Promise() const {
  if (IsEmpty()) return PromiseHandle();
  ScriptContextState* state = resolver_.state();
  // Stored values are read in the current context, so the handle's own context is entered before
  // ToLocal.
  EnteredContext entered(state);
  if (!entered.ok()) return PromiseHandle();
  v8::Local<v8::Value> resolver = resolver_.ToLocal(state->isolate());
  return PromiseHandle(state, resolver.As<v8::Promise::Resolver>()->GetPromise());
}

void PromiseResolverHandle::Resolve(v8::Local<v8::Value> value) { Settle(value, true); }

void PromiseResolverHandle::Reject(v8::Local<v8::Value> value) { Settle(value, false); }

void PromiseResolverHandle::Settle(v8::Local<v8::Value> value, bool resolve) {
  if (IsEmpty()) return;
  ScriptContextState* state = resolver_.state();
  v8::Isolate* isolate = state->isolate();
  EnteredContext entered(state);
  if (entered.ok()) {
    auto resolver = resolver_.ToLocal(isolate).As<v8::Promise::Resolver>();
    // Here an empty value settles with undefined, unlike the static Cast and Reject, which answer
    // an empty value with an empty handle.
    if (value.IsEmpty()) value = v8::Undefined(isolate);
    v8::Maybe<bool> done = resolve ? resolver->Resolve(entered.context(), value)
                                   : resolver->Reject(entered.context(), value);
    KILN_CHECK(done.FromMaybe(false) || isolate->IsExecutionTerminating(),
               "the script engine refused to settle a promise");
  }
  // Runs even when the context is gone, so the handle is spent after one call either way.
  resolver_ = ContextualScriptValue();
}

// The error state's rejection is made here, where promises are made.
PromiseHandle BindingErrorState::RejectPromise(ScriptContextState* state) {
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Value> reason =
      exception_.IsEmpty() ? v8::Undefined(isolate_).As<v8::Value>() : exception_.Get(isolate_);
  // The reason is read into a local first, since clearing discards the recorded error.
  Clear();
  return PromiseHandle::Reject(state, reason);
}

}  // namespace engine
