/*
 * Exercises the garbage collector by building small object graphs, collecting, and checking which
 * objects were finalized, how often and in what order. The evidence comes from GcFinalizeLog,
 * which the test nodes write their ids to, and from static fields, because an object's own fields
 * are gone once it is swept. Objects are kept alive by root handles; a plain pointer in a local
 * variable does not keep its target, and many tests rely on that. Later tests also drive a
 * collection in steps, from a task loop and through a driver callback. The last one compares the
 * collector with a plain reachability model over many rounds of random changes.
 */
#include "runtime_base/heap/gc_collector.h"

#include <gtest/gtest.h>

#include <latch>
#include <random>
#include <thread>
#include <vector>

#include "base/tasks/task_loop.h"
#include "base/trace/memory_allocator_dump.h"
#include "base/trace/process_memory_dump.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/test/gc_test_objects.h"
#include "runtime_base/heap/gc_heap_memory_reporter.h"
#include "runtime_base/heap/gc_page_map.h"

namespace engine {
namespace {

using runtime_base::GetGcHeapStatistics;

class GcCollectorTest : public testing::Test {
 protected:
  void SetUp() override {
    runtime_base::SetUpEngineHeap();
    // Collect before clearing the log: this collection finalizes leftovers, and their entries
    // would otherwise count in the test that is about to start.
    CollectGarbageNow();  // what earlier tests of this process left
    GcFinalizeLog::Clear();
  }
  GcThreadData* data() { return CurrentGcThreadData(); }
};

// A collected object with a vector, a table, a weak member and an ephemeron table.
struct Owner {
  void Trace(GcTracer* tracer) const {
    tracer->TraceMember(strong);
    // A weak member is passed by the address of the field, not by its value, so that the collector
    // can null the field when the target dies.
    tracer->TraceWeakMember(&weak);
    TraceVectorMember(items, tracer);
    TraceHashTableBacking(by_id, tracer);
    // The ephemeron table holds its keys weakly and keeps a value only through a live key. Tracing
    // it like `by_id` would keep its entries alive for as long as the owner.
    TraceWeakTable(ephemerons, tracer);
    TraceWeakTable(weak_set, tracer);
  }
  TestGcNode* strong = nullptr;
  TestGcNode* weak = nullptr;
  GcHeapVector<TestGcNode*> items;
  GcOpenHashTable<IntegerKeyTraits<int64_t>, TestGcNode*> by_id;
  GcOpenHashTable<PointerKeyTraits<TestGcNode>, TestGcNode*> ephemerons;
  GcOpenHashTable<PointerKeyTraits<TestGcNode>> weak_set;
};

TEST_F(GcCollectorTest, AnUnreachableObjectIsFinalizedOnceAndItsMemoryReused) {
  GcRootHandle<TestGcNode> keep(MakeGarbageCollected<TestGcNode>(1));
  auto* dead = MakeGarbageCollected<TestGcNode>(2);
  keep->first = MakeGarbageCollected<TestGcNode>(3);
  // Kept only as an address to compare with; it is not read through after the collection.
  void* dead_memory = dead;
  dead = nullptr;
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Count(2), 1);
  // Node 1 is held by the handle and node 3 only by node 1's `first`, so this covers a direct root
  // and a traced one.
  EXPECT_EQ(GcFinalizeLog::Count(1) + GcFinalizeLog::Count(3), 0);
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Count(2), 1);  // once
  // The arena hands the freed block out again before it takes a new page. How much free room
  // lies ahead of it depends on what earlier tests of this process left, so allocate until the
  // block comes back or a page is added.
  uint64_t pages = GetGcHeapStatistics(data()).page_count;
  bool reused = false;
  // The bound of 4,194,304 allocations only stops a runaway loop. Normally the loop ends when the
  // block returns or the page count changes.
  for (int i = 0; i < (1 << 22) && !reused; ++i) {
    reused = MakeGarbageCollected<TestGcNode>(100 + i) == dead_memory;
    if (GetGcHeapStatistics(data()).page_count != pages) break;
  }
  EXPECT_TRUE(reused);
  EXPECT_EQ(GetGcHeapStatistics(data()).page_count, pages);
  auto* fresh = MakeGarbageCollected<TestGcNode>(4);
  EXPECT_EQ(fresh->first, nullptr);  // handed-out memory is zero
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(GcCollectorTest, TouchingACollectedObjectIsASanitizerReport) {
  // A live neighbour keeps the page, so the dead block becomes a poisoned free entry.
  GcRootHandle<TestGcNode> neighbour(MakeGarbageCollected<TestGcNode>(1));
  auto* dead = MakeGarbageCollected<TestGcNode>(2);
  ASSERT_TRUE(CollectGarbageNow());
  ASSERT_EQ(GcFinalizeLog::Count(2), 1);
  // The volatile read keeps the compiler from dropping an access whose result is unused; without
  // the access there would be nothing to report.
  EXPECT_DEATH({ [[maybe_unused]] volatile int64_t id = dead->id; }, "use-after-poison");
}
#endif

TEST_F(GcCollectorTest, CyclesAreCollected) {
  auto* a = MakeGarbageCollected<TestGcNode>(1);
  auto* b = MakeGarbageCollected<TestGcNode>(2);
  a->first = b;
  b->first = a;
  // Besides the cycle of two, `a` also refers to itself, so neither object ever lacks an incoming
  // reference. Only the missing root makes them garbage.
  a->second = a;
  {
    // The cycle is rooted through `a` alone; `b` survives because it is reached from there. The
    // end of the block drops the root.
    GcRootHandle<TestGcNode> keep(a);
    ASSERT_TRUE(CollectGarbageNow());
    EXPECT_EQ(GcFinalizeLog::Total(), 0u);
  }
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Count(1), 1);
  EXPECT_EQ(GcFinalizeLog::Count(2), 1);
}

