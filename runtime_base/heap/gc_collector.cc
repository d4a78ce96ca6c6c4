// The collector: marking from the roots, weak processing, pre-finalizers and the eager sweep,
// and the policy of when a thread's heap is collected.

#include "runtime_base/heap/gc_collector.h"

#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "base/check/check.h"
#include "base/trace/trace_scope.h"
#include "runtime_base/heap/callback_pair_hash_set.h"
#include "runtime_base/heap/gc_root_nodes.h"
#include "runtime_base/heap/gc_type_info.h"
#include "runtime_base/heap/internal/gc_collector_internals.h"
#include "runtime_base/heap/internal/gc_free_space.h"

namespace runtime_base {

namespace internal {

struct GcCollectorLists {
  struct Provider {
    GcRootProvider provider;
    void* context;
    bool operator==(const Provider&) const = default;
  };
  struct Hook {
    GcWeakProcessingHook hook;
    void* context;
    bool operator==(const Hook&) const = default;
  };
  std::vector<Provider> providers;
  std::vector<Hook> hooks;
  // In registration order; a pair registered again keeps its first place.
  CallbackPairHashSet pre_finalizers;
  GcCollectionDriver driver = nullptr;
  void* driver_context = nullptr;
  uint64_t script_engine_minor_collections = 0;
  uint64_t script_engine_major_collections = 0;
};

GcCollectorLists* NewGcCollectorLists() { return new GcCollectorLists(); }
void DeleteGcCollectorLists(GcCollectorLists* lists) { delete lists; }

}  // namespace internal

namespace {

constexpr uint64_t kMinimumCollectionThreshold = uint64_t{4} << 20;

uint64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Gives up every arena's current area: pages become walkable block by block, and every
// allocation until the next refill reaches the refill path (which traps while collecting).
void SealArenas(GcThreadData* data) {
  for (GcArena* arena : data->arenas) internal::RetireArea(arena);
}

// Half of the thread's stack is left to spare below the deepest immediate trace.
uintptr_t StackLimitFor(const GcHeap* heap) { return heap->stack_low + heap->stack_size / 2; }

void MarkRootsOnly(GcThreadData* data, GcTracer* tracer) {
  data->root_node_pool.TraceRoots(tracer);
  CrossThreadRootNodePool::Get()->TraceRootsFor(tracer, data);
  // Providers may not add or remove providers while they run.
  for (const auto& provider : data->heap->lists->providers) {
    provider.provider(tracer, provider.context);
  }
}

// Drains the worklist, then repeats the ephemeron tables (each round followed by a drain) until
// a round marks nothing new. Tables registered during a round join it.
void MarkTransitively(GcTracer* tracer) {
  GcMarkingHeap* heap = tracer->heap();
  heap->DrainWorklist(tracer);
  for (;;) {
    uint64_t before = heap->marked_count;
    for (size_t i = 0; i < heap->ephemeron_tables().size(); ++i) {
      GcMarkingHeap::EphemeronTable table = heap->ephemeron_tables()[i];
      table.iterate(tracer, table.table);
      heap->DrainWorklist(tracer);
    }
    if (heap->marked_count == before) return;
  }
}

// Weak slots (members, tables, roots) in registration order; then the ephemeron tables' second
// callbacks; then the hooks.
void ProcessWeakness(GcThreadData* data, GcMarkingHeap* heap) {
  for (const GcMarkingHeap::WeakSlot& slot : heap->weak_slots()) slot.callback(heap, slot.slot);
  for (const GcMarkingHeap::EphemeronTable& table : heap->ephemeron_tables()) {
    table.done(table.table);
  }
  for (const auto& hook : data->heap->lists->hooks) hook.hook(hook.context);
}

// Newest first; those that answer true leave the set. A pre-finalizer registered while they run
// joins the end of the order and waits for the next collection.
void RunPreFinalizers(GcThreadData* data) {
  CallbackPairHashSet& set = data->heap->lists->pre_finalizers;
  if (set.size() == 0) return;
  ++data->backing_free_forbidden_count;
  for (CallbackPairHashSet::Node* node = set.last(); node != nullptr;) {
    CallbackPairHashSet::Node* older = node->prev;
    if (node->pair.callback(node->pair.object)) set.Remove(node);
    node = older;
  }
  --data->backing_free_forbidden_count;
}

void CheckIntegrity(const GcObjectHeader* header) {
  KILN_CHECK(header->integrity_tag == GcIntegrityTag(),
             "a marked heap object has a broken integrity tag");
}

void Finalize(GcObjectHeader* header) {
  const GcTypeInfo* info = GcTypeInfoAt(header->TypeIndex());
  if (info != nullptr && info->finalize != nullptr) info->finalize(header->Payload());
}

// Finalizes dead blocks for the sweep, remembering the finalize operation of the type it met
// last. Optimization: dead neighbours are mostly of one type, and the registry's lookup is a
// call per block otherwise.
class SweepFinalizer {
 public:
  void Finalize(GcObjectHeader* header) {
    uint32_t index = header->TypeIndex();
    if (index != index_) {
      const GcTypeInfo* info = GcTypeInfoAt(index);
      index_ = index;
      finalize_ = info != nullptr ? info->finalize : nullptr;
    }
    if (finalize_ != nullptr) finalize_(header->Payload());
  }

