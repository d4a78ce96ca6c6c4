/*
 * Takes root handles through assignment, copying, collection and use on other threads. The results
 * are read from the handle's node, the number of nodes in use and a log of finalized objects
 * looked up by id. Most tests run real collections; a few build a tracer on a local marking heap
 * and call the trace callbacks or the cross-thread pool directly, which shows marking or weak
 * registration without a sweep. Latches fix the order of steps between threads.
 */
#include "engine/heap/gc_root_handle.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "engine/heap/gc_collection.h"
#include "engine/heap/test/gc_test_objects.h"
#include "runtime_base/heap/gc_collector.h"

namespace engine {
namespace {

using runtime_base::CrossThreadRootNodePool;
using runtime_base::GcMarkingHeap;
using runtime_base::GcMarkingState;

class GcRootHandleTest : public testing::Test {
 protected:
  void SetUp() override {
    runtime_base::SetUpEngineHeap();
    // Collecting comes before clearing the log: ids 1 and 2 recur in these tests, and a leftover
    // object finalized later would be counted as the test's own.
    CollectGarbageNow();  // what earlier tests of this process left
    GcFinalizeLog::Clear();
  }
  // Counts the calling thread's pool only; cross-thread handles take their nodes from another
  // pool.
  uint64_t NodesInUse() { return CurrentGcThreadData()->root_node_pool.CountInUse(); }
};

TEST_F(GcRootHandleTest, UsageExample) {
  auto* node = MakeGarbageCollected<TestGcNode>(1);
  {
    GcRootHandle<TestGcNode> keep(node);
    GcWeakRootHandle<TestGcNode> watch(node);
    ASSERT_TRUE(CollectGarbageNow());
    EXPECT_EQ(GcFinalizeLog::Count(1), 0);
    EXPECT_EQ(watch.Get(), node);
  }
  // Both handles are gone and the local pointer roots nothing, so `node` must not be followed
  // after this.
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Count(1), 1);
}

TEST_F(GcRootHandleTest, AssignmentTakesAndReleasesNodes) {
  auto* first = MakeGarbageCollected<TestGcNode>(1);
  auto* second = MakeGarbageCollected<TestGcNode>(2);
  uint64_t base_count = NodesInUse();
  GcRootHandle<TestGcNode> handle;
  handle = nullptr;  // null on an empty handle: nothing
  EXPECT_EQ(handle.node(), nullptr);
  handle = GcDeletedHandleValue<TestGcNode>();  // the deleted marker: stored, never rooted
  EXPECT_EQ(handle.Get(), GcDeletedHandleValue<TestGcNode>());
  EXPECT_EQ(handle.node(), nullptr);
  handle = first;
  GcRootNode* node = handle.node();
  ASSERT_NE(node, nullptr);
  // The collector calls the callback with this address, which is why a handle moved bytewise would
  // leave its node pointing at the old place.
  EXPECT_EQ(node->owner_or_next, &handle);
  handle = second;  // a second object keeps the node
  EXPECT_EQ(handle.node(), node);
  EXPECT_EQ(NodesInUse(), base_count + 1);
  {
    GcRootHandle<TestGcNode> copy(handle);  // a copy takes its own node
    EXPECT_NE(copy.node(), node);
    EXPECT_EQ(NodesInUse(), base_count + 2);
  }
  EXPECT_EQ(NodesInUse(), base_count + 1);
  handle = nullptr;
  EXPECT_EQ(handle.node(), nullptr);
  EXPECT_EQ(NodesInUse(), base_count);
}

// Assigning the deleted marker to a rooting handle gives its node back, so the collector never
// traces address -1; the strong callback skips the marker as well.
TEST_F(GcRootHandleTest, TheDeletedMarkerReleasesARootingHandlesNode) {
  auto* node = MakeGarbageCollected<TestGcNode>(1);
  uint64_t base_count = NodesInUse();
  GcRootHandle<TestGcNode> handle(node);
  ASSERT_NE(handle.node(), nullptr);
  handle = GcDeletedHandleValue<TestGcNode>();
  EXPECT_EQ(handle.node(), nullptr);
  EXPECT_EQ(NodesInUse(), base_count);
  ASSERT_TRUE(CollectGarbageNow());  // would trace -1 if the node were kept
  EXPECT_EQ(GcFinalizeLog::Count(1), 1);

  GcMarkingHeap heap;
  GcMarkingState state{&heap};
  GcTracer tracer;
  tracer.marking_state = &state;
  // A bare pointer can take the handle's place because the callback reads just the first word at
  // the address it gets.
  TestGcNode* marker = GcDeletedHandleValue<TestGcNode>();
  TraceStrongRoot<TestGcNode>(&tracer, &marker);
  EXPECT_EQ(heap.marked_count, 0u);
}

TEST_F(GcRootHandleTest, AnEmptyPoolGrowsByABlock) {
  // A fresh thread has a pool without blocks.
  std::thread([] {
    runtime_base::GcRootNodePool& pool = CurrentGcThreadData()->root_node_pool;
    EXPECT_EQ(pool.block_count, 0u);
    auto* node = MakeGarbageCollected<TestGcNode>(1);
    GcRootHandle<TestGcNode> handle(node);
    EXPECT_EQ(pool.block_count, 1u);
    // These handles start empty and take no node until assigned. `handle` already has one, so with
    // N nodes per block the first N - 1 assignments fill the block and the last opens the second.
    std::vector<GcRootHandle<TestGcNode>> more(runtime_base::kGcRootNodesPerBlock);
    for (auto& extra : more) extra = node;  // the block's last node, then a second block
    EXPECT_EQ(pool.block_count, 2u);
    EXPECT_EQ(pool.CountInUse(), uint64_t{runtime_base::kGcRootNodesPerBlock} + 1);
  }).join();
}

TEST_F(GcRootHandleTest, WeakHandlesAreClearedExactlyWhenTheirObjectDies) {
  auto* node = MakeGarbageCollected<TestGcNode>(1);
  GcWeakRootHandle<TestGcNode> weak(node);
  uint64_t with_weak = NodesInUse();
  {
    GcRootHandle<TestGcNode> strong(node);
    ASSERT_TRUE(CollectGarbageNow());
    EXPECT_EQ(weak.Get(), node);
    EXPECT_NE(weak.node(), nullptr);
  }
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(weak.Get(), nullptr);
  EXPECT_EQ(weak.node(), nullptr);
  // The count was taken before the strong handle existed. That handle has returned its own node,
  // so the one missing is the weak handle's.
  EXPECT_EQ(NodesInUse(), with_weak - 1);
  EXPECT_EQ(GcFinalizeLog::Count(1), 1);

  // Mode 1 registers nothing for weak handles.
  auto* other = MakeGarbageCollected<TestGcNode>(2);
  GcWeakRootHandle<TestGcNode> quiet(other);
  GcMarkingHeap heap;
  GcMarkingState state{&heap};
  GcTracer tracer;
  tracer.marking_state = &state;
  tracer.mode = runtime_base::kGcSkipWeakRegistrations;
  // Calling the callback directly shows the registration alone; no weak processing follows on this
  // local heap.
  TraceWeakRoot<TestGcNode>(&tracer, &quiet);
  EXPECT_TRUE(heap.weak_slots().empty());
  tracer.mode = runtime_base::kGcPlainMarking;
  TraceWeakRoot<TestGcNode>(&tracer, &quiet);
  EXPECT_EQ(heap.weak_slots().size(), 1u);
}

TEST_F(GcRootHandleTest, ACrossThreadRootHeldByAnotherThreadKeepsItsObject) {
  auto* node = MakeGarbageCollected<TestGcNode>(1);
  std::latch held(1);
  std::latch collected(1);
  std::latch released(1);
  std::thread holder([&] {
    // The node belongs to the main thread's heap, so this thread may hold the handle but leaves
    // the object itself alone.
    CrossThreadGcRootHandle<TestGcNode> handle(node);
    held.count_down();
    collected.wait();
    handle = nullptr;
    released.count_down();
  });
  // Without this wait the collection could run before the root exists.
  held.wait();
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Count(1), 0);
  EXPECT_EQ(node->id, 1);
  collected.count_down();
  released.wait();
  holder.join();
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Count(1), 1);
}

