/*
 * Exercises the promise handles against a live script engine: construction, casting, chaining,
 * one-time settlement, combining and rejection from a recorded binding error. Most tests settle
 * something natively, drain the microtask queue and compare a short text made by Outcome. The
 * fixture collects garbage before its base is torn down, because reactions still refer to context
 * states.
 */
#include "engine/bindings/callbacks/promise_handle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

class PromiseHandleTest : public BindingTest {
 protected:
  void TearDown() override {
    // The reactions hold context states: they go while the engine instance lives.
    // The first collection finds the script functions dead, the second the natives they held.
    FullCollection();
    FullCollection();
    BindingTest::TearDown();
  }

  // Settling a promise only queues its reactions, so the result of a chained or combined promise
  // is read after this has run.
  void Drain() { isolate()->PerformMicrotaskCheckpoint(); }

  // JSON of a settled promise's result, or "pending".
  std::string Outcome(const PromiseHandle& promise) {
    v8::Local<v8::Promise> p = promise.V8Promise(isolate());
    if (p.IsEmpty()) return "empty";
    // Has to come before Result(), which the script engine treats as a fatal misuse on a pending
    // promise.
    if (p->State() == v8::Promise::kPending) return "pending";
    v8::Local<v8::String> json;
    v8::Local<v8::Value> result = p->Result();
    // undefined has no JSON form and is spelled out; a result that cannot be stringified gets the
    // same text.
    if (result->IsUndefined() || !v8::JSON::Stringify(context(), result).ToLocal(&json)) {
      return std::string(p->State() == v8::Promise::kFulfilled ? "fulfilled:" : "rejected:") +
             "undefined";
    }
    v8::String::Utf8Value text(isolate(), json);
    return std::string(p->State() == v8::Promise::kFulfilled ? "fulfilled:" : "rejected:") + *text;
  }

