/*
 * Drives a promise through its outcomes against a fake document whose lifecycle notifier can
 * pause, resume or destroy the context. The fixture's hooks route owner and notifier lookups to
 * that document, and a recording debugger link counts the task reports. Raising
 * ScriptForbiddenCount around a settlement forces the timer path, and RunUntilIdle then lets the
 * posted tasks run. Tests take the PromiseHandle before settling, because the object gives out
 * none once it is detached.
 */
#include "engine/bindings/callbacks/pending_promise.h"

#include <gtest/gtest.h>

#include <inttypes.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// The document stand-in: its lifecycle notifier.
struct FakeDocument {
  LifecycleNotifier notifier;
};
// Captureless hook lambdas cannot reach the fixture, so they find the document here.
FakeDocument* g_document = nullptr;

// Counts the reports only; addresses and names are ignored, so a test with several promises sees
// their sum.
class RecordingTasks final : public EngineDebuggerLink {
 public:
  using EngineDebuggerLink::EngineDebuggerLink;
  void AsyncTaskScheduled(const char*, const void*) override { ++scheduled; }
  void AsyncTaskStarted(const void*) override { ++started; }
  void AsyncTaskCanceled(const void*) override { ++canceled; }
  int scheduled = 0;
  int started = 0;
  int canceled = 0;
};

class PendingPromiseTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    document_.emplace();
    // The hooks read g_document when a promise is constructed, so it is set before any is made.
    g_document = &*document_;
    window_hooks_.window_record = &TestWrappable::kWrapperTypeRecord;
    SetWindowProxyHooks(&window_hooks_);
    // Casts the document's address to an opaque context; notifier_of below casts it back, so the
    // two must agree on the type.
    owner_hooks_.window_owner = [](WrappableObject*) {
      return reinterpret_cast<ExecutionContext*>(g_document);
    };
    SetScriptContextOwnerHooks(&owner_hooks_);
    lifecycle_hooks_.notifier_of = [](const ExecutionContext* context) {
      return &reinterpret_cast<FakeDocument*>(const_cast<ExecutionContext*>(context))->notifier;
    };
    SetContextLifecycleHooks(&lifecycle_hooks_);
    tasks_.emplace(isolate());
    EngineDebuggerLink::Install(isolate(), &*tasks_);
    window_ = MakeGarbageCollected<TestWrappable>();
    SetGlobal("native", WrapNative(window_.Get(), {}, isolate()));
    // Puts the native's wrapper on the global's prototype chain; its type is the one window_record
    // names above.
    Run("Object.setPrototypeOf(globalThis, native)");
    result_ = MakeGarbageCollected<TestWrappable>();
  }
  void TearDown() override {
    // Objects of this test hold context states: they go while the engine instance lives.
    result_ = nullptr;
    window_ = nullptr;
    // The first collection finds the script functions dead, the second the natives they held.
    FullCollection();
    FullCollection();
    // Goes after the collections, since promises leave its notifier when they are collected.
    document_.reset();
    EngineDebuggerLink::Install(isolate(), nullptr);
    SetContextLifecycleHooks(nullptr);
    SetScriptContextOwnerHooks(nullptr);
    SetWindowProxyHooks(nullptr);
    BindingTest::TearDown();
  }

  // Declaring the stack free of heap pointers lets objects held only by raw local pointers be
  // collected.
  void FullCollection() {
    isolate()->RequestGarbageCollectionForTesting(
        v8::Isolate::kFullGarbageCollection,
        v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  }

  // Runs posted tasks, including ones posted by those tasks, such as the checkpoint a timer
  // settlement adds.
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }

  v8::Promise::PromiseState StateOf(const PromiseHandle& promise) {
    return promise.V8Promise(isolate())->State();
  }

  std::optional<FakeDocument> document_;
  WindowProxyHooks window_hooks_;
  ScriptContextOwnerHooks owner_hooks_;
  ContextLifecycleHooks lifecycle_hooks_;
  std::optional<RecordingTasks> tasks_;
  GcRootHandle<TestWrappable> window_;
  GcRootHandle<TestWrappable> result_;
};

