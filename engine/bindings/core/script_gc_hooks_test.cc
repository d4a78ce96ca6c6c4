/*
 * Drives real collections through the installed hooks and watches finalizer counts, heap
 * statistics and traces to see what each one did. The fixture clears leftovers and zeroes the
 * counters, so a test can expect exact numbers of finalized nodes. Tests leave wrapped nodes
 * unreferenced, request a collection of a chosen kind and compare with values taken beforehand.
 * Work scheduled for the end of a task shows up only after the loop has run.
 */
#include "engine/bindings/core/script_gc_hooks.h"

#include <gtest/gtest.h>
#include <uv.h>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/test/gc_test_wrappables.h"
#include "engine/bindings/core/wrapper_marking_visitor.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/process/engine_instance_holder.h"

namespace engine {
namespace {

// Gives each test a heap without earlier garbage. The order in SetUp() matters: the finalizer
// callback is cleared first, the collection and the idle run then finalize what is left, and the
// counters are zeroed last so that those finalizations are not counted.
class ScriptGcHooksTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    ASSERT_TRUE(HasPrivateCollectorEntryPoint());
    GcTestNode::on_finalize = nullptr;
    FullCollection();
    RunUntilIdle();
    GcTestNode::finalized = 0;
    GcTestActiveNode::finalized = 0;
  }
  void TearDown() override {
    // A test's callback may capture its locals by reference, so it must be gone before a later
    // finalizer could call it.
    GcTestNode::on_finalize = nullptr;
    BindingTest::TearDown();
  }

  // The default promises a stack without heap pointers, which lets the final pause collect the
  // engine heap as well.
  void FullCollection(v8::EmbedderHeapTracer::EmbedderStackState state =
                          v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers) {
    isolate()->RequestGarbageCollectionForTesting(v8::Isolate::kFullGarbageCollection, state);
  }
  // Lets posted tasks run, among them heap collections that an epilogue scheduled.
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  runtime_base::GcHeapStatistics Stats() const {
    return runtime_base::GetGcHeapStatistics(CurrentGcThreadData());
  }
  // Wraps a new unreferenced node in a scope of its own: only the collectors can tell it lives.
  void MakeGarbageWrapper() {
    v8::HandleScope scope(isolate());
    WrapNative(MakeGarbageCollected<GcTestNode>(), {}, isolate());
  }
};

// The engine takes a plain function as callback, so the result goes through a global; -1 means
// that the hook has not run.
int32_t g_seen_in_prologue = -1;
void RecordForbiddenCount(v8::Isolate*, v8::GCType, v8::GCCallbackFlags, void*) {
  g_seen_in_prologue = ScriptForbiddenCount();
}

TEST_F(ScriptGcHooksTest, ScriptIsForbiddenForTheSpanOfACollection) {
  int32_t before = ScriptForbiddenCount();
  int32_t seen_in_sweep = -1;
  // Finalizers run during the sweep, so this samples the count between the prologue's increment
  // and the epilogue's decrement.
  GcTestNode::on_finalize = [&] { seen_in_sweep = ScriptForbiddenCount(); };
  // Hooks run in the order they were added: this one after the binding runtime's.
  isolate()->AddGCPrologueCallback(&RecordForbiddenCount, nullptr);
  MakeGarbageWrapper();
  FullCollection();
  isolate()->RemoveGCPrologueCallback(&RecordForbiddenCount, nullptr);
  EXPECT_EQ(g_seen_in_prologue, before + 1);
  // Proves that the finalizer ran, without which seen_in_sweep would still be -1.
  EXPECT_EQ(GcTestNode::finalized, 1);
  EXPECT_EQ(seen_in_sweep, before + 1);
  EXPECT_EQ(ScriptForbiddenCount(), before);
}

