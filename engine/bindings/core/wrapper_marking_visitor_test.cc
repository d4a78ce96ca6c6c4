/*
 * Runs real collections of the script engine and of the engine heap and checks, through a static
 * finalizer counter and weak handles, which natives, wrappers and traced values outlive them. The
 * fixture drains leftover garbage and zeroes that counter before a test body starts, so the counts
 * tested are exact. The later tests drive the visitor by hand: they open tracing with
 * TracePrologue and close it with AbortTracing or TraceEpilogue, because leftover marks or an open
 * trace would reach into the next collection. The last ones expect fatal traps.
 */
#include "engine/bindings/core/wrapper_marking_visitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/test/gc_test_wrappables.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {
namespace {

using runtime_base::GcObjectHeader;
using runtime_base::kGcTraceFlagBit;

// Reads the bit from the header in front of the object, so the object must not have been swept
// yet.
bool HasWrapperMark(const void* object) {
  return (GcObjectHeader::FromPayload(object)->word & kGcTraceFlagBit) != 0;
}

class WrapperCollectionTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    visitor_ = WrapperMarkingVisitor::ForCurrentThread();
    ASSERT_NE(visitor_, nullptr);
    // Earlier tests of the process may have left garbage on the thread's heap.
    GcTestNode::on_finalize = nullptr;
    // The order matters: the finalizer hook is cleared first so that old garbage does not call it,
    // the loop then runs the tasks this collection posted, and the counter is zeroed last so that
    // the leftovers are not counted.
    FullCollection();
    RunUntilIdle();
    GcTestNode::finalized = 0;
  }
  void TearDown() override {
    GcTestNode::on_finalize = nullptr;
    BindingTest::TearDown();
  }

  // A full collection of the script engine with no engine pointer on the stack (the caller's
  // frames hold none that it uses afterwards): the engine heap is collected with it.
  void FullCollection() {
    // The stack state is a promise by the caller, and EnterFinalPause acts on it: a node held only
    // by a raw local is finalized in this call. Tests therefore root what they still need in a
    // GcRootHandle or hold it from script.
    isolate()->RequestGarbageCollectionForTesting(
        v8::Isolate::kFullGarbageCollection,
        v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  }

  // Counts for the whole thread heap, so tests compare against a value read beforehand, not
  // against a fixed number.
  int64_t LiveWrappers() const {
    return CurrentGcThreadData()->heap->wrapper_count.load(std::memory_order_relaxed);
  }
  int64_t CollectedWrappers() const {
    return CurrentGcThreadData()->heap->collected_wrapper_count.load(std::memory_order_relaxed);
  }

  // Runs the loop until it has nothing left to do (tasks, then idle tasks).
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }

  // Borrowed from the engine instance and fetched once in SetUp; a test that replaces the instance
  // has to fetch it again before using it.
  WrapperMarkingVisitor* visitor_ = nullptr;
};

TEST_F(WrapperCollectionTest, AnExpandoOnAWrapperHeldOnlyByNativesSurvives) {
  GcRootHandle<GcTestNode> holder(MakeGarbageCollected<GcTestNode>());
  holder.Get()->next = MakeGarbageCollected<GcTestNode>();
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 41);
  v8::Local<v8::Context> other = NewContext(world.get());
  {
    // The scope closes before the collections, otherwise its local handles would keep both
    // wrappers alive and the test would show nothing.
    v8::HandleScope scope(isolate());
    SetGlobal("w", WrapNative(holder.Get()->next, {}, isolate()));
    // The expando lives on the wrapper object itself, so reading it back later tells the old
    // wrapper from a freshly made one. Nulling w removes script's last reference.
    EXPECT_TRUE(RunBool("w.expando = 'main'; w = null; true"));
    v8::Context::Scope in_other(other);
    SetGlobal("w", WrapNative(holder.Get()->next, {}, isolate()));
    EXPECT_TRUE(RunBool("w.expando = 'isolated'; w = null; true"));
  }
  // Mixes both kinds of collection: with the script engine, the heap alone, then with the script
  // engine again, so a mark left by one round must not hide the wrappers from the next.
  FullCollection();
  CollectGarbageNow();
  FullCollection();
  EXPECT_EQ(GcTestNode::finalized, 0);
  v8::HandleScope scope(isolate());
  SetGlobal("w", WrapNative(holder.Get()->next, {}, isolate()));
  EXPECT_EQ(RunString("w.expando"), "main");
  // WrapNative picks the wrapper of the current context's world, so the same native answers with a
  // different object here.
  v8::Context::Scope in_other(other);
  SetGlobal("w", WrapNative(holder.Get()->next, {}, isolate()));
  EXPECT_EQ(RunString("w.expando"), "isolated");
}