 private:
  uint32_t index_ = UINT32_MAX;  // no type has this index
  void (*finalize_)(void*) = nullptr;
};

// Visits the blocks of a sealed normal page.
template <typename Visitor>
void ForEachBlock(GcPageHeader* page, Visitor&& visit) {
  uint8_t* end = reinterpret_cast<uint8_t*>(page) + kGcPageSize;
  for (uint8_t* block = reinterpret_cast<uint8_t*>(page) + kGcPageHeaderSize; block < end;) {
    auto* header = reinterpret_cast<GcObjectHeader*>(block);
    uint32_t size = header->Size();
    KILN_CHECK(size >= sizeof(GcObjectHeader) && size <= static_cast<uint64_t>(end - block),
               "a heap page's block sizes are broken");
    visit(header, size);
    block += size;
  }
}

// Zeroes the dead blocks of a run as the sweep meets them, coalescing neighbours into one clearing:
// a dead block is cleared whole, a free block only as far as its header and link (the rest has
// stayed zero).
class RunClearing {
 public:
  void Add(uint8_t* start, uint64_t size) {
    if (start != end_) {
      Flush();
      start_ = start;
    }
    end_ = start + size;
  }
  void Flush() {
    if (start_ != end_) memset(start_, 0, static_cast<size_t>(end_ - start_));
    start_ = end_ = nullptr;
  }