TEST_F(PendingPromiseTest, SettlesAtOnceWhenScriptMayRun) {
  GcRootHandle<PendingPromise> pending(MakeGarbageCollected<PendingPromise>(state()));
  PromiseHandle promise = pending->Promise();
  pending->Settle(result_.Get(), PendingPromise::kToBeResolved);
  ASSERT_EQ(StateOf(promise), v8::Promise::kFulfilled);
  EXPECT_EQ(promise.V8Promise(isolate())->Result(), FindWrapperOfNative(result_.Get(), isolate()));
  // The settlement ended in Detach, and the one scheduled report came from the constructor.
  EXPECT_EQ(pending->state(), PendingPromise::kDetached);
  EXPECT_EQ(tasks_->scheduled, 1);
  EXPECT_EQ(tasks_->started, 1);
}

TEST_F(PendingPromiseTest, ListsResolveAsArraysAndOnlyTheFirstOutcomeCounts) {
  GcRootHandle<PendingPromise> listed(MakeGarbageCollected<PendingPromise>(state()));
  PromiseHandle promise = listed->Promise();
  // The null entry becomes script null and the repeated native gets the same wrapper both times.
  listed->ResolveWithList({result_.Get(), nullptr, result_.Get()});
  // Later outcomes change nothing.
  listed->Settle(nullptr, PendingPromise::kToBeRejected);
  listed->ResolveWithList({});
  ASSERT_EQ(StateOf(promise), v8::Promise::kFulfilled);
  v8::Local<v8::Value> value = promise.V8Promise(isolate())->Result();
  ASSERT_TRUE(value->IsArray());
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate()->GetCurrentContext();
  ASSERT_EQ(array->Length(), 3u);
  v8::Local<v8::Value> wrapper = FindWrapperOfNative(result_.Get(), isolate());
  EXPECT_EQ(array->Get(context, 0).ToLocalChecked(), wrapper);
  EXPECT_TRUE(array->Get(context, 1).ToLocalChecked()->IsNull());
  EXPECT_EQ(array->Get(context, 2).ToLocalChecked(), wrapper);

  GcRootHandle<PendingPromise> empty(MakeGarbageCollected<PendingPromise>(state()));
  PromiseHandle empty_promise = empty->Promise();
  // No values still fulfil the promise, with an array of length 0 rather than undefined.
  empty->ResolveWithList({});
  ASSERT_EQ(StateOf(empty_promise), v8::Promise::kFulfilled);
  ASSERT_TRUE(empty_promise.V8Promise(isolate())->Result()->IsArray());
  EXPECT_EQ(empty_promise.V8Promise(isolate())->Result().As<v8::Array>()->Length(), 0u);
}

TEST_F(PendingPromiseTest, EachSettlementEndsItsTraceFlow) {
  GcRootHandle<PendingPromise> first(MakeGarbageCollected<PendingPromise>(state()));
  GcRootHandle<PendingPromise> second(MakeGarbageCollected<PendingPromise>(state()));
  GcRootHandle<PendingPromise> untraced(MakeGarbageCollected<PendingPromise>(state()));
  untraced->Settle(nullptr, PendingPromise::kToBeResolved);  // before tracing starts
  TraceReader trace;
  trace.Start(kAsyncTaskTraceCategory);
  first->Settle(result_.Get(), PendingPromise::kToBeResolved);
  // The ban makes this settlement post a timer, so its event is recorded from RunUntilIdle while
  // the trace is still on.
  ++ScriptForbiddenCount();
  second->Settle(nullptr, PendingPromise::kToBeRejected);  // later, from the timer
  --ScriptForbiddenCount();
  RunUntilIdle();
  std::string events = trace.Finish();
  isolate()->PerformMicrotaskCheckpoint();
  std::vector<std::string> lines;
  // Each event takes one line, so the line count is also the event count.
  for (size_t start = 0, end; start < events.size(); start = end + 1) {
    end = events.find('\n', start);
    lines.push_back(events.substr(start, end - start));
  }
  int flow_ends = 0;
  for (const PendingPromise* pending : {first.Get(), second.Get()}) {
    char id[48];
    // The local id is the promise's address in hexadecimal, which ties each event to its object.
    snprintf(id, sizeof(id), "\"id2\":{\"local\":\"0x%" PRIxPTR "\"}",
             reinterpret_cast<uintptr_t>(pending));
    for (const std::string& line : lines) {
      if (line.find(id) == std::string::npos) continue;
      EXPECT_NE(line.find("\"ph\":\"f\""), std::string::npos) << line;
      EXPECT_NE(line.find("\"name\":\"AsyncTask\""), std::string::npos) << line;
      ++flow_ends;
    }
  }
  EXPECT_EQ(flow_ends, 2) << events;
  // Two lines in all: the settlement made before the trace began left no event.
  EXPECT_EQ(lines.size(), 2u) << events;
}