TEST_F(GcCollectorTest, ObjectsHeldOnlyThroughBackingsSurvive) {
  GcRootHandle<Owner> owner(MakeGarbageCollected<Owner>());
  for (int64_t i = 0; i < 100; ++i) owner->items.Append(MakeGarbageCollected<TestGcNode>(i));
  // Keys run from 1 to 100 and ids from 1000 to 1099, so key 1 must find id 1000. The ids do not
  // overlap those of the vector's nodes.
  for (int64_t i = 0; i < 100; ++i)
    owner->by_id.Add(i + 1, MakeGarbageCollected<TestGcNode>(1000 + i));
  // A dropped backing (the vector moved on when it grew) is garbage too.
  uint64_t before = GetGcHeapStatistics(data()).page_count;
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Total(), 0u);
  for (int64_t i = 0; i < 100; ++i) {
    ASSERT_EQ(owner->items[static_cast<uint32_t>(i)]->id, i);
    ASSERT_EQ(owner->by_id.Find(i + 1)->value->id, 1000 + i);
  }
  // Drops the vector's 100 nodes while the table still holds its own 100, so the next total must
  // be exactly 100 and not 200.
  owner->items.Clear();
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Total(), 100u);
  EXPECT_LE(GetGcHeapStatistics(data()).page_count, before);
}

TEST_F(GcCollectorTest, WeakMembersAndWeakTablesClearExactlyWhenTheirTargetDies) {
  GcRootHandle<Owner> owner(MakeGarbageCollected<Owner>());
  auto* target = MakeGarbageCollected<TestGcNode>(1);
  auto* kept = MakeGarbageCollected<TestGcNode>(2);
  owner->weak = target;
  owner->weak_set.Add(target);
  owner->weak_set.Add(kept);
  // `kept` sits in the weak set too, but this strong member keeps it alive. The set must therefore
  // lose one entry and retain the other.
  owner->strong = kept;
  {
    // While this handle exists the target is alive, and the weak references to it must stay
    // untouched by a collection.
    GcRootHandle<TestGcNode> keep(target);
    ASSERT_TRUE(CollectGarbageNow());
    EXPECT_EQ(owner->weak, target);
    EXPECT_TRUE(owner->weak_set.Contains(target));
  }
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(owner->weak, nullptr);
  EXPECT_FALSE(owner->weak_set.Contains(target));
  EXPECT_TRUE(owner->weak_set.Contains(kept));
  EXPECT_EQ(owner->weak_set.size(), 1u);
  EXPECT_EQ(GcFinalizeLog::Count(1), 1);
  EXPECT_EQ(GcFinalizeLog::Count(2), 0);
}