TEST_F(WrapperCollectionTest, AWrapperHeldOnlyByScriptKeepsItsNative) {
  {
    v8::HandleScope scope(isolate());
    auto* node = MakeGarbageCollected<GcTestNode>();
    node->value = 7;
    node->next = MakeGarbageCollected<GcTestNode>();
    node->next->value = 8;
    SetGlobal("kept", WrapNative(node, {}, isolate()));
  }
  // Alone, through the script engine, and again alone.
  CollectGarbageNow();
  FullCollection();
  // A collection of the heap alone cannot see that script holds the wrapper; the node stays
  // because its wrapper handle roots it.
  CollectGarbageNow();
  EXPECT_EQ(GcTestNode::finalized, 0);
  EXPECT_TRUE(RunBool("kept.value === 7"));
  EXPECT_TRUE(RunBool("kept = null; true"));
  FullCollection();
  // Two, because the inner node was never wrapped and was reachable only through the outer node's
  // next.
  EXPECT_EQ(GcTestNode::finalized, 2);
}

TEST_F(WrapperCollectionTest, ANativeWrapperCycleReachedFromNeitherSideIsCollected) {
  int64_t live = LiveWrappers();
  int64_t collected = CollectedWrappers();
  v8::Global<v8::Object> watch;
  {
    v8::HandleScope scope(isolate());
    auto* node = MakeGarbageCollected<GcTestNode>();
    v8::Local<v8::Object> wrapper = WrapNative(node, {}, isolate()).As<v8::Object>();
    // The native holds its wrapper, the wrapper its native.
    node->held.Set(isolate(), wrapper);
    watch.Reset(isolate(), wrapper);
    // A weak handle without a callback does not keep the wrapper alive, and the script engine
    // empties it when the wrapper dies.
    watch.SetWeak();
  }
  EXPECT_EQ(LiveWrappers(), live + 1);
  FullCollection();
  EXPECT_EQ(GcTestNode::finalized, 1);
  EXPECT_TRUE(watch.IsEmpty());
  EXPECT_EQ(LiveWrappers(), live);
  EXPECT_EQ(CollectedWrappers(), collected + 1);
  EXPECT_EQ(EngineInstanceData::From(isolate())->wrapped_native_count(), 0u);
  // Further rounds must not finalize the node twice or stumble over the records dropped in the
  // first.
  FullCollection();
  CollectGarbageNow();
  EXPECT_EQ(GcTestNode::finalized, 1);
}