TEST_F(PendingPromiseTest, WhileScriptIsForbiddenTheTimerSettles) {
  GcRootHandle<PendingPromise> pending(MakeGarbageCollected<PendingPromise>(state()));
  PromiseHandle promise = pending->Promise();
  // The ban covers just the call: it selects the timer path, and is lifted before the task runs.
  ++ScriptForbiddenCount();
  pending->Settle(nullptr, PendingPromise::kToBeRejected);
  --ScriptForbiddenCount();
  EXPECT_TRUE(pending->timer_active());
  EXPECT_EQ(StateOf(promise), v8::Promise::kPending);
  RunUntilIdle();
  ASSERT_EQ(StateOf(promise), v8::Promise::kRejected);
  // A null native settles with script null, for rejections as well.
  EXPECT_TRUE(promise.V8Promise(isolate())->Result()->IsNull());
  isolate()->PerformMicrotaskCheckpoint();
}

TEST_F(PendingPromiseTest, ScriptValuesSettleAsGivenAndWaitATaskWhileScriptIsForbidden) {
  // While script is forbidden the value is recorded at once but reaches script a task later.
  GcRootHandle<PendingPromise> forbidden(MakeGarbageCollected<PendingPromise>(state()));
  PromiseHandle later = forbidden->Promise();
  ++ScriptForbiddenCount();
  // The number 7 is kept in the promise's global handle until the task rejects with it.
  forbidden->SettleWithScriptValue(ContextualScriptValue(state(), v8::Number::New(isolate(), 7)),
                                   PendingPromise::kToBeRejected);
  --ScriptForbiddenCount();
  EXPECT_EQ(forbidden->state(), PendingPromise::kToBeRejected);
  EXPECT_EQ(StateOf(later), v8::Promise::kPending);
  RunUntilIdle();
  ASSERT_EQ(StateOf(later), v8::Promise::kRejected);
  EXPECT_EQ(later.V8Promise(isolate())->Result()->Int32Value(context()).FromJust(), 7);

  // An empty value settles with undefined; a second outcome changes nothing.
  GcRootHandle<PendingPromise> empty(MakeGarbageCollected<PendingPromise>(state()));
  PromiseHandle now = empty->Promise();
  // This settles and detaches at once, so the null rejection that follows finds no pending state.
  empty->SettleWithScriptValue(ContextualScriptValue(), PendingPromise::kToBeResolved);
  empty->SettleWithScriptValue(ContextualScriptValue::CreateNull(state()),
                               PendingPromise::kToBeRejected);
  ASSERT_EQ(StateOf(now), v8::Promise::kFulfilled);
  EXPECT_TRUE(now.V8Promise(isolate())->Result()->IsUndefined());
  isolate()->PerformMicrotaskCheckpoint();
}