TEST_F(GcCollectorTest, AnEphemeronValueLivesExactlyAsLongAsItsKey) {
  GcRootHandle<Owner> first(MakeGarbageCollected<Owner>());
  GcRootHandle<Owner> second(MakeGarbageCollected<Owner>());
  auto* key = MakeGarbageCollected<TestGcNode>(1);
  auto* value = MakeGarbageCollected<TestGcNode>(2);
  auto* inner_value = MakeGarbageCollected<TestGcNode>(3);
  // `value` is reachable only as the first table's value; it is in turn the key of the second.
  first->ephemerons.Add(key, value);
  // The chain crosses two tables: `key` keeps `value`, and `value` as a key keeps `inner_value`.
  // If the second table is looked at first, its key is not marked yet, so one pass over the tables
  // is not enough; they must be revisited until nothing new is marked.
  second->ephemerons.Add(value, inner_value);
  auto key_handle = std::make_unique<GcRootHandle<TestGcNode>>(key);
  // The second round repeats the checks on tables that have already been through a collection, so
  // state left behind by the first would show.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(CollectGarbageNow());
    EXPECT_EQ(GcFinalizeLog::Total(), 0u);
    EXPECT_EQ(second->ephemerons.Find(value)->value, inner_value);
    EXPECT_EQ(first->ephemerons.deleted_word() & 0x80000000u, 0u);  // registration ended
  }
  // The handle lives on the heap so that it can be dropped here. All three nodes must then die in
  // one collection, although each of the last two depended on the one before it.
  key_handle.reset();
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Count(1), 1);
  EXPECT_EQ(GcFinalizeLog::Count(2), 1);
  EXPECT_EQ(GcFinalizeLog::Count(3), 1);
  EXPECT_EQ(first->ephemerons.size(), 0u);
  EXPECT_EQ(second->ephemerons.size(), 0u);
}

// A pre-finalizer that reads its dead neighbour.
class Player {
 public:
  // Registering in the constructor covers every Player, so a test has only to create one and drop
  // it.
  explicit Player(TestGcNode* neighbour) : neighbour_(neighbour) { RegisterPreFinalizer(this); }
  void Trace(GcTracer* tracer) const { tracer->TraceMember(neighbour_); }
  void PreFinalize() {
    ++pre_finalized;
    // The neighbour is dead as well when the player was its only holder. Reading it works only
    // because pre-finalizers run before the sweep.
    neighbour_id_seen = neighbour_->id;
    // A total of 0 sampled here shows that no logged object had been finalized when the
    // pre-finalizer ran.
    finalized_before = GcFinalizeLog::Total();
    if (allocate) MakeGarbageCollected<TestGcNode>(99);
  }
  // The results are static because the tests read them after the player itself has been swept.
  static inline int pre_finalized = 0;
  static inline int64_t neighbour_id_seen = 0;
  static inline uint64_t finalized_before = 0;
  static inline bool allocate = false;

 private:
  TestGcNode* neighbour_;
};

TEST_F(GcCollectorTest, APreFinalizerRunsOnceBeforeAnySweepAndSeesItsDeadNeighbours) {
  // Static results outlive a test, so they are reset before use.
  Player::pre_finalized = 0;
  GcRootHandle<Player> player(MakeGarbageCollected<Player>(MakeGarbageCollected<TestGcNode>(7)));
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(Player::pre_finalized, 0);  // alive: kept for a later collection
  EXPECT_EQ(runtime_base::GcPreFinalizerCount(data()), 1u);
  // Dropping the only root leaves the player and node 7, which only the player held, dead
  // together.
  player = nullptr;
  MakeGarbageCollected<TestGcNode>(8);  // another dead object, finalized only in the sweep
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(Player::pre_finalized, 1);
  EXPECT_EQ(Player::neighbour_id_seen, 7);
  EXPECT_EQ(Player::finalized_before, 0u);
  EXPECT_EQ(GcFinalizeLog::Count(7), 1);
  EXPECT_EQ(runtime_base::GcPreFinalizerCount(data()), 0u);
  ASSERT_TRUE(CollectGarbageNow());
  // The registration went away with the run, so a further collection must not call the
  // pre-finalizer again.
  EXPECT_EQ(Player::pre_finalized, 1);
}