TEST_F(ScriptGcHooksTest, AForcedCollectionWhileCollectionsAreForbiddenCollectsNothing) {
  uint64_t collections = Stats().collection_count;
  MakeGarbageWrapper();
  {
    GcNoCollectionScope forbid;
    // Forced (flag 4), with a clean stack: still nothing of the heap is collected or scheduled.
    FullCollection();
    EXPECT_EQ(CurrentGcThreadData()->heap->collection_state, runtime_base::kGcStateIdle);
  }
  // Checked after the scope has closed, so a collection that ran inside it would show here.
  EXPECT_EQ(GcTestNode::finalized, 0);
  EXPECT_EQ(Stats().collection_count, collections);
  EXPECT_FALSE(WrapperMarkingVisitor::ForCurrentThread()->last_pause_collected_heap());
  // The same garbage goes as soon as collections are allowed, which shows that the scope was what
  // had kept it.
  FullCollection();
  EXPECT_EQ(GcTestNode::finalized, 1);
}

TEST_F(ScriptGcHooksTest, AScavengeKeepsEveryWrapperForTheNextFullCollection) {
  int64_t live = CurrentGcThreadData()->heap->wrapper_count.load();
  uint64_t minors = Stats().script_engine_minor_collections;
  MakeGarbageWrapper();
  isolate()->RequestGarbageCollectionForTesting(v8::Isolate::kMinorGarbageCollection);
  EXPECT_GT(Stats().script_engine_minor_collections, minors);
  EXPECT_EQ(GcTestNode::finalized, 0);
  // The unreferenced wrapper is still counted after the scavenge, and drops out only with the full
  // collection below.
  EXPECT_EQ(CurrentGcThreadData()->heap->wrapper_count.load(), live + 1);
  FullCollection();
  EXPECT_EQ(GcTestNode::finalized, 1);
  EXPECT_EQ(CurrentGcThreadData()->heap->wrapper_count.load(), live);
}

TEST_F(ScriptGcHooksTest, PendingActivityCountsOnlyInTheContextsOwnLiveContext) {
  // Owners are matched by address, so two local integers serve as distinct identities.
  int owner = 0;
  int other_owner = 0;
  v8::Local<v8::Context> same = NewContext(&MainScriptWorld());
  ScriptContextState::FromContext(same)->set_owner(&owner);
  v8::Local<v8::Context> other = NewContext(&MainScriptWorld());
  ScriptContextState::FromContext(other)->set_owner(&other_owner);
  v8::Local<v8::Context> destroyed = NewContext(&MainScriptWorld());
  // Shares its owner with `same`, so that only the disposal below can keep it from matching.
  ScriptContextState::FromContext(destroyed)->set_owner(&owner);

  // Makes the wrapper with `context` as its creation context, but stores it in an array of the
  // test's own global. The array keeps all of them reachable while "keep" is overwritten by each
  // call.
  auto wrap_in = [&](v8::Local<v8::Context> context) {
    auto* node = MakeGarbageCollected<GcTestActiveNode>();
    node->pending = true;
    SetGlobal("keep", WrapNative(node, context->Global(), isolate()));
    EXPECT_TRUE(RunBool("(globalThis.kept = globalThis.kept || []).push(keep) > 0"));
    return node;
  };
  wrap_in(other);
  wrap_in(destroyed);
  ScriptContextState::FromContext(destroyed)->DisposePerContextData();
  // `other` fails on its owner and `destroyed` on its missing per-context data, so nothing matches
  // yet.
  EXPECT_FALSE(HasPendingActivityInContext(isolate(), &owner));
  EXPECT_TRUE(HasPendingActivityInContext(isolate(), &other_owner));
  EXPECT_FALSE(HasPendingActivityInContext(isolate(), nullptr));

  GcTestActiveNode* mine = wrap_in(same);
  EXPECT_TRUE(HasPendingActivityInContext(isolate(), &owner));
  // The query asks the native afresh each time, so clearing the flag takes effect without a
  // collection.
  mine->pending = false;
  EXPECT_FALSE(HasPendingActivityInContext(isolate(), &owner));
}