 private:
  uint8_t* start_ = nullptr;
  uint8_t* end_ = nullptr;
};

// The bytes of a dead or free block that may be other than zero, from its start.
uint64_t UsedBytes(const GcObjectHeader* header, uint32_t size) {
  return header->IsFreeBlock() ? internal::GcFreeBlockUsedBytes(size) : size;
}

// The blocks of a run of dead and free blocks in [start, end), cleared.
void ClearRun(uint8_t* start, uint8_t* end, RunClearing* clearing) {
  for (uint8_t* block = start; block < end;) {
    auto* header = reinterpret_cast<GcObjectHeader*>(block);
    uint32_t size = header->Size();
    uint64_t used = UsedBytes(header, size);
    if (header->IsFreeBlock()) internal::UnpoisonHeapMemory(block, used);
    clearing->Add(block, used);
    block += size;
  }
}

// Sweeps a normal page in one walk: finalizes its dead blocks, clears the survivors' marks and,
// once the page is known to keep a survivor, turns every run of dead and free blocks into one
// zeroed free entry. Returns the number of survivors and adds their bytes to `*live`. A page
// without survivors is left unchanged but for the finalizers (nothing of it is cleared), and
// `*dirty_size` is how far from its start its bytes may be other than zero: the end of its last
// object, or the link of a free block that ends the page.
// Optimization: one walk over the page's headers, where a finalizing walk and a rebuilding walk
// read every header twice; the page's first run, which is all of an empty page, is cleared only
// when a survivor ends it.
uint64_t SweepNormalPage(internal::GcFreeListBuilder* lists, SweepFinalizer* finalizer,
                         GcPageHeader* page, uint64_t* live, uint64_t* dirty_size) {
  auto* start = reinterpret_cast<uint8_t*>(page);
  uint64_t survivors = 0;
  uint8_t* dirty_end = start + kGcPageHeaderSize;
  uint8_t* run = nullptr;  // where the current run of dead and free blocks began
  RunClearing clearing;
  ForEachBlock(page, [&](GcObjectHeader* header, uint32_t size) {
    auto* block = reinterpret_cast<uint8_t*>(header);
    if (header->IsMarked()) {
      CheckIntegrity(header);
      header->word &= ~kGcMarkBit;
      *live += size;
      if (run != nullptr) {
        if (survivors == 0) ClearRun(run, block, &clearing);
        clearing.Flush();
        lists->Add(run, static_cast<uint64_t>(block - run));
        run = nullptr;
      }
      ++survivors;
      return;
    }
    bool free_block = header->IsFreeBlock();
    if (!free_block) finalizer->Finalize(header);
    uint64_t used = UsedBytes(header, size);
    dirty_end = block + used;
    if (run == nullptr) run = block;
    if (survivors != 0) {
      if (free_block) internal::UnpoisonHeapMemory(block, used);
      clearing.Add(block, used);
    }
  });
  if (survivors == 0) {
    *dirty_size = static_cast<uint64_t>(dirty_end - start);
    return 0;
  }
  if (run != nullptr) {
    clearing.Flush();
    lists->Add(run, static_cast<uint64_t>(start + kGcPageSize - run));
  }
  return survivors;
}

uint64_t SweepNormalPages(GcArena* arena) {
  uint64_t live = 0;
  internal::GcFreeListBuilder lists(arena);
  SweepFinalizer finalizer;
  for (GcPageHeader* page = arena->normal_pages; page != nullptr;) {
    GcPageHeader* next = page->next;
    uint64_t dirty_size = 0;
    if (SweepNormalPage(&lists, &finalizer, page, &live, &dirty_size) == 0) {
      internal::UnlinkPage(&arena->normal_pages, page);
      internal::RetireNormalPage(arena->thread_data->heap, page, dirty_size);
      --arena->page_count;
    }
    page = next;
  }
  return live;
}

uint64_t SweepLargePages(GcArena* arena) {
  uint64_t live = 0;
  for (GcPageHeader* page = arena->large_pages; page != nullptr;) {
    GcPageHeader* next = page->next;
    auto* header =
        reinterpret_cast<GcObjectHeader*>(reinterpret_cast<uint8_t*>(page) + kGcPageHeaderSize);
    if (header->IsMarked()) {
      CheckIntegrity(header);
      header->word &= ~kGcMarkBit;
      live += page->object_size;
    } else {
      Finalize(header);
      arena->large_object_bytes -= page->object_size;
      internal::UnlinkPage(&arena->large_pages, page);
      internal::ReleasePage(page);
    }
    page = next;
  }
  return live;
}

uint64_t Sweep(GcThreadData* data) {
  data->heap->collection_state = kGcStateSweeping;
  ++data->backing_free_forbidden_count;
  uint64_t live = 0;
  for (GcArena* arena : data->arenas) {
    internal::ClearFreeLists(arena);
    live += SweepNormalPages(arena);
    live += SweepLargePages(arena);
  }
  --data->backing_free_forbidden_count;
  return live;
}

// Spare pages the next cycle is likely to fill again stay; the rest go back to the system now.
// The heap allocates at least up to its collection threshold before it collects again, and often
// more: collections run between tasks, so that one task (a large sheet's parse) allocates what it
// allocates, and the same work repeated fills the same pages again. The heap keeps the larger of
// its threshold and what the cycle just ended allocated (`cycle_bytes`), never beyond the cap; a
// burst keeps its pages for one cycle only, the next collection trims to what that cycle used.
void KeepSparePagesForNextCollection(GcThreadData* data, uint64_t cycle_bytes) {
  uint64_t bytes = std::max(GcCollectionThreshold(data), cycle_bytes);
  uint64_t pages = (bytes + kGcPageSize - 1) / kGcPageSize;
  internal::TrimSparePages(
      data->heap, static_cast<uint32_t>(std::min<uint64_t>(pages, internal::kGcSparePageCap)));
}

void RecordPause(GcHeap* heap, uint64_t start) {
  uint64_t pause = NowNs() - start;
  ++heap->collection_count;
  heap->last_pause_ns = pause;
  heap->max_pause_ns = std::max(heap->max_pause_ns, pause);
  heap->total_pause_ns += pause;
}

void RunCollection(GcThreadData* data, bool with_roots) {
  KILN_TRACE_SCOPE("kiln.gc", "GcCollect");
  GcSteppedCollection collection(data);
  if (with_roots) collection.MarkRoots();
  collection.MarkTransitively();
  collection.ProcessWeakness();
  collection.Finish();
}

}  // namespace

bool IsCollecting(const GcHeap* heap) {
  return heap->collection_state == kGcStateRunning || heap->collection_state == kGcStateSweeping;
}

GcSteppedCollection::GcSteppedCollection(GcThreadData* data) : data_(data), start_ns_(NowNs()) {
  KILN_CHECK(!IsCollecting(data->heap), "a collection begins inside a collection");
  data->heap->collection_state = kGcStateRunning;
  SealArenas(data);
  marking_.stack_limit = StackLimitFor(data->heap);
  state_.heap = &marking_;
  tracer_.marking_state = &state_;
  tracer_.mode = kGcPlainMarking;
}

GcSteppedCollection::~GcSteppedCollection() {
  if (stage_ == Stage::kMarking) ProcessWeakness();
  if (stage_ == Stage::kWeakProcessed) Finish();
}

void GcSteppedCollection::MarkRoots() {
  KILN_CHECK(stage_ == Stage::kMarking, "roots are marked before weak processing");
  MarkRootsOnly(data_, &tracer_);
  MarkTransitively();
}

void GcSteppedCollection::MarkObject(void* object) {
  KILN_CHECK(stage_ == Stage::kMarking, "objects are marked before weak processing");
  GcObjectHeader* header = GcObjectHeader::FromPayload(object);
  if (header->IsMarked()) return;
  const GcTypeInfo* info = GcTypeInfoAt(header->TypeIndex());
  tracer_.MarkAndPush(
      object, info != nullptr && info->trace != nullptr ? info->trace : &GcEmptyTraceCallback);
}

void GcSteppedCollection::MarkTransitively() {
  KILN_CHECK(stage_ == Stage::kMarking, "marking ends with weak processing");
  ::runtime_base::MarkTransitively(&tracer_);
}

void GcSteppedCollection::ProcessWeakness() {
  KILN_CHECK(stage_ == Stage::kMarking, "weak processing runs once, after marking");
  MarkTransitively();
  ::runtime_base::ProcessWeakness(data_, &marking_);
  stage_ = Stage::kWeakProcessed;
}

void GcSteppedCollection::Finish() {
  KILN_CHECK(stage_ == Stage::kWeakProcessed, "a collection finishes after weak processing");
  stage_ = Stage::kFinished;
  GcHeap* heap = data_->heap;
  RunPreFinalizers(data_);
  const uint64_t cycle_bytes = GcAllocatedBytesSinceCollection(data_);
  heap->live_bytes = Sweep(data_);
  heap->allocated_bytes = 0;
  KeepSparePagesForNextCollection(data_, cycle_bytes);
  RecordPause(heap, start_ns_);
  heap->collection_state = kGcStateIdle;
}

namespace internal {

void RunFinalCollection(GcThreadData* data) {
  KILN_CHECK(!IsCollecting(data->heap), "a thread ends inside a collection");
  RunCollection(data, false);
}

}  // namespace internal

void GcMarkingHeap::DrainWorklist(GcTracer* tracer) {
  while (!worklist_.empty()) {
    WorkItem item = worklist_.back();
    worklist_.pop_back();
    item.callback(tracer, item.object);
  }
}

bool CollectGarbage(GcThreadData* data) {
  GcHeap* heap = data->heap;
  if (IsCollecting(heap) || heap->no_collection_count != 0) return false;
  RunCollection(data, true);
  return true;
}

void SchedulePreciseCollection(GcThreadData* data) {
  if (data->heap->collection_state == kGcStateIdle) {
    data->heap->collection_state = kGcStatePreciseScheduled;
  }
}

uint64_t GcAllocatedBytesSinceCollection(const GcThreadData* data) {
  uint64_t bytes = data->heap->allocated_bytes;
  for (const GcArena* arena : data->arenas) {
    if (arena->current != nullptr)
      bytes += static_cast<uint64_t>(arena->current - arena->area_start);
  }
  return bytes;
}

uint64_t GcCollectionThreshold(const GcThreadData* data) {
  return std::max(kMinimumCollectionThreshold, data->heap->live_bytes);
}

bool CollectGarbageIfNeeded(GcThreadData* data) {
  bool scheduled = data->heap->collection_state == kGcStatePreciseScheduled;
  if (!scheduled && GcAllocatedBytesSinceCollection(data) < GcCollectionThreshold(data)) {
    return false;
  }
  internal::GcCollectorLists* lists = data->heap->lists;
  if (lists->driver != nullptr && !IsCollecting(data->heap) &&
      data->heap->no_collection_count == 0 && lists->driver(lists->driver_context)) {
    return true;
  }
  return CollectGarbage(data);
}

void SetGcCollectionDriver(GcThreadData* data, GcCollectionDriver driver, void* context) {
  data->heap->lists->driver = driver;
  data->heap->lists->driver_context = context;
}

void NotifyScriptEngineCollectionStarts(GcThreadData* data, bool major) {
  internal::GcCollectorLists* lists = data->heap->lists;
  ++(major ? lists->script_engine_major_collections : lists->script_engine_minor_collections);
}

void ScheduleCollectionIfDue(GcThreadData* data, bool after_full) {
  // After a full script-engine collection the heap was collected with it unless a collection is
  // scheduled already; what is left to decide is whether allocation since has reached the
  // threshold.
  (void)after_full;
  if (GcAllocatedBytesSinceCollection(data) >= GcCollectionThreshold(data)) {
    SchedulePreciseCollection(data);
  }
}

void AddGcRootProvider(GcThreadData* data, GcRootProvider provider, void* context) {
  data->heap->lists->providers.push_back({provider, context});
}

void RemoveGcRootProvider(GcThreadData* data, GcRootProvider provider, void* context) {
  auto& list = data->heap->lists->providers;
  list.erase(std::remove(list.begin(), list.end(),
                         internal::GcCollectorLists::Provider{provider, context}),
             list.end());
}

void AddGcWeakProcessingHook(GcThreadData* data, GcWeakProcessingHook hook, void* context) {
  data->heap->lists->hooks.push_back({hook, context});
}

void RemoveGcWeakProcessingHook(GcThreadData* data, GcWeakProcessingHook hook, void* context) {
  auto& list = data->heap->lists->hooks;
  list.erase(std::remove(list.begin(), list.end(), internal::GcCollectorLists::Hook{hook, context}),
             list.end());
}

void RegisterGcPreFinalizer(GcThreadData* data, void* object, GcPreFinalizer pre_finalizer) {
  CallbackPairHashSet& set = data->heap->lists->pre_finalizers;
  set.set_thread_data(data);
  set.AddWithPool({object, pre_finalizer});
}

uint64_t GcPreFinalizerCount(const GcThreadData* data) {
  return data->heap->lists->pre_finalizers.size();
}

const CallbackPairHashSet& GcPreFinalizers(const GcThreadData* data) {
  return data->heap->lists->pre_finalizers;
}

GcHeapStatistics GetGcHeapStatistics(const GcThreadData* data) {
  const GcHeap* heap = data->heap;
  GcHeapStatistics stats{};
  stats.live_bytes = heap->live_bytes;
  stats.allocated_bytes_since_collection = GcAllocatedBytesSinceCollection(data);
  stats.collection_count = heap->collection_count;
  stats.last_pause_ns = heap->last_pause_ns;
  stats.max_pause_ns = heap->max_pause_ns;
  stats.total_pause_ns = heap->total_pause_ns;
  stats.script_engine_minor_collections = heap->lists->script_engine_minor_collections;
  stats.script_engine_major_collections = heap->lists->script_engine_major_collections;
  for (const GcArena* arena : data->arenas) {
    stats.page_count += arena->page_count;
    stats.large_object_bytes += arena->large_object_bytes;
  }
  return stats;
}

void MarkGcRoots(GcThreadData* data, GcTracer* tracer) {
  SealArenas(data);
  MarkRootsOnly(data, tracer);
  MarkTransitively(tracer);
}

void ClearGcMarks(GcThreadData* data) {
  SealArenas(data);
  for (GcArena* arena : data->arenas) {
    for (GcPageHeader* page = arena->normal_pages; page != nullptr; page = page->next) {
      ForEachBlock(page, [](GcObjectHeader* header, uint32_t) { header->word &= ~kGcMarkBit; });
    }
    for (GcPageHeader* page = arena->large_pages; page != nullptr; page = page->next) {
      reinterpret_cast<GcObjectHeader*>(reinterpret_cast<uint8_t*>(page) + kGcPageHeaderSize)
          ->word &= ~kGcMarkBit;
    }
  }
}

GcTaskBoundaryCollector::GcTaskBoundaryCollector(base::TaskLoop* loop, GcThreadData* data)
    : loop_(loop), data_(data) {
  loop_->AddTaskRunObserver(this);
}

GcTaskBoundaryCollector::~GcTaskBoundaryCollector() { loop_->RemoveTaskRunObserver(this); }

void GcTaskBoundaryCollector::WillRunTask(const base::QueuedTask&) {}

void GcTaskBoundaryCollector::DidRunTask(const base::QueuedTask&) {
  // A nested run is inside some task, whose frames may hold engine pointers.
  if (loop_->IsNested()) return;
  CollectGarbageIfNeeded(data_);
}

}  // namespace runtime_base