// Records the order in which pre-finalizers run.
struct OrderedPlayer {
  using GcLeafTag = void;
  explicit OrderedPlayer(int id) : id(id) {
    RegisterPreFinalizer(this);
    RegisterPreFinalizer(this);  // a second registration of the same pair changes nothing
  }
  void PreFinalize() { run.push_back(id); }
  int id;
  static inline std::vector<int> run;
};

// More registrations than the pool's 256 nodes: every pre-finalizer runs exactly once, newest
// first, the one kept alive stays registered, and the set is empty once it dies too.
TEST_F(GcCollectorTest, PreFinalizersRunOnceEachNewestFirstBeyondThePool) {
  OrderedPlayer::run.clear();
  GcRootHandle<OrderedPlayer> kept;
  for (int id = 0; id < 300; ++id) {
    auto* player = MakeGarbageCollected<OrderedPlayer>(id);
    // One object from the middle is rooted, so its registration must survive while those on both
    // sides of it are removed.
    if (id == 150) kept = player;
  }
  // The constructor registers twice, yet the count is 300 and not 600.
  EXPECT_EQ(runtime_base::GcPreFinalizerCount(data()), 300u);
  ASSERT_TRUE(CollectGarbageNow());
  std::vector<int> expected;
  // Expects 299, 298 and so on down to 0 without 150, which makes 299 entries.
  for (int id = 299; id >= 0; --id) {
    if (id != 150) expected.push_back(id);
  }
  EXPECT_EQ(OrderedPlayer::run, expected);
  EXPECT_EQ(runtime_base::GcPreFinalizerCount(data()), 1u);
  kept = nullptr;
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(OrderedPlayer::run.back(), 150);
  // The 299 earlier runs plus the one for 150 make 300; a pre-finalizer that ran twice would push
  // the size past that.
  EXPECT_EQ(OrderedPlayer::run.size(), 300u);
  EXPECT_EQ(runtime_base::GcPreFinalizerCount(data()), 0u);
}

TEST_F(GcCollectorTest, AllocatingInAPreFinalizerTraps) {
  // The block runs in a child process, so setting `allocate` and the trap itself do not affect the
  // tests that follow. The player is never rooted, so the collection finds it dead and its
  // pre-finalizer attempts the allocation.
  EXPECT_DEATH(
      {
        Player::allocate = true;
        MakeGarbageCollected<Player>(MakeGarbageCollected<TestGcNode>(1));
        CollectGarbageNow();
      },
      "collected allocation while the heap is collecting");
}

// A finalizer that tries to shrink a live vector's backing.
struct Shrinker {
  using GcLeafTag = void;
  // Runs as the finalizer, during the sweep, so both attempts fall inside a collection.
  ~Shrinker() {
    uint32_t before = target->capacity();
    target->ShrinkCapacity(1);
    // An unchanged capacity proves a refusal only if there was something to shrink, hence the
    // check that it was above 1.
    shrink_refused = target->capacity() == before && before > 1;
    // Asks the heap function directly, so that a refusal cannot be put down to the vector's own
    // logic.
    direct_refused = !runtime_base::GcShrinkBackingInPlace(target->data(), 8);
  }
  // A plain pointer that is not traced. Whoever sets it must keep the vector's holder alive until
  // this object has been finalized.
  GcHeapVector<int64_t>* target = nullptr;
  static inline bool shrink_refused = false;
  static inline bool direct_refused = false;
};

struct VectorHolder {
  void Trace(GcTracer* tracer) const { TraceVectorMember(values, tracer); }
  GcHeapVector<int64_t> values;
};

TEST_F(GcCollectorTest, AFinalizersAttemptToShrinkABackingIsRefused) {
  GcRootHandle<VectorHolder> holder(MakeGarbageCollected<VectorHolder>());
  holder->values.ReserveCapacity(16);
  // The holder is rooted and the shrinker is not, so the finalizer works on a live vector.
  MakeGarbageCollected<Shrinker>()->target = &holder->values;
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_TRUE(Shrinker::shrink_refused);
  EXPECT_TRUE(Shrinker::direct_refused);
  EXPECT_EQ(holder->values.capacity(), 16u);
  holder->values.ShrinkCapacity(1);  // outside a collection it works again
  EXPECT_EQ(holder->values.capacity(), 1u);
}