TEST_F(ScriptGcHooksTest, PendingActivityKeepsAnUnreferencedWrapperAlive) {
  // Weak, so it observes the node without keeping it alive.
  GcWeakRootHandle<GcTestActiveNode> watch;
  {
    v8::HandleScope scope(isolate());
    auto* node = MakeGarbageCollected<GcTestActiveNode>();
    node->pending = true;
    EXPECT_TRUE(EngineInstanceData::From(isolate())->tracked_objects()->Contains(node));
    v8::Local<v8::Object> wrapper = WrapNative(node, {}, isolate()).As<v8::Object>();
    SetGlobal("w", wrapper);
    // The note lives on the wrapper, not on the native. Clearing `w` then leaves pending activity
    // as the one thing that holds the pair.
    EXPECT_TRUE(RunBool("w.note = 'busy'; w = null; true"));
    watch = node;
  }
  // Two rounds show that the wrapper is kept by every full collection, not just spared once.
  FullCollection();
  FullCollection();
  ASSERT_NE(watch.Get(), nullptr);
  EXPECT_EQ(GcTestActiveNode::finalized, 0);
  {
    v8::HandleScope scope(isolate());
    SetGlobal("w", WrapNative(watch.Get(), {}, isolate()));
    // A newly made wrapper would have no note, so this proves that the original one survived.
    EXPECT_EQ(RunString("w.note"), "busy");
    EXPECT_TRUE(RunBool("w = null; true"));
  }
  // With the activity over, KeepsWrapperAlive() turns false and the next full collection takes
  // wrapper and node together.
  watch.Get()->pending = false;
  FullCollection();
  EXPECT_EQ(GcTestActiveNode::finalized, 1);
  EXPECT_EQ(watch.Get(), nullptr);
  EXPECT_EQ(EngineInstanceData::From(isolate())->tracked_objects()->size(), 0u);
}

// A finished object no longer holds its wrapper, whatever it reports; and an object that never
// had a wrapper leaves the set when a collection of the engine heap alone finds it dead.
TEST_F(ScriptGcHooksTest, FinishedAndUnwrappedTrackedObjectsLeaveTheSet) {
  TrackedObjectSet* set = EngineInstanceData::From(isolate())->tracked_objects();
  size_t before = set->size();
  {
    v8::HandleScope scope(isolate());
    auto* node = MakeGarbageCollected<GcTestActiveNode>();
    node->pending = true;
    // Pending and finished at once: the finished state wins, so the wrapper is not queued for
    // marking.
    node->finished = true;
    WrapNative(node, {}, isolate());
  }
  FullCollection();
  EXPECT_EQ(GcTestActiveNode::finalized, 1);
  EXPECT_EQ(set->size(), before);

  // Not wrapped at all, yet it joins the set on creation. Its pending flag does not save it,
  // because a collection of the heap alone roots natives through wrapper handles.
  MakeGarbageCollected<GcTestActiveNode>()->pending = true;
  EXPECT_EQ(set->size(), before + 1);
  CollectGarbageNow();
  EXPECT_EQ(GcTestActiveNode::finalized, 2);
  EXPECT_EQ(set->size(), before);

  // A live object keeps its entry through collections of both kinds.
  GcRootHandle<GcTestActiveNode> kept(MakeGarbageCollected<GcTestActiveNode>());
  FullCollection();
  CollectGarbageNow();
  EXPECT_TRUE(set->Contains(kept.Get()));
  EXPECT_EQ(set->size(), before + 1);
}

TEST_F(ScriptGcHooksTest, TheInternalScriptCollectsAndTheHeapFollowsAtTheTasksEnd) {
  uint64_t minors = Stats().script_engine_minor_collections;
  uint64_t majors = Stats().script_engine_major_collections;
  // Worlds an earlier test's page left alive (their listeners hold them) are not this test's.
  const int32_t worlds_before = NonMainWorldCount();
  int during = -1;
  // Run as a task so that there is a task end at which the scheduled heap collection can follow.
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(
                          [](v8::Isolate* isolate, int* during) {
                            {
                              // The scope closes before the collection, leaving no local handle to
                              // the wrapper.
                              v8::HandleScope scope(isolate);
                              WrapNative(MakeGarbageCollected<GcTestNode>(), {}, isolate);
                            }
                            CollectGarbageThroughScript(isolate, /*minor_only=*/false);
                            *during = GcTestNode::finalized;
                          },
                          isolate(), &during));
  RunUntilIdle();
  // Nothing was finalized inside the task: the script's own collection left the heap alone, and
  // the node went once the loop ran on.
  EXPECT_EQ(during, 0);
  EXPECT_EQ(GcTestNode::finalized, 1);
  // At least two major collections: the one the script asked for, and the follow-up that the heap
  // requested with a clean stack.
  EXPECT_GE(Stats().script_engine_major_collections, majors + 2);

  CollectGarbageThroughScript(isolate(), /*minor_only=*/true);
  EXPECT_GT(Stats().script_engine_minor_collections, minors);
  // The script's world and context leave nothing behind.
  EXPECT_EQ(NonMainWorldCount(), worlds_before);
}