TEST_F(PendingPromiseTest, APausedContextSettlesAfterItResumes) {
  PromiseHandle promise;
  {
    auto* pending = MakeGarbageCollected<PendingPromise>(state());
    promise = pending->Promise();
    g_document->notifier.SetPaused(true);
    // A pause wins over settling at once: the value is stored and the object roots itself, with no
    // timer yet.
    pending->Settle(result_.Get(), PendingPromise::kToBeResolved);
    EXPECT_TRUE(pending->kept_alive());
    EXPECT_FALSE(pending->timer_active());
  }
  // Only the object's own keep-alive holds it through a full collection.
  FullCollection();
  EXPECT_EQ(StateOf(promise), v8::Promise::kPending);
  // Resuming only posts the timer task; the loop below performs the settlement.
  g_document->notifier.SetPaused(false);
  RunUntilIdle();
  EXPECT_EQ(StateOf(promise), v8::Promise::kFulfilled);
}

TEST_F(PendingPromiseTest, ResumingWithoutAnOutcomeStartsNoTimer) {
  GcRootHandle<PendingPromise> pending(MakeGarbageCollected<PendingPromise>(state()));
  // State 0 has no outcome, so the resumption has nothing to schedule.
  g_document->notifier.SetPaused(true);
  g_document->notifier.SetPaused(false);
  EXPECT_FALSE(pending->timer_active());
  pending->Detach();
  // Detach does not unregister the observer, so the resumption still reaches the object and must
  // be ignored in state 3.
  g_document->notifier.SetPaused(true);
  g_document->notifier.SetPaused(false);
  EXPECT_FALSE(pending->timer_active());
}

TEST_F(PendingPromiseTest, ADestroyedContextNeverSettles) {
  // Destroyed while the timer is pending: cancelled.
  GcRootHandle<PendingPromise> pending(MakeGarbageCollected<PendingPromise>(state()));
  PromiseHandle promise = pending->Promise();
  ++ScriptForbiddenCount();
  pending->Settle(result_.Get(), PendingPromise::kToBeResolved);
  --ScriptForbiddenCount();
  // Destruction detaches, which raises the timer generation from 1 to 2; the task posted with 1
  // then returns without settling.
  g_document->notifier.NotifyContextDestroyed();
  EXPECT_EQ(pending->state(), PendingPromise::kDetached);
  EXPECT_EQ(tasks_->canceled, 1);
  RunUntilIdle();
  EXPECT_EQ(StateOf(promise), v8::Promise::kPending);
  EXPECT_EQ(tasks_->started, 0);

  // Made for a context destroyed already: detached from the start.
  GcRootHandle<PendingPromise> late(MakeGarbageCollected<PendingPromise>(state()));
  EXPECT_EQ(late->state(), PendingPromise::kDetached);
  // SetContext detached it inside the constructor, after its resolver was made, so that handle is
  // already cleared.
  EXPECT_TRUE(late->Promise().IsEmpty());
  late->Settle(result_.Get(), PendingPromise::kToBeResolved);
  EXPECT_EQ(late->state(), PendingPromise::kDetached);
}

TEST_F(PendingPromiseTest, DetachingTwiceEqualsOnce) {
  GcRootHandle<PendingPromise> pending(MakeGarbageCollected<PendingPromise>(state()));
  pending->Detach();
  pending->Detach();
  // The second call stops at the state test, so just one cancellation is reported.
  EXPECT_EQ(tasks_->canceled, 1);
  // Still registered: a detached promise stays an observer until it is collected.
  EXPECT_EQ(g_document->notifier.observer_count(), 1u);
  pending->Settle(result_.Get(), PendingPromise::kToBeResolved);
  EXPECT_EQ(tasks_->started, 0);
}

TEST_F(PendingPromiseTest, AnUnsettledPromiseIsCollectedWithItsObject) {
  // Compared with a starting count because promises from elsewhere in the process may still be
  // alive.
  int64_t before = PendingPromise::LiveCount();
  { MakeGarbageCollected<PendingPromise>(state()); }
  EXPECT_EQ(PendingPromise::LiveCount(), before + 1);
  // An unsettled promise has no root to itself, so one collection takes it and its registration
  // with the notifier.
  FullCollection();
  EXPECT_EQ(PendingPromise::LiveCount(), before);
  EXPECT_EQ(g_document->notifier.observer_count(), 0u);
}

}  // namespace
}  // namespace engine