TEST_F(GcCollectorTest, AThreadsExitCollectsAndFreesItsPages) {
  std::vector<void*> pages;
  uint64_t finalized_on_exit = 0;
  // The new thread gets a heap of its own, and its exit is what is tested. The join must come
  // before the checks, which read what the thread wrote.
  std::thread([&] {
    GcRootHandle<TestGcNode> rooted(MakeGarbageCollected<TestGcNode>(1));
    // Each new node replaces the previous one in `first`. Of the 20000, only the last is still
    // reachable, so the collection below finalizes 19999.
    for (int i = 0; i < 20000; ++i) rooted->first = MakeGarbageCollected<TestGcNode>(2);
    pages.push_back(runtime_base::GcPageOf(rooted.Get()));
    pages.push_back(runtime_base::GcPageOf(rooted->first));
    // This backing is never rooted. Its page is recorded so that the page map can be checked for a
    // large allocation too.
    auto* large = GcAllocateVectorBacking<GcVectorBacking<TestGcNode*>>(200000);
    pages.push_back(runtime_base::GcPageOf(large));
    ASSERT_TRUE(CollectGarbageNow());
    finalized_on_exit = GcFinalizeLog::Total();
    ASSERT_EQ(finalized_on_exit, 19999u);
    // The root stays until the handle goes; the thread's end finalizes everything left.
    rooted.Assign(rooted.Get());
    // A thread-local handle outlives the function body, so node 1 is still rooted when the body
    // returns and is left to the thread's exit.
    static thread_local GcRootHandle<TestGcNode> last_root;
    last_root = rooted.Get();
    Player::pre_finalized = 0;
    Player::allocate = false;
    MakeGarbageCollected<Player>(MakeGarbageCollected<TestGcNode>(3));
  }).join();
  EXPECT_EQ(Player::pre_finalized, 1);  // the final collection runs pre-finalizers too
  EXPECT_EQ(GcFinalizeLog::Count(1), 1);
  EXPECT_EQ(GcFinalizeLog::Count(3), 1);
  // Node 1, the 20000 nodes with id 2 and node 3 make 20002.
  EXPECT_EQ(GcFinalizeLog::Total(), 20002u);
  for (void* page : pages) EXPECT_EQ(runtime_base::GcPageMapLookup(page), nullptr);
}

TEST_F(GcCollectorTest, AMillionElementListMarksWithoutOverflowingTheStack) {
  GcRootHandle<TestGcNode> head(MakeGarbageCollected<TestGcNode>(0));
  TestGcNode* tail = head.Get();
  // Builds one chain of 1000000 nodes, each reachable only through the one before it. A marker
  // that recursed would need a stack frame per link.
  for (int64_t i = 1; i < 1000000; ++i) {
    tail->first = MakeGarbageCollected<TestGcNode>(i);
    tail = tail->first;
  }
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Total(), 0u);
  EXPECT_EQ(tail->id, 999999);
  head = nullptr;
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Total(), 1000000u);
}

// A finalizer that asks for a collection.
struct Reentrant {
  using GcLeafTag = void;
  // The destructor runs inside a collection, so this nested request must return false instead of
  // starting another one.
  ~Reentrant() { refused = !CollectGarbageNow(); }
  static inline bool refused = false;
};

TEST_F(GcCollectorTest, CollectionsAreRefusedInsideCollectionsAndScopes) {
  {
    GcNoCollectionScope scope;
    EXPECT_FALSE(CollectGarbageNow());
  }
  MakeGarbageCollected<Reentrant>();
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_TRUE(Reentrant::refused);
  // The refused nested request must not disturb the state of the outer collection, which ends idle
  // as usual.
  EXPECT_EQ(data()->heap->collection_state, runtime_base::kGcStateIdle);
}

TEST_F(GcCollectorTest, AMarkedHeaderWithABrokenIntegrityTagTraps) {
  // The corrupted object is rooted so that marking reaches its header. An exclusive or with a
  // nonzero value changes the tag whatever it was before.
  EXPECT_DEATH(
      {
        GcRootHandle<TestGcNode> keep(MakeGarbageCollected<TestGcNode>(1));
        GcObjectHeader::FromPayload(keep.Get())->integrity_tag ^= 0x5A5A;
        CollectGarbageNow();
      },
      "broken integrity tag");
}