  // Declaring that the stack holds no heap pointers lets the collector free objects that only
  // stale stack words might seem to reference.
  void FullCollection() {
    isolate()->RequestGarbageCollectionForTesting(
        v8::Isolate::kFullGarbageCollection,
        v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  }
};

TEST_F(PromiseHandleTest, ConstructHoldsPromisesAndThrowsATypeErrorForOtherValues) {
  PromiseHandle held(state(), Run("Promise.resolve(1)"));
  EXPECT_FALSE(held.IsEmpty());
  EXPECT_FALSE(try_catch().HasCaught());

  PromiseHandle refused(state(), v8::Number::New(isolate(), 3));
  EXPECT_TRUE(refused.IsEmpty());
  ASSERT_TRUE(try_catch().HasCaught());
  EXPECT_TRUE(try_catch().Exception()->IsNativeError());
  // Cleared so that the last check proves the empty value threw nothing itself.
  try_catch().Reset();

  PromiseHandle none(state(), v8::Local<v8::Value>());
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_FALSE(try_catch().HasCaught());
}

TEST_F(PromiseHandleTest, CastAndThenWithoutReactionsKeepTheSamePromise) {
  v8::Local<v8::Value> original = Run("Promise.resolve(7)");
  PromiseHandle cast = PromiseHandle::Cast(state(), original);
  EXPECT_EQ(cast.V8Promise(isolate()), original);
  PromiseHandle same = cast.Then({}, {});
  EXPECT_EQ(same.V8Promise(isolate()), original);
  EXPECT_TRUE(PromiseHandle().Then({}, {}).IsEmpty());
  EXPECT_TRUE(PromiseHandle::Cast(state(), {}).IsEmpty());

  PromiseHandle wrapped = PromiseHandle::Cast(state(), v8::Number::New(isolate(), 5));
  EXPECT_NE(wrapped.V8Promise(isolate()), original);
  // No drain is needed: resolving with a plain number, or rejecting, settles the promise
  // immediately.
  EXPECT_EQ(Outcome(wrapped), "fulfilled:5");
  EXPECT_EQ(Outcome(PromiseHandle::CastUndefined(state())), "fulfilled:undefined");
  EXPECT_EQ(Outcome(PromiseHandle::Reject(state(), v8::Number::New(isolate(), 9))), "rejected:9");
  Drain();
}

TEST_F(PromiseHandleTest, ThenAttachesFulfilmentAndRejectionReactions) {
  v8::Local<v8::Function> twice = Run("(v) => v * 2").As<v8::Function>();
  v8::Local<v8::Function> caught = Run("(e) => 'caught ' + e").As<v8::Function>();
  PromiseHandle doubled =
      PromiseHandle::Cast(state(), v8::Number::New(isolate(), 4)).Then(twice, {});
  // The rejection skips twice, passes to the derived promise and is handled by caught. That
  // handler returns normally, so the final promise is fulfilled, and the inner quotes in the
  // expected text come from JSON.
  PromiseHandle rescued =
      PromiseHandle::Reject(state(), v8::Number::New(isolate(), 1)).Then(twice, caught);
  Drain();
  EXPECT_EQ(Outcome(doubled), "fulfilled:8");
  EXPECT_EQ(Outcome(rescued), "fulfilled:\"caught 1\"");
}

TEST_F(PromiseHandleTest, AResolverSettlesOnceAndThenEmpties) {
  PromiseResolverHandle resolver(state());
  // Taken while the resolver is still full; after Resolve the promise can no longer be had from
  // it.
  PromiseHandle promise = resolver.Promise();
  EXPECT_EQ(Outcome(promise), "pending");
  resolver.Resolve(v8::Number::New(isolate(), 1));
  EXPECT_TRUE(resolver.IsEmpty());
  EXPECT_TRUE(resolver.Promise().IsEmpty());
  resolver.Reject(v8::Number::New(isolate(), 2));  // nothing: already settled
  EXPECT_EQ(Outcome(promise), "fulfilled:1");
}

TEST_F(PromiseHandleTest, RejectWithNativeErrorUsesTheObjectsWrapper) {
  // The root keeps the object alive while its wrapper is made and compared.
  GcRootHandle<TestWrappable> error(MakeGarbageCollected<TestWrappable>());
  PromiseHandle promise = PromiseHandle::RejectWithNativeError(state(), error.Get());
  v8::Local<v8::Promise> p = promise.V8Promise(isolate());
  ASSERT_EQ(p->State(), v8::Promise::kRejected);
  // Compares identity: the reason is the object's one wrapper, not a copy or a new error.
  EXPECT_EQ(p->Result(), FindWrapperOfNative(error.Get(), isolate()));
  // A null object still yields a rejected promise, whose reason is script null, rather than an
  // empty handle.
  EXPECT_TRUE(PromiseHandle::RejectWithNativeError(state(), nullptr)
                  .V8Promise(isolate())
                  ->Result()
                  ->IsNull());
  Drain();
}

TEST_F(PromiseHandleTest, AllOfNothingIsAnEmptyArray) {
  PromiseHandle all = PromiseHandle::All(state(), {});
  EXPECT_EQ(Outcome(all), "fulfilled:[]");
}

TEST_F(PromiseHandleTest, AllKeepsInputOrderWhateverTheOrderOfFulfilment) {
  std::vector<PromiseResolverHandle> resolvers;
  std::vector<PromiseHandle> inputs;
  for (int i = 0; i < 3; ++i) {
    resolvers.emplace_back(state());
    inputs.push_back(resolvers.back().Promise());
  }
  PromiseHandle all = PromiseHandle::All(state(), inputs);
  // The reactions alone keep the bookkeeping alive through a full collection.
  FullCollection();
  // Fulfils slot 2 with 12, slot 0 with 10 and slot 1 with 11. The outstanding count goes from 3
  // to 2 to 1 to 0, so the combined promise stays pending until input 1 arrives.
  for (int i : {2, 0, 1}) {
    resolvers[i].Resolve(v8::Number::New(isolate(), 10 + i));
    Drain();
    if (i != 1) {
      EXPECT_EQ(Outcome(all), "pending");
    }
  }
  EXPECT_EQ(Outcome(all), "fulfilled:[10,11,12]");
}

TEST_F(PromiseHandleTest, AllIsSettledByTheFirstRejectionOnly) {
  std::vector<PromiseResolverHandle> resolvers;
  std::vector<PromiseHandle> inputs;
  for (int i = 0; i < 3; ++i) {
    resolvers.emplace_back(state());
    inputs.push_back(resolvers.back().Promise());
  }
  PromiseHandle all = PromiseHandle::All(state(), inputs);
  resolvers[1].Reject(v8::Number::New(isolate(), 1));
  // Lets the rejection of input 1 reach the aggregator before the others settle. The later
  // rejection and fulfilment then find it already settled and change nothing.
  Drain();
  resolvers[2].Reject(v8::Number::New(isolate(), 2));
  resolvers[0].Resolve(v8::Number::New(isolate(), 0));
  Drain();
  EXPECT_EQ(Outcome(all), "rejected:1");
}

TEST_F(PromiseHandleTest, LiveCountFollowsHandles) {
  int64_t before = PromiseHandle::LiveCount();
  {
    PromiseHandle a;
    // Copying counts as a new handle, even for empty ones: a and b add two, and both are taken off
    // when the block ends.
    PromiseHandle b = a;
    EXPECT_EQ(PromiseHandle::LiveCount(), before + 2);
  }
  EXPECT_EQ(PromiseHandle::LiveCount(), before);
}

TEST_F(PromiseHandleTest, AnErrorStateRejectsAPromiseWithWhatItRecordedAndThrowsNothing) {
  // A second context in the same world shows that the promise is made in the context passed to
  // RejectPromise, not in the current one.
  v8::Local<v8::Context> second = NewContext(&MainScriptWorld());
  v8::Local<v8::Promise> promise;
  {
    // The block ends the error state's life before try_catch is examined, so an exception thrown
    // by its destructor would be noticed too.
    BindingErrorState errors(isolate(), kOperationContext, "Widget", "resize");
    errors.ThrowTypeError("m");
    promise = errors.RejectPromise(ScriptContextState::FromContext(second)).V8Promise(isolate());
    EXPECT_FALSE(errors.HadError());
    EXPECT_FALSE(errors.HasException());
  }
  EXPECT_FALSE(try_catch().HasCaught());
  ASSERT_FALSE(promise.IsEmpty());
  EXPECT_EQ(promise->GetCreationContextChecked(), second);
  ASSERT_EQ(promise->State(), v8::Promise::kRejected);
  // Published as a global so that script can test its type and message. The message carries the
  // class and operation names given to the error state in front of the recorded text.
  SetGlobal("reason", promise->Result());
  EXPECT_TRUE(
      RunBool("reason instanceof TypeError && "
              "reason.message === 'Calling Widget.resize: m'"));

  // With nothing recorded the promise is rejected with undefined.
  BindingErrorState none(isolate(), kOperationContext, "Widget", "resize");
  v8::Local<v8::Promise> empty = none.RejectPromise(state()).V8Promise(isolate());
  ASSERT_EQ(empty->State(), v8::Promise::kRejected);
  EXPECT_TRUE(empty->Result()->IsUndefined());
}

}  // namespace
}  // namespace engine