TEST_F(WrapperCollectionTest, AnIsolatedWorldsEntryGoesWithItsNative) {
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 42);
  v8::Local<v8::Context> other = NewContext(world.get());
  // Borrowed from the world, which the reference above keeps alive through the collection.
  WorldWrapperMap* map = world->wrapper_store()->map();
  {
    v8::HandleScope scope(isolate());
    v8::Context::Scope in_other(other);
    WrapNative(MakeGarbageCollected<GcTestNode>(), {}, isolate());
  }
  EXPECT_EQ(map->size(), 1u);
  FullCollection();
  EXPECT_EQ(GcTestNode::finalized, 1);
  EXPECT_EQ(map->size(), 0u);
  // New natives (in the freed memory, as often as not) bind fresh wrappers.
  std::vector<GcRootHandle<GcTestNode>> fresh;
  v8::HandleScope scope(isolate());
  v8::Context::Scope in_other(other);
  for (int i = 0; i < 4; ++i) {
    fresh.emplace_back(MakeGarbageCollected<GcTestNode>());
    fresh.back().Get()->value = 30 + i;
    v8::Local<v8::Value> wrapper = WrapNative(fresh.back().Get(), {}, isolate());
    // If a dead native's entry had stayed in the map, a new node at the same address could be
    // given the old wrapper.
    EXPECT_EQ(NativeOfWrapper(wrapper.As<v8::Object>()), fresh.back().Get());
    SetGlobal("w", wrapper);
    EXPECT_EQ(RunString("w.value"), std::to_string(30 + i));
  }
  EXPECT_EQ(map->size(), 4u);
}

TEST_F(WrapperCollectionTest, AWorldThatOutlivesTheInstanceForgetsItsEntries) {
  // A native that outlives the instance, wrapped in a world something else still holds.
  GcRootHandle<GcTestNode> native(MakeGarbageCollected<GcTestNode>());
  // This reference keeps the world and its map alive past the teardown below.
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 44);
  {
    v8::Local<v8::Context> other = NewContext(world.get());
    v8::HandleScope scope(isolate());
    v8::Context::Scope in_other(other);
    WrapNative(native.Get(), {}, isolate());
  }
  WorldWrapperMap* map = world->wrapper_store()->map();
  ASSERT_EQ(map->size(), 1u);
  const int64_t live = LiveWrappers();
  // Calls the base teardown directly to end the instance in the middle of the test; the visitor
  // has to empty the world's map on its way out, though the native is still rooted.
  BindingTest::TearDown();
  // Collections from here on have no instance to drop the entries of dead natives.
  EXPECT_EQ(map->size(), 0u);
  EXPECT_EQ(LiveWrappers(), live - 1);
  // Starts a new instance, because the fixture's own TearDown still runs after the test body and
  // needs one to end.
  BindingTest::SetUp();
}

TEST_F(WrapperCollectionTest, ATracedScriptHandleOfALiveObjectKeepsItsValue) {
  GcRootHandle<GcTestNode> holder(MakeGarbageCollected<GcTestNode>());
  v8::Global<v8::Object> watch;
  {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> value = Run("({tag: 'kept'})").As<v8::Object>();
    holder.Get()->held.Set(isolate(), value);
    // The counterpart: nothing roots this node, so its handle must not keep the 'lost' value
    // alive.
    GcTestNode* unrooted = MakeGarbageCollected<GcTestNode>();
    unrooted->held.Set(isolate(), Run("({tag: 'lost'})"));
    watch.Reset(isolate(), unrooted->held.Get(isolate()).As<v8::Object>());
    watch.SetWeak();
  }
  // Handles have to be reported anew in each full collection, so surviving only the first would
  // not be enough.
  FullCollection();
  FullCollection();
  EXPECT_EQ(GcTestNode::finalized, 1);
  EXPECT_TRUE(watch.IsEmpty());
  v8::HandleScope scope(isolate());
  SetGlobal("v", holder.Get()->held.Get(isolate()));
  EXPECT_EQ(RunString("v.tag"), "kept");
  // Emptying it lets the value go; Set with no value leaves the handle empty.
  holder.Get()->held.Set(isolate(), {});
  EXPECT_TRUE(holder.Get()->held.IsEmpty());
}

