// The engine heap's collector (runtime_base/heap/gc_collector.h) against a plain malloc/free pool
// of the same objects and against Debian's conservative collector, side by side, on two
// workloads:
// - binary trees: a long-lived tree of depth 16 stays while temporary trees of depth 12 are built
//   and dropped;
// - churn: a retained live set of 100,000 slots, each step replacing a random slot with a fresh
//   three-node chain.
// Throughput is nodes allocated per second (allocation plus collection); the pause counters give
// the median and the maximum collection pause in microseconds. The engine heap collects where a
// task boundary would (no unrooted engine pointer on the stack), by its own policy; the
// conservative collector runs whenever its allocator decides.

#include <benchmark/benchmark.h>
#include <gc/gc.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"
#include "runtime_base/heap/gc_collector.h"

namespace {

// Depth counts edges from root to leaf, so a tree of depth d has 2^(d+1) - 1 nodes: 131,071 for
// the long-lived tree and 8,191 for each temporary one.
constexpr int kLongLivedDepth = 16;
constexpr int kTemporaryDepth = 12;
constexpr int kChurnSlots = 100000;
constexpr int kChurnSteps = 100000;

// The same two-reference node for every side.
struct PlainNode {
  PlainNode* left;
  PlainNode* right;
};

struct EngineNode {
  // Both references have to be reported here, since the collector follows only what Trace hands
  // it; a reference field added to the node needs its own line.
  void Trace(engine::GcTracer* tracer) const {
    tracer->TraceMember(left);
    tracer->TraceMember(right);
  }
  EngineNode* left = nullptr;
  EngineNode* right = nullptr;
};

struct EngineSlots {
  // The chains hang from this vector alone, so tracing its elements is what keeps the churn's live
  // set alive while the rooted EngineSlots stands.
  void Trace(engine::GcTracer* tracer) const { engine::TraceVectorMember(slots, tracer); }
  engine::GcHeapVector<EngineNode*> slots;
};

uint64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Pause samples of one benchmark run.
struct Pauses {
  std::vector<uint64_t> ns;
  // Sorts the samples in place. With an even count the median is the upper of the middle two: four
  // samples give index 2, the third smallest. With no samples only the count, 0, is reported, as
  // ns.back() needs an element.
  void Report(benchmark::State& state) {
    state.counters["collections"] = static_cast<double>(ns.size());
    if (ns.empty()) return;
    std::sort(ns.begin(), ns.end());
    state.counters["pause_median_us"] = static_cast<double>(ns[ns.size() / 2]) / 1000.0;
    state.counters["pause_max_us"] = static_cast<double>(ns.back()) / 1000.0;
  }
};

// --- The engine heap ---

EngineNode* BuildEngineTree(int depth) {
  // The unfinished tree is held only by plain pointers on the stack, which are not roots, so
  // building relies on no collection running before the caller reaches its task boundary or roots
  // the result.
  auto* node = engine::MakeGarbageCollected<EngineNode>();
  if (depth > 0) {
    node->left = BuildEngineTree(depth - 1);
    node->right = BuildEngineTree(depth - 1);
  }
  return node;
}

// A task boundary: the stack holds no unrooted engine pointer here.
void EngineTaskBoundary(Pauses* pauses) {
  runtime_base::GcThreadData* data = engine::CurrentGcThreadData();
  // The pause is read only when a collection ran; otherwise the figure of an earlier one would be
  // recorded again.
  if (runtime_base::CollectGarbageIfNeeded(data)) pauses->ns.push_back(data->heap->last_pause_ns);
}

void BM_EngineHeapBinaryTrees(benchmark::State& state) {
  runtime_base::SetUpEngineHeap();
  engine::GcRootHandle<EngineNode> long_lived(BuildEngineTree(kLongLivedDepth));
  Pauses pauses;
  int64_t nodes = 0;
  for (auto _ : state) {
    EngineNode* tree = BuildEngineTree(kTemporaryDepth);
    benchmark::DoNotOptimize(tree);
    // Adds 2^13 - 1 = 8,191 nodes by arithmetic, so the timed loop carries no per-node counter.
    // The long-lived tree, built before the loop, is not counted.
    nodes += (int64_t{1} << (kTemporaryDepth + 1)) - 1;
    EngineTaskBoundary(&pauses);
  }
  state.SetItemsProcessed(nodes);
  pauses.Report(state);
  // The root is cleared first so that the collection below can free the long-lived tree before
  // another benchmark runs. It comes after the report and adds no pause sample.
  long_lived = nullptr;
  engine::CollectGarbageNow();
}

void BM_EngineHeapChurn(benchmark::State& state) {
  runtime_base::SetUpEngineHeap();
  engine::GcRootHandle<EngineSlots> live(engine::MakeGarbageCollected<EngineSlots>());
  // The vector gets its full length here, because the loop assigns by index and never appends.
  for (int i = 0; i < kChurnSlots; ++i) live->slots.Append(nullptr);
  // All three churn benchmarks use this same seed, so they replace the same slots in the same
  // order.
  std::mt19937 random(7);
  Pauses pauses;
  int64_t nodes = 0;
  for (auto _ : state) {
    for (int step = 0; step < kChurnSteps; ++step) {
      auto* chain = engine::MakeGarbageCollected<EngineNode>();
      chain->left = engine::MakeGarbageCollected<EngineNode>();
      chain->left->left = engine::MakeGarbageCollected<EngineNode>();
      // Overwriting the slot drops the last reference to its old chain, which stays as garbage
      // until a task boundary collects it.
      live->slots[random() % kChurnSlots] = chain;
    }
    nodes += kChurnSteps * 3;
    EngineTaskBoundary(&pauses);
  }
  state.SetItemsProcessed(nodes);
  pauses.Report(state);
  live = nullptr;
  engine::CollectGarbageNow();
}

// --- malloc and free ---

PlainNode* BuildMallocTree(int depth) {
  auto* node = static_cast<PlainNode*>(malloc(sizeof(PlainNode)));
  // malloc leaves the memory uninitialised, so leaves need explicit nulls: FreeMallocTree stops on
  // them.
  node->left = depth > 0 ? BuildMallocTree(depth - 1) : nullptr;
  node->right = depth > 0 ? BuildMallocTree(depth - 1) : nullptr;
  return node;
}

// Children go before their parent, whose fields can't be read once it is freed. The null check
// ends the recursion and also covers churn slots that were never filled.
void FreeMallocTree(PlainNode* node) {
  if (node == nullptr) return;
  FreeMallocTree(node->left);
  FreeMallocTree(node->right);
  free(node);
}

void BM_MallocBinaryTrees(benchmark::State& state) {
  PlainNode* long_lived = BuildMallocTree(kLongLivedDepth);
  int64_t nodes = 0;
  for (auto _ : state) {
    PlainNode* tree = BuildMallocTree(kTemporaryDepth);
    benchmark::DoNotOptimize(tree);
    // Freeing is inside the timed loop, as the counterpart of the collection work the other two
    // sides pay for there.
    FreeMallocTree(tree);
    nodes += (int64_t{1} << (kTemporaryDepth + 1)) - 1;
  }
  state.SetItemsProcessed(nodes);
  FreeMallocTree(long_lived);
}

void BM_MallocChurn(benchmark::State& state) {
  std::vector<PlainNode*> slots(kChurnSlots, nullptr);
  std::mt19937 random(7);
  int64_t nodes = 0;
  for (auto _ : state) {
    for (int step = 0; step < kChurnSteps; ++step) {
      // calloc zeroes the nodes, so each unused reference is the null that FreeMallocTree needs.
      auto* chain = static_cast<PlainNode*>(calloc(1, sizeof(PlainNode)));
      chain->left = static_cast<PlainNode*>(calloc(1, sizeof(PlainNode)));
      chain->left->left = static_cast<PlainNode*>(calloc(1, sizeof(PlainNode)));
      // Taking a reference draws the random index once, so the chain freed and the slot refilled
      // are the same one.
      PlainNode*& slot = slots[random() % kChurnSlots];
      FreeMallocTree(slot);
      slot = chain;
    }
    nodes += kChurnSteps * 3;
  }
  state.SetItemsProcessed(nodes);
  for (PlainNode* slot : slots) FreeMallocTree(slot);
}

// --- The conservative collector ---

Pauses* g_conservative_pauses = nullptr;
uint64_t g_conservative_start = 0;

// Runs inside the collector, at several stages of a collection; only start and end matter here,
// and their difference is one pause. A null target means no benchmark is recording.
void OnConservativeCollection(GC_EventType event) {
  if (g_conservative_pauses == nullptr) return;
  if (event == GC_EVENT_START) g_conservative_start = NowNs();
  if (event == GC_EVENT_END) g_conservative_pauses->ns.push_back(NowNs() - g_conservative_start);
}

// Initialisation and the callback's registration happen once per process, on the first call. The
// full collection then clears what an earlier benchmark left, and the target is set only
// afterwards so that this collection isn't counted as a pause.
void StartConservativeCollector(Pauses* pauses) {
  static bool initialized = [] {
    GC_INIT();
    GC_set_on_collection_event(&OnConservativeCollection);
    return true;
  }();
  (void)initialized;
  GC_gcollect();
  g_conservative_pauses = pauses;
}

PlainNode* BuildConservativeTree(int depth) {
  // GC_MALLOC returns zeroed memory, so leaves need no explicit nulls.
  auto* node = static_cast<PlainNode*>(GC_MALLOC(sizeof(PlainNode)));
  if (depth > 0) {
    node->left = BuildConservativeTree(depth - 1);
    node->right = BuildConservativeTree(depth - 1);
  }
  return node;
}

void BM_ConservativeGcBinaryTrees(benchmark::State& state) {
  Pauses pauses;
  StartConservativeCollector(&pauses);
  PlainNode* long_lived = BuildConservativeTree(kLongLivedDepth);
  int64_t nodes = 0;
  for (auto _ : state) {
    PlainNode* tree = BuildConservativeTree(kTemporaryDepth);
    benchmark::DoNotOptimize(tree);
    nodes += (int64_t{1} << (kTemporaryDepth + 1)) - 1;
  }
  // Using the pointer after the loop keeps it live on the stack or in a register, where the
  // conservative collector finds it; otherwise the tree could be reclaimed midway.
  benchmark::DoNotOptimize(long_lived);
  // The samples are a local of this function, so the callback must let go of them before it
  // returns.
  g_conservative_pauses = nullptr;
  state.SetItemsProcessed(nodes);
  pauses.Report(state);
}

void BM_ConservativeGcChurn(benchmark::State& state) {
  Pauses pauses;
  StartConservativeCollector(&pauses);
  // The slot array itself comes from the collector, so its contents are scanned. A std::vector's
  // storage would not be, and the chains it held could be reclaimed. The slots start out null
  // because the memory is zeroed.
  auto** slots = static_cast<PlainNode**>(GC_MALLOC(sizeof(PlainNode*) * kChurnSlots));
  std::mt19937 random(7);
  int64_t nodes = 0;
  for (auto _ : state) {
    for (int step = 0; step < kChurnSteps; ++step) {
      auto* chain = static_cast<PlainNode*>(GC_MALLOC(sizeof(PlainNode)));
      chain->left = static_cast<PlainNode*>(GC_MALLOC(sizeof(PlainNode)));
      chain->left->left = static_cast<PlainNode*>(GC_MALLOC(sizeof(PlainNode)));
      slots[random() % kChurnSlots] = chain;
    }
    nodes += kChurnSteps * 3;
  }
  benchmark::DoNotOptimize(slots);
  g_conservative_pauses = nullptr;
  state.SetItemsProcessed(nodes);
  pauses.Report(state);
}

// The library may call a function several times while it looks for an iteration count that fills
// the second, so each call must build its own live data and leave the shared state ready for the
// next.
BENCHMARK(BM_EngineHeapBinaryTrees)->MinTime(1.0);
BENCHMARK(BM_MallocBinaryTrees)->MinTime(1.0);
BENCHMARK(BM_ConservativeGcBinaryTrees)->MinTime(1.0);
BENCHMARK(BM_EngineHeapChurn)->MinTime(1.0);
BENCHMARK(BM_MallocChurn)->MinTime(1.0);
BENCHMARK(BM_ConservativeGcChurn)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