TEST_F(GcRootHandleTest, CrossThreadRootsMarkOnlyTheMarkingThreadsObjects) {
  auto* mine = MakeGarbageCollected<TestGcNode>(1);
  CrossThreadGcRootHandle<TestGcNode> main_handle(mine);
  std::latch made(1);
  std::latch checked(1);
  TestGcNode* theirs = nullptr;
  std::thread worker([&] {
    theirs = MakeGarbageCollected<TestGcNode>(2);
    CrossThreadGcRootHandle<TestGcNode> worker_handle(theirs);
    made.count_down();
    // Keeps the worker's handle and thread in place while the main thread reads the header of
    // `theirs`.
    checked.wait();
  });
  // The latch also orders the worker's write of `theirs` before the reads below.
  made.wait();
  GcMarkingHeap heap;
  GcMarkingState state{&heap};
  GcTracer tracer;
  tracer.marking_state = &state;
  // Both roots sit in the one process-wide pool here, so the thread data passed in is what selects
  // `mine`.
  CrossThreadRootNodePool::Get()->TraceRootsFor(&tracer, CurrentGcThreadData());
  EXPECT_TRUE(GcObjectHeader::FromPayload(mine)->IsMarked());
  EXPECT_FALSE(GcObjectHeader::FromPayload(theirs)->IsMarked());
  checked.count_down();
  worker.join();
  // No sweep follows this marking, so the mark on `mine` is removed by hand rather than left for a
  // later collection to find.
  runtime_base::ClearGcMarks(CurrentGcThreadData());
}

}  // namespace
}  // namespace engine