TEST_F(WrapperCollectionTest, ACollectionWhileFramesHoldEnginePointersWaitsForTheTasksEnd) {
  // Starts at -1 so that a task that never ran cannot pass for one that saw zero finalized nodes.
  int during_task = -1;
  uint64_t collections = 0;
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](v8::Isolate* isolate, int* during, uint64_t* count) {
            v8::HandleScope scope(isolate);
            auto* local = MakeGarbageCollected<GcTestNode>();
            local->value = 5;
            *count = runtime_base::GetGcHeapStatistics(CurrentGcThreadData()).collection_count;
            // The script engine cannot tell that this frame holds `local`.
            isolate->LowMemoryNotification();
            *during = GcTestNode::finalized;
            // `local` is still readable because a pause that may have engine pointers on the stack
            // frees nothing, and the heap's collection count has not moved either.
            EXPECT_EQ(local->value, 5);
            EXPECT_EQ(runtime_base::GetGcHeapStatistics(CurrentGcThreadData()).collection_count,
                      *count);
          },
          isolate(), &during_task, &collections));
  // Runs the task and then the collection put off to its end, when no frame holds `local` any
  // more.
  RunUntilIdle();
  EXPECT_EQ(during_task, 0);
  EXPECT_EQ(GcTestNode::finalized, 1);
  EXPECT_GT(runtime_base::GetGcHeapStatistics(CurrentGcThreadData()).collection_count, collections);
  // Shows that the deferred collection went through the script engine with a clear stack, not
  // through the heap alone.
  EXPECT_TRUE(visitor_->last_pause_collected_heap());
}

// A workload of many tasks that make wrappers from script and keep one in ten: the script
// engine's own collections (scavenges, incremental marking, full collections from its tasks) and
// the heap's task-boundary collections interleave; the kept ones stay intact, the rest go.
TEST_F(WrapperCollectionTest, ScriptMadeWrappersLiveExactlyAsLongAsScriptHoldsThem) {
  DefineFunction("makeNode", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    // `node` is a bare local across the next allocation and the wrapping, which relies on
    // collections under script frames freeing nothing.
    auto* node = MakeGarbageCollected<GcTestNode>();
    node->value = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(-1);
    // Each call makes two natives but wraps only the first, hence the factor of two in the final
    // count.
    node->next = MakeGarbageCollected<GcTestNode>();
    info.GetReturnValue().Set(WrapNative(node, {}, info.GetIsolate()));
  });
  EXPECT_TRUE(RunBool("globalThis.kept = []; true"));
  constexpr int kTasks = 30;
  constexpr int kPerTask = 3000;
  for (int task = 0; task < kTasks; ++task) {
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(
            [](v8::Isolate* isolate, int task) {
              v8::HandleScope scope(isolate);
              v8::Local<v8::Context> context = isolate->GetCurrentContext();
              // Values run on across tasks: task 2 with i = 50 makes value 6050, which is pushed
              // as element 605 of kept. The check by index at the end relies on the tasks running
              // in the order they were posted.
              std::string text = "for (let i = 0; i < " + std::to_string(kPerTask) +
                                 "; ++i) { const n = makeNode(" + std::to_string(task * kPerTask) +
                                 " + i); n.pad = [i, {i}]; if (i % 10 == 0) "
                                 "kept.push(n); }";
              v8::Local<v8::Script> script =
                  v8::Script::Compile(context, EngineStringFromText(isolate, text.c_str()))
                      .ToLocalChecked();
              script->Run(context).ToLocalChecked();
            },
            isolate(), task));
  }
  // Taken after posting but before the loop runs, so the difference covers only collections that
  // happen during the workload, none of them asked for by the test.
  runtime_base::GcHeapStatistics before = runtime_base::GetGcHeapStatistics(CurrentGcThreadData());
  RunUntilIdle();
  runtime_base::GcHeapStatistics after = runtime_base::GetGcHeapStatistics(CurrentGcThreadData());
  // The workload is large enough for both collectors to run on their own meanwhile.
  EXPECT_GT(after.script_engine_minor_collections, before.script_engine_minor_collections);
  EXPECT_GT(after.collection_count, before.collection_count);
  FullCollection();
  constexpr int kKept = kTasks * kPerTask / 10;
  // 30 * 3000 = 90000 calls keep 9000 wrappers, so 81000 pairs, or 162000 nodes, must be
  // finalized.
  EXPECT_EQ(GcTestNode::finalized, 2 * (kTasks * kPerTask - kKept));
  EXPECT_TRUE(RunBool("kept.length === " + std::to_string(kKept)));
  // pad checks that plain script objects hanging off a kept wrapper survived as well as its
  // native.
  EXPECT_TRUE(RunBool("kept.every((n, k) => n.value === k * 10 && n.pad[1].i === n.pad[0])"));
}