TEST_F(GcCollectorTest, TheAllocationThresholdAndReports) {
  // Starts from a fresh collection, so that the bytes allocated since then are below the threshold
  // and the first request is turned down.
  ASSERT_TRUE(CollectGarbageNow());
  runtime_base::GcHeapStatistics stats = GetGcHeapStatistics(data());
  // 4 shifted left by 20 is 4194304 bytes, or 4 MiB.
  EXPECT_EQ(runtime_base::GcCollectionThreshold(data()), uint64_t{4} << 20);
  EXPECT_FALSE(runtime_base::CollectGarbageIfNeeded(data()));
  while (runtime_base::GcAllocatedBytesSinceCollection(data()) < (uint64_t{4} << 20)) {
    MakeGarbageCollected<TestGcNode>(1);
  }
  EXPECT_TRUE(runtime_base::CollectGarbageIfNeeded(data()));
  runtime_base::GcHeapStatistics after = GetGcHeapStatistics(data());
  // One more collection over the loop and the call together: allocating up to the threshold does
  // not collect by itself, only the explicit request does.
  EXPECT_EQ(after.collection_count, stats.collection_count + 1);
  EXPECT_GE(after.max_pause_ns, after.last_pause_ns);
  EXPECT_GT(after.total_pause_ns, stats.total_pause_ns);

  runtime_base::GcHeapMemoryReporter reporter(data(), "engine_heap/main");
  base::ProcessMemoryDump dump(nullptr, base::kMemoryDumpDetailed);
  EXPECT_TRUE(reporter.ReportMemory({base::kMemoryDumpDetailed}, &dump));
  ASSERT_NE(dump.GetAllocatorDump("engine_heap/main"), nullptr);
  // The dump must equal `after` exactly, so nothing may be allocated on this heap between taking
  // those statistics and the report.
  EXPECT_EQ(dump.GetAllocatorDump("engine_heap/main")->size(),
            after.page_count * runtime_base::kGcPageSize + after.large_object_bytes);
  EXPECT_EQ(dump.GetAllocatorDump("engine_heap/main/live_objects")->size(), after.live_bytes);
}

TEST_F(GcCollectorTest, TheTaskLoopCollectsAtOutermostTaskBoundariesOnly) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  // Declared after the loop it is given, so it is destroyed before the loop.
  runtime_base::GcTaskBoundaryCollector collector(&loop, data());
  uint64_t start = data()->heap->collection_count;
  uint64_t inside_nested = 0;
  base::LoopRun run;
  loop.task_runner()->PostTask(KILN_FROM_HERE, base::BindOnce([&] {
                                 // Requests a collection from within a task; it is carried out at
                                 // a task boundary, not here.
                                 runtime_base::SchedulePreciseCollection(data());
                                 // Without this the nested run would not execute the task that
                                 // quits it, and `nested.Run()` would not return.
                                 loop.AllowTasksInNestedRuns(true);
                                 base::LoopRun nested;
                                 loop.task_runner()->PostTask(
                                     KILN_FROM_HERE, base::BindOnce([&] { nested.Quit(); }));
                                 nested.Run();  // the nested task's boundary does not collect
                                 // Sampled while the outer task is still running. Zero here and
                                 // one more at the end place the single collection after the outer
                                 // task.
                                 inside_nested = data()->heap->collection_count - start;
                               }));
  loop.task_runner()->PostTask(KILN_FROM_HERE, base::BindOnce([&] { run.Quit(); }));
  run.Run();
  EXPECT_EQ(inside_nested, 0u);
  EXPECT_EQ(data()->heap->collection_count, start + 1);
  EXPECT_EQ(data()->heap->collection_state, runtime_base::kGcStateIdle);
}