TEST_F(ScriptGcHooksTest, CollectionsAreTracedWithTheHeapAndWrapperCounts) {
  TraceReader trace;
  // Both categories are needed, as the counters event is recorded under its own.
  trace.Start("kiln.gc,kiln.gc.counters");
  MakeGarbageWrapper();
  FullCollection();
  isolate()->RequestGarbageCollectionForTesting(v8::Isolate::kMinorGarbageCollection);
  std::string events = trace.Finish();
  // Looks for each fragment anywhere in the output, so the order of events is not checked.
  for (const char* expected :
       {"\"name\":\"ScriptEngineMajorGc\"", "\"usedHeapSizeBefore\"", "\"type\":\"full\"",
        "\"usedHeapSizeAfter\"", "\"name\":\"ScriptEngineMinorGc\"",
        "\"name\":\"ScriptEngineGcCounters\"", "\"liveWrappers\"", "\"collectedWrappers\"",
        "\"heapLiveBytes\""}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(events.find(expected), std::string::npos) << events;
  }
}

TEST_F(ScriptGcHooksTest, TheRuntimesOwnInstanceIsUntouched) {
  GcRootHandle<GcTestNode> kept(MakeGarbageCollected<GcTestNode>());
  kept.Get()->value = 9;
  {
    v8::HandleScope scope(isolate());
    SetGlobal("kept", WrapNative(kept.Get(), {}, isolate()));
  }
  // Serves as bait: a collection of the engine heap by the other instance would finalize this node
  // and raise the count.
  MakeGarbageWrapper();
  // Taken after all set-up, so that a later difference can come only from the other instance.
  uint64_t majors = Stats().script_engine_major_collections;
  uint64_t collections = Stats().collection_count;
  {
    // The script runtime's own instance, in the same process and on the same thread.
    runtime_base::EngineInstanceHolder runtime(base::GetCurrentTaskRunner(), uv_default_loop());
    v8::Isolate* other = runtime.isolate();
    // Without a tracer this isolate has no wrapper handles for the binding runtime to walk.
    EXPECT_EQ(other->GetEmbedderHeapTracer(), nullptr);
    v8::Isolate::Scope in_other(other);
    v8::HandleScope scope(other);
    v8::Local<v8::Context> context = v8::Context::New(other);
    v8::Context::Scope in_context(context);
    auto run = [&](const char* text) {
      v8::Local<v8::Script> script =
          v8::Script::Compile(context, v8::String::NewFromUtf8(other, text).ToLocalChecked())
              .ToLocalChecked();
      return script->Run(context).ToLocalChecked();
    };
    // The loop leaves many short-lived objects to collect, while `data` stays reachable and must
    // survive.
    run("globalThis.data = {n: 5}; for (let i = 0; i < 10000; ++i) ({i});");
    // Asks that instance for a full collection, the kind that would finish a heap collection if
    // the hooks were attached to it.
    other->LowMemoryNotification();
    EXPECT_TRUE(run("data.n === 5")->BooleanValue(other));
  }
  // Its collections reached none of the binding runtime's hooks and nothing of the engine heap.
  EXPECT_EQ(Stats().script_engine_major_collections, majors);
  EXPECT_EQ(Stats().collection_count, collections);
  EXPECT_EQ(GcTestNode::finalized, 0);
  // Ours still works as before.
  FullCollection();
  // The bait goes now, while the rooted node keeps its wrapper and its value.
  EXPECT_EQ(GcTestNode::finalized, 1);
  EXPECT_TRUE(RunBool("kept.value === 9"));
}

}  // namespace
}  // namespace engine