// The visitor's own bookkeeping, driven by hand between collections.

TEST_F(WrapperCollectionTest, ASecondMarkOfOneHeaderReturnsFalse) {
  GcRootHandle<GcTestNode> node(MakeGarbageCollected<GcTestNode>());
  visitor_->TracePrologue(v8::EmbedderHeapTracer::kNoFlags);
  GcObjectHeader* header = GcObjectHeader::FromPayload(node.Get());
  EXPECT_TRUE(visitor_->MarkWrapperHeader(header));
  // The header is recorded once however often it is marked, so clean-up does not meet it twice.
  EXPECT_FALSE(visitor_->MarkWrapperHeader(header));
  EXPECT_EQ(visitor_->marked_header_count(), 1u);
  EXPECT_TRUE(HasWrapperMark(node.Get()));
  // Also takes the mark off the rooted node, which a later collection would otherwise take for
  // already visited.
  visitor_->AbortTracing();
  EXPECT_FALSE(HasWrapperMark(node.Get()));
  EXPECT_EQ(visitor_->marked_header_count(), 0u);
}

TEST_F(WrapperCollectionTest, ForcedCompletionDrainsTheQueueWhateverTheDeadline) {
  // Static so that the lambda needs no capture and converts to the plain function pointer
  // TraceCallback; the assignment below resets it when the test is repeated in one process.
  static int runs = 0;
  runs = 0;
  auto count = [](WrapperMarkingVisitor*, const void*) { ++runs; };
  // Only the addresses matter. These are not heap objects, so the queue has to be drained before a
  // collection looks at its entries.
  int objects[300];
  for (int& object : objects) visitor_->Enqueue(count, &object);
  EXPECT_EQ(visitor_->queued_count(), 300u);
  // A deadline already passed stops a deadline-bound step before any entry.
  EXPECT_TRUE(
      visitor_->AdvanceMarking(0, WrapperMarkingVisitor::CompletionMode::kDeadlineInMilliseconds));
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(
      visitor_->AdvanceMarking(0, WrapperMarkingVisitor::CompletionMode::kForceCompletion));
  EXPECT_EQ(runs, 300);
  EXPECT_EQ(visitor_->queued_count(), 0u);
}

TEST_F(WrapperCollectionTest, ADeadObjectLeavesANullEntryThatCleanUpSkips) {
  GcRootHandle<GcTestNode> kept(MakeGarbageCollected<GcTestNode>());
  visitor_->TracePrologue(v8::EmbedderHeapTracer::kNoFlags);
  visitor_->QueueNative(kept.Get());
  // Nothing roots this node. It is queued second, so its header is entry 1 in the record.
  visitor_->QueueNative(MakeGarbageCollected<GcTestNode>());
  EXPECT_EQ(visitor_->marked_header_count(), 2u);
  EXPECT_EQ(visitor_->queued_count(), 2u);
  // Ends tracing but leaves the marks set. The loop is not run afterwards, so no idle task clears
  // them before the checks below.
  visitor_->TraceEpilogue(nullptr);
  EXPECT_TRUE(visitor_->cleanup_needed());
  // The heap alone: the unreferenced one dies and its entries are cleared before the sweep.
  CollectGarbageNow();
  EXPECT_EQ(GcTestNode::finalized, 1);
  EXPECT_EQ(visitor_->marked_header(0), GcObjectHeader::FromPayload(kept.Get()));
  // The entry becomes null in place rather than being removed, so the other indices do not shift.
  EXPECT_EQ(visitor_->marked_header(1), nullptr);
  // Clean-up touches only the live header (the dead one's memory is poisoned under ASan).
  visitor_->PerformCleanup();
  EXPECT_FALSE(HasWrapperMark(kept.Get()));
  EXPECT_FALSE(visitor_->cleanup_needed());
}