// A collection driven in steps: objects handed in between the steps survive with what they
// reach; allocation is refused until the collection finishes.
TEST_F(GcCollectorTest, ASteppedCollectionMarksWhatItIsHandedBetweenItsSteps) {
  GcRootHandle<TestGcNode> rooted(MakeGarbageCollected<TestGcNode>(1));
  // Nodes 2 and 3 have no root and live only if 2 is handed to the collection. Node 4 is dropped
  // at once and must die.
  auto* handed = MakeGarbageCollected<TestGcNode>(2);
  handed->first = MakeGarbageCollected<TestGcNode>(3);
  MakeGarbageCollected<TestGcNode>(4);
  uint64_t collections = data()->heap->collection_count;
  {
    runtime_base::GcSteppedCollection collection(data());
    EXPECT_TRUE(runtime_base::IsCollecting(data()->heap));
    collection.MarkRoots();
    EXPECT_TRUE(GcObjectHeader::FromPayload(rooted.Get())->IsMarked());
    // Marking the roots alone does not reach the handed node, which shows that the next call is
    // what saves it.
    EXPECT_FALSE(GcObjectHeader::FromPayload(handed)->IsMarked());
    collection.MarkObject(handed);
    // Follows references from what is marked so far, which brings in node 3 through node 2.
    collection.MarkTransitively();
    EXPECT_TRUE(GcObjectHeader::FromPayload(handed->first)->IsMarked());
    // Weak references are settled only after marking is complete, since an object not yet marked
    // would be taken for dead.
    collection.ProcessWeakness();
    EXPECT_TRUE(collection.weak_processed());
    // Node 4 is known to be dead by now, but finalizers wait for `Finish()`.
    EXPECT_EQ(GcFinalizeLog::Total(), 0u);
    collection.Finish();
  }
  EXPECT_FALSE(runtime_base::IsCollecting(data()->heap));
  EXPECT_EQ(data()->heap->collection_count, collections + 1);
  EXPECT_EQ(GcFinalizeLog::Count(4), 1);
  EXPECT_EQ(GcFinalizeLog::Total(), 1u);
}

// A collection driver answers CollectGarbageIfNeeded; when it did not collect, the heap collects
// alone.
TEST_F(GcCollectorTest, ACollectionDriverIsAskedFirst) {
  struct Driver {
    int calls = 0;
    bool collect = false;
    // A static function with a context pointer, because the driver is installed as a function and
    // a `void*`.
    static bool Drive(void* context) {
      auto* self = static_cast<Driver*>(context);
      ++self->calls;
      // With `collect` false the `&&` skips the collection and returns false, which tells the heap
      // to collect by itself.
      return self->collect && CollectGarbageNow();
    }
  } driver;
  runtime_base::SetGcCollectionDriver(data(), &Driver::Drive, &driver);
  uint64_t collections = data()->heap->collection_count;
  for (bool collect : {true, false}) {
    SCOPED_TRACE(collect);
    driver.collect = collect;
    // A scheduled collection makes the next request due without having to allocate up to the
    // threshold.
    runtime_base::SchedulePreciseCollection(data());
    EXPECT_TRUE(runtime_base::CollectGarbageIfNeeded(data()));
    EXPECT_EQ(data()->heap->collection_state, runtime_base::kGcStateIdle);
  }
  EXPECT_EQ(driver.calls, 2);
  // One collection per round: the driver's own in the first, the heap's in the second. A count of
  // three would mean the heap collected again after the driver.
  EXPECT_EQ(data()->heap->collection_count, collections + 2);
  {
    // Not asked while collections are forbidden.
    GcNoCollectionScope forbid;
    runtime_base::SchedulePreciseCollection(data());
    EXPECT_FALSE(runtime_base::CollectGarbageIfNeeded(data()));
  }
  EXPECT_EQ(driver.calls, 2);
  // The driver is a local variable, so it must be removed before the test returns, or the heap
  // would be left with a dangling context.
  runtime_base::SetGcCollectionDriver(data(), nullptr, nullptr);
  // The collection scheduled inside the scope was refused but not forgotten, and it runs once the
  // scope is gone.
  EXPECT_TRUE(runtime_base::CollectGarbageIfNeeded(data()));
}

