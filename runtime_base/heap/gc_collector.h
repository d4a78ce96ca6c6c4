// The collector of the engine heap: when a thread's heap is collected, and what a collection does.
//
//   runtime_base::GcThreadData* data = ...;                  // the calling thread's heap data
//   runtime_base::CollectGarbage(data);                       // explicit: no unrooted engine
//                                                             // pointer may be on the stack
//   runtime_base::GcTaskBoundaryCollector collector(&loop);   // collects between outermost tasks
//   runtime_base::GcHeapStatistics stats = runtime_base::GetGcHeapStatistics(data);
//
// Design. The collector is a non-moving, precise mark-sweep collector that runs atomically on the
// thread that owns the heap; each thread collects its own heap and nothing else.
// - Pages: every heap page is in the page map (runtime_base/heap/gc_page_map.h), which validates
//   pointers by their 128 KiB chunk; each arena keeps free lists by size, filled by the sweep with
//   coalesced free entries.
// - Marking: seal every arena's bump area (so that pages can be walked and every allocation
//   reaches the refill path, which traps while collecting); set the stack limit halfway down the
//   thread's stack, leaving the other half to spare; mark the roots: the thread's GcRootNodePool,
//   the CrossThreadRootNodePool under its lock and only for objects on this thread's pages, and
//   the root providers (through which the bindings add the natives of live wrappers); drain the
//   worklist; then iterate the registered ephemeron tables, draining after each round, until a
//   round marks nothing new. The collector runs the plain tracing mode; modes 1 and 3 are for
//   tracers made by tests and later users.
// - Weak processing, before any other code runs: the registered weak slots (weak members, weakly
//   held tables, weak root handles) in registration order; then the ephemeron tables' second
//   callbacks, which clear bit 31 of their deleted words; then the weak-processing hooks (the
//   bindings' world maps and queues).
// - Pre-finalizers: each registered one is called once per collection while every dead object is
//   still intact; it answers true when its object was dead and it ran, which removes it. Freeing
//   or shrinking backings is refused and collected allocation traps meanwhile.
// - Sweep, eager: every dead block (unmarked, not free) is finalized through its type info, then
//   zeroed into coalesced free entries; survivors' marks are cleared; pages left without
//   survivors are returned to the system. A marked header whose integrity tag is not the run's
//   is a fatal trap. Finalizers touch no other collected object, allocate nothing, free no
//   backing, and never reset a script-engine handle (the script engine has reclaimed it already:
//   a finalizer drops it). Under the address sanitizer free entries are poisoned (all but their
//   header) and unpoisoned when an arena hands them out, so touching a collected object reports.
// - When: with no conservative stack scan, a collection runs only where the native stack holds no
//   engine pointer: at the outermost task boundary of the thread's TaskLoop (a task-run observer,
//   GcTaskBoundaryCollector, while the loop is not nested) once the bytes allocated since the last
//   collection reach max(4 MiB, live bytes) or a precise collection was scheduled; or on an
//   explicit request (CollectGarbage) from code whose frames hold no unrooted engine pointer.
//   Never in a nested loop, during a collection (marking, weak processing, pre-finalizers, sweep)
//   or while the no-collection count is raised. The collection-state word takes 0 none, 1 idle,
//   3 precise scheduled, 5 running, 6 sweeping.
// - Driven by another collector: on a thread with the engine's script engine instance, the script
//   engine's full collections drive GcSteppedCollection (marking resumes as the script engine
//   finds live wrappers; weak processing, pre-finalizers and the sweep follow), and a collection
//   driver set on the heap answers CollectGarbageIfNeeded by asking the script engine for such a
//   collection (engine/bindings/core/wrapper_marking_visitor.h).
// - Threads: at a thread's exit a final collection without that thread's roots runs (every object
//   left is pre-finalized and finalized), then its pages are freed. A cross-thread root that still
//   names such an object names freed memory afterwards: holders release them before the thread
//   ends.
// - Reports: live bytes, collections and pause times (GetGcHeapStatistics), one trace event per
//   collection (category "kiln.gc"), and a memory-dump reporter (gc_heap_memory_reporter.h).
// FIXME: conservative stack scanning (PushRegistersAndScan over an object-start bitmap), and then
// collections from the allocation slow paths.
// FIXME: lazy sweeping; incremental marking.
//
// Every function here works on the calling thread's own heap data.

#ifndef RUNTIME_BASE_HEAP_GC_COLLECTOR_H_
#define RUNTIME_BASE_HEAP_GC_COLLECTOR_H_

#include <stdint.h>

#include "base/tasks/task_loop.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/gc_tracer.h"

namespace runtime_base {

class CallbackPairHashSet;

// Runs a collection now. False, doing nothing, during a collection or while the no-collection
// count is raised. The caller's frames must hold no engine pointer that is not rooted.
bool CollectGarbage(GcThreadData* data);

// Asks for a collection at the next outermost task boundary (state 3, unless collecting).
void SchedulePreciseCollection(GcThreadData* data);

// The bytes allocated since the last collection, and the amount that triggers one.
uint64_t GcAllocatedBytesSinceCollection(const GcThreadData* data);
uint64_t GcCollectionThreshold(const GcThreadData* data);

// Collects when a collection was scheduled or the allocation threshold is reached; true when it
// ran. The same caller requirement as CollectGarbage.
bool CollectGarbageIfNeeded(GcThreadData* data);

// True while a collection runs on the heap (marking, weak processing, pre-finalizers, sweep).
bool IsCollecting(const GcHeap* heap);

// A collection driven in steps by another collector (the script engine's, which marks its own
// heap in between and finds more live objects as it goes): begun, marked from the roots and from
// objects handed in, weak-processed, then finished with the pre-finalizers and the sweep. The
// arenas stay sealed from the start to the end, so nothing may allocate on the heap meanwhile (a
// fatal trap). Made on the heap's thread while no collection runs and the caller's frames hold no
// unrooted engine pointer; destroying it runs the steps it has not run.
class GcSteppedCollection {
 public:
  explicit GcSteppedCollection(GcThreadData* data);
  ~GcSteppedCollection();
  GcSteppedCollection(const GcSteppedCollection&) = delete;
  GcSteppedCollection& operator=(const GcSteppedCollection&) = delete;