TEST_F(WrapperCollectionTest, AnIdleDeadlineThatExpiresLeavesTheRestMarkedAndPostsOneTask) {
  // More than one slice of 2500 but less than two, so a single expired step leaves 500 headers.
  constexpr int kCount = 3000;
  std::vector<GcRootHandle<GcTestNode>> nodes;
  for (int i = 0; i < kCount; ++i) nodes.emplace_back(MakeGarbageCollected<GcTestNode>());
  visitor_->TracePrologue(v8::EmbedderHeapTracer::kNoFlags);
  // Marks directly instead of through QueueNative: the record follows the order of nodes and the
  // marking queue stays empty.
  for (auto& node : nodes) visitor_->MarkWrapperHeader(GcObjectHeader::FromPayload(node.Get()));
  runtime_base::IdleTaskQueue* idle = runtime_base::CurrentIdleTaskQueue();
  ASSERT_NE(idle, nullptr);
  size_t pending = idle->pending_count();
  visitor_->TraceEpilogue(nullptr);
  EXPECT_TRUE(visitor_->idle_cleanup_scheduled());
  EXPECT_EQ(idle->pending_count(), pending + 1);

  // A deadline in the past: one slice of 2500 headers, from the end, then a new idle task.
  visitor_->PerformLazyCleanup(0);
  EXPECT_EQ(visitor_->marked_header_count(), 500u);
  // The direct call did not use up the task posted by the epilogue, so that one and the new one
  // are both pending.
  EXPECT_EQ(idle->pending_count(), pending + 2);
  EXPECT_TRUE(visitor_->idle_cleanup_scheduled());
  // Clearing from the end took entries 2999 down to 500, so node 499 is the last one still marked.
  EXPECT_TRUE(HasWrapperMark(nodes[499].Get()));
  EXPECT_FALSE(HasWrapperMark(nodes[500].Get()));
  EXPECT_TRUE(visitor_->cleanup_needed());

  RunUntilIdle();
  EXPECT_FALSE(visitor_->cleanup_needed());
  EXPECT_EQ(visitor_->marked_header_count(), 0u);
  EXPECT_FALSE(HasWrapperMark(nodes[0].Get()));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Reaches the script engine's tracer from inside an engine heap collection.
struct TracesWhileCollected {
  void Trace(GcTracer*) const {}
  // Runs after marking and before the sweep, while the heap is still collecting, so the prologue
  // must hit the trap.
  void PreFinalize() {
    WrapperMarkingVisitor::ForCurrentThread()->TracePrologue(v8::EmbedderHeapTracer::kNoFlags);
  }
};

using WrapperCollectionDeathTest = WrapperCollectionTest;

// EXPECT_DEATH runs its statement in a child process, so neither the registered object nor the
// trap affects this one. That leaves the visitor here without an open trace, which the second
// check needs: entering the final pause with no prologue is a trap of its own.
TEST_F(WrapperCollectionDeathTest, TracingFromInsideAHeapCollectionTraps) {
  EXPECT_DEATH(
      {
        RegisterPreFinalizer(MakeGarbageCollected<TracesWhileCollected>());
        CollectGarbageNow();
      },
      "while the engine heap collects");
  EXPECT_DEATH(
      visitor_->EnterFinalPause(v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers),
      "after the prologue");
}

}  // namespace
}  // namespace engine