// A random object graph mutated over many collections against a model of reachability.
TEST_F(GcCollectorTest, FixedSeedStressAgainstAReachabilityModel) {
  // A fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937_64 random(20240528);
  constexpr int kRoots = 8;
  std::vector<GcRootHandle<TestGcNode>> roots(kRoots);
  // A node's id is its index in `model`, and edges are stored as ids with -1 for null. Entries
  // stay after finalization, when `object` is stale and must not be followed.
  struct ModelNode {
    TestGcNode* object;
    int64_t first = -1, second = -1;
    bool finalized = false;
  };
  std::vector<ModelNode> model;
  std::vector<int64_t> root_ids(kRoots, -1);
  auto pick_live = [&](std::vector<int64_t>& live) -> int64_t {
    return live.empty() ? -1 : live[random() % live.size()];
  };
  for (int round = 0; round < 150; ++round) {
    // Live set per the model: everything reachable from the roots.
    std::vector<bool> reachable(model.size(), false);
    std::vector<int64_t> stack;
    for (int64_t id : root_ids) {
      if (id >= 0) stack.push_back(id);
    }
    while (!stack.empty()) {
      int64_t id = stack.back();
      stack.pop_back();
      // Null edges are pushed as -1 and dropped here. The visited check ends the walk on cycles.
      if (id < 0 || reachable[id]) continue;
      reachable[id] = true;
      stack.push_back(model[id].first);
      stack.push_back(model[id].second);
    }
    std::vector<int64_t> live;
    for (size_t i = 0; i < model.size(); ++i) {
      if (reachable[i]) live.push_back(static_cast<int64_t>(i));
    }
    // Mutations: new objects, edges among live ones, root changes.
    for (int step = 0; step < 300; ++step) {
      int64_t id = static_cast<int64_t>(model.size());
      uint64_t choice = random() % 4;
      if (choice == 0 || live.empty()) {
        model.push_back({MakeGarbageCollected<TestGcNode>(id)});
        reachable.push_back(false);
        int slot = static_cast<int>(random() % kRoots);
        // About one new node in three becomes a root and the others are hung on a parent. If there
        // is no possible parent the node stays unattached and must be finalized this round.
        if (random() % 3 == 0) {
          roots[slot] = model[id].object;
          root_ids[slot] = id;
        } else if (int64_t parent = pick_live(live); parent >= 0) {
          model[parent].first = id;
          model[parent].object->first = model[id].object;
        }
        live.push_back(id);  // conservatively live until the next round's model pass
      } else if (choice == 1) {
        // `live` is not empty here, because the first branch handles that case, so both picks are
        // valid indices. A pick may have become unreachable earlier in this round, but its memory
        // is intact until the collection below.
        int64_t from = pick_live(live), to = pick_live(live);
        model[from].second = to;
        // Each change is made to the model and to the real object alike; one without the other
        // would make the comparison meaningless.
        model[from].object->second = model[to].object;
      } else if (choice == 2) {
        int64_t from = pick_live(live);
        model[from].first = -1;
        model[from].object->first = nullptr;
      } else {
        int slot = static_cast<int>(random() % kRoots);
        roots[slot] = nullptr;
        root_ids[slot] = -1;
      }
    }
    // Recompute reachability, collect, and compare.
    std::fill(reachable.begin(), reachable.end(), false);
    for (int64_t id : root_ids) {
      if (id >= 0) stack.push_back(id);
    }
    while (!stack.empty()) {
      int64_t id = stack.back();
      stack.pop_back();
      if (id < 0 || reachable[id]) continue;
      reachable[id] = true;
      stack.push_back(model[id].first);
      stack.push_back(model[id].second);
    }
    // Cleared before each collection, so the ids read afterwards belong to this one only.
    GcFinalizeLog::Clear();
    ASSERT_TRUE(CollectGarbageNow());
    std::vector<int64_t> finalized = GcFinalizeLog::Ids();
    for (int64_t id : finalized) {
      ASSERT_FALSE(reachable[id]) << "reachable object " << id << " finalized";
      // The flag persists over rounds, so a second finalization is caught even many collections
      // later.
      ASSERT_FALSE(model[id].finalized) << "object " << id << " finalized twice";
      model[id].finalized = true;
    }
    for (size_t i = 0; i < model.size(); ++i) {
      if (reachable[i]) {
        ASSERT_EQ(model[i].object->id, static_cast<int64_t>(i)) << "reachable object broken";
      } else {
        // Holds for objects from earlier rounds too: a dead node is not picked in later rounds, so
        // it cannot become reachable again.
        ASSERT_TRUE(model[i].finalized) << "unreachable object " << i << " not finalized";
      }
    }
  }
}

}  // namespace
}  // namespace engine