  // The pass's tracer, for trace operations called by the driver.
  GcTracer* tracer() { return &tracer_; }
  // Marks the thread's roots and everything they reach.
  void MarkRoots();
  // Marks one object (deferred: MarkTransitively traces it) unless it is marked.
  void MarkObject(void* object);
  // Drains the worklist and iterates the ephemeron tables until nothing new is marked.
  void MarkTransitively();
  // Ends marking; runs the weak slots, ephemeron ends and the weak-processing hooks.
  void ProcessWeakness();
  // Runs the pre-finalizers and the sweep; the heap is idle again.
  void Finish();

  bool weak_processed() const { return stage_ != Stage::kMarking; }
  bool finished() const { return stage_ == Stage::kFinished; }

 private:
  enum class Stage { kMarking, kWeakProcessed, kFinished };

  GcThreadData* data_;
  uint64_t start_ns_;
  Stage stage_ = Stage::kMarking;
  GcMarkingHeap marking_;
  GcMarkingState state_{};
  GcTracer tracer_;
};

// A collector that drives the heap's collections itself (the script engine's, on a thread with
// an engine instance). While one is set, CollectGarbageIfNeeded asks it first; it answers true
// when the heap has been collected, and otherwise the heap is collected alone. Null removes it.
using GcCollectionDriver = bool (*)(void* context);
void SetGcCollectionDriver(GcThreadData* data, GcCollectionDriver driver, void* context);

// Notices from the script engine's collection hooks: a script-engine collection starts (counted
// in the statistics), and after one, a collection is scheduled for the next outermost task
// boundary when the bytes allocated since the last collection have reached the threshold.
void NotifyScriptEngineCollectionStarts(GcThreadData* data, bool major);
void ScheduleCollectionIfDue(GcThreadData* data, bool after_full);

// Forbids collections while it lives (the count nests).
class GcNoCollectionScope {
 public:
  explicit GcNoCollectionScope(GcThreadData* data) : heap_(data->heap) {
    ++heap_->no_collection_count;
  }
  ~GcNoCollectionScope() { --heap_->no_collection_count; }
  GcNoCollectionScope(const GcNoCollectionScope&) = delete;
  GcNoCollectionScope& operator=(const GcNoCollectionScope&) = delete;

 private:
  GcHeap* heap_;
};

// Roots that are not root handles: a provider is called during marking with the tracer.
using GcRootProvider = void (*)(GcTracer* tracer, void* context);
void AddGcRootProvider(GcThreadData* data, GcRootProvider provider, void* context);
void RemoveGcRootProvider(GcThreadData* data, GcRootProvider provider, void* context);

// Called in weak processing, after weak slots and ephemeron tables.
using GcWeakProcessingHook = void (*)(void* context);
void AddGcWeakProcessingHook(GcThreadData* data, GcWeakProcessingHook hook, void* context);
void RemoveGcWeakProcessingHook(GcThreadData* data, GcWeakProcessingHook hook, void* context);

// A pre-finalizer: called with its object in every collection until it answers true (its object
// was dead and the pre-finalizer ran). Registering the same pair again changes nothing.
using GcPreFinalizer = bool (*)(void* object);
void RegisterGcPreFinalizer(GcThreadData* data, void* object, GcPreFinalizer pre_finalizer);
uint64_t GcPreFinalizerCount(const GcThreadData* data);
// The thread's registrations, oldest first.
const CallbackPairHashSet& GcPreFinalizers(const GcThreadData* data);

struct GcHeapStatistics {
  uint64_t live_bytes;
  uint64_t allocated_bytes_since_collection;
  uint64_t collection_count;
  uint64_t last_pause_ns;
  uint64_t max_pause_ns;
  uint64_t total_pause_ns;
  uint64_t page_count;          // normal pages
  uint64_t large_object_bytes;  // on large-object pages
  uint64_t script_engine_minor_collections;
  uint64_t script_engine_major_collections;
};
GcHeapStatistics GetGcHeapStatistics(const GcThreadData* data);

// Marks a heap the way a collection does, with `tracer` (its marking state prepared by the
// caller) and the thread's roots; used by collections and by tests of the tracing modes.
void MarkGcRoots(GcThreadData* data, GcTracer* tracer);

// Clears every mark bit of the heap without sweeping (after a marking pass made by a test).
void ClearGcMarks(GcThreadData* data);

// Collects the loop thread's heap after each outermost task, when CollectGarbageIfNeeded says so.
// Made and destroyed on the loop's thread, which must have heap data; it registers itself as a
// task-run observer of the loop.
class GcTaskBoundaryCollector : public base::TaskLoop::TaskRunObserver {
 public:
  GcTaskBoundaryCollector(base::TaskLoop* loop, GcThreadData* data);
  ~GcTaskBoundaryCollector() override;
  GcTaskBoundaryCollector(const GcTaskBoundaryCollector&) = delete;
  GcTaskBoundaryCollector& operator=(const GcTaskBoundaryCollector&) = delete;

  void WillRunTask(const base::QueuedTask& task) override;
  void DidRunTask(const base::QueuedTask& task) override;

 private:
  base::TaskLoop* loop_;
  GcThreadData* data_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_GC_COLLECTOR_H_
