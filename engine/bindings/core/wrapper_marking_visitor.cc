/*
 * Joins the script engine's full collection with that of the engine heap, so that wrappers and
 * natives keep each other alive. After TracePrologue, natives found in wrappers or stored into
 * marked holders are only flagged and queued. EnterFinalPause starts the heap collection and
 * drains the queue, AdvanceTracing reports the handles of marked natives back, and TraceEpilogue
 * runs weak processing. If the stack rules a heap collection out, all traced handles are reported
 * instead and the heap frees nothing. The header flags are cleared afterwards in idle slices, or
 * by the next prologue or the destructor.
 */
#include "engine/bindings/core/wrapper_marking_visitor.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/tasks/task_loop.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/trace_scope.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/internal/wrapped_native_checks.h"
#include "engine/bindings/core/script_gc_hooks.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/heap_write_barrier.h"
#include "runtime_base/heap/partitioned_allocator.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {
namespace {

using runtime_base::GcObjectHeader;

// The visitor made last on this thread. The constructor saves the previous value and the
// destructor puts it back, so visitors of one thread must be destroyed in the reverse order of
// their making.
thread_local WrapperMarkingVisitor* g_current_visitor = nullptr;

double NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

using internal::IsAliveNative;
using internal::IsHeapObjectOf;

void MarkNativeInHeap(WrapperMarkingVisitor* visitor, const void* object);

// The result points at the handle itself and not at a copy, so the handle must stay where it is
// until ReportMarkedWrappers has gone through the list.
const v8::BasicTracedReference<v8::Data>* AsData(const v8::TracedReference<v8::Object>& handle) {
  return &handle.As<v8::Data>();
}

class ReportEveryHandle final : public v8::EmbedderHeapTracer::TracedGlobalHandleVisitor {
 public:
  explicit ReportEveryHandle(v8::EmbedderHeapTracer* tracer) : tracer_(tracer) {}
  void VisitTracedReference(const v8::TracedReference<v8::Value>& handle) override {
    tracer_->RegisterEmbedderReference(handle.As<v8::Data>());
  }

 private:
  v8::EmbedderHeapTracer* tracer_;
};

// A complete event around one slice of lazy clean-up, with the idle time left as its argument.
class LazyCleanupTraceScope {
 public:
  explicit LazyCleanupTraceScope(double deadline_seconds) {
    static std::atomic<const base::TraceCategory*> cache{nullptr};
    category_ = base::SiteCategory(&cache, "kiln.gc");
    // With the category off, active_ stays false, and the destructor then sets no duration even if
    // tracing is switched on during the slice: there is no event that handle_ could name.
    if (!category_->IsEnabled()) return;
    const char* names[] = {"idleSecondsLeft"};
    uint8_t types[] = {base::kTraceArgDouble};
    base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromDouble(
        deadline_seconds - runtime_base::IdleClockNowSeconds())};
    handle_ = base::GetTraceRecorder()->AddTraceEventNow('X', category_, kEventName, nullptr, 0, 1,
                                                         names, types, values, nullptr, 0);
    active_ = true;
  }
  ~LazyCleanupTraceScope() {
    if (active_) base::GetTraceRecorder()->SetTraceEventDuration(category_, kEventName, handle_);
  }
  LazyCleanupTraceScope(const LazyCleanupTraceScope&) = delete;
  LazyCleanupTraceScope& operator=(const LazyCleanupTraceScope&) = delete;

 private:
  static constexpr char kEventName[] = "WrapperMarkingVisitor::PerformLazyCleanup";
  const base::TraceCategory* category_ = nullptr;
  base::RecordedEventHandle handle_;
  bool active_ = false;
};

// The idle task may run after the visitor is gone. It therefore shares a cell holding the
// visitor's address, which the destructor sets to null.
void RunLazyCleanup(std::shared_ptr<WrapperMarkingVisitor*> self, double deadline_seconds) {
  if (*self != nullptr) (*self)->PerformLazyCleanup(deadline_seconds);
}

}  // namespace

// The marking queue.
// -------------------------------------------------------------------------------

void WrapperMarkingVisitor::RingQueue::Push(QueueEntry entry) {
  // The slot at end_ is free on entry, and the ring counts as full when the slot after it is
  // start_: 16 slots hold 15 entries. The 16th push grows the ring to 32 slots with start_ 0 and
  // end_ 15, writes slot 15 and moves end_ to 16. The very first push finds capacity 0 and
  // allocates 16 slots.
  uint32_t next = capacity_ == 0 ? 0 : (end_ + 1 == capacity_ ? 0 : end_ + 1);
  if (capacity_ == 0 || next == start_) {
    // Full (one slot stays free): grow to twice the room, keeping the order.
    uint32_t old_size = size();
    uint32_t new_capacity = std::max<uint32_t>(16, capacity_ * 2);
    // At a capacity of 2^31 the doubling wraps to 0 and max makes it 16. The check stops there,
    // before the entries are copied into a smaller buffer.
    KILN_CHECK(new_capacity > capacity_, "the wrapper marking queue overflows");
    auto* grown = static_cast<QueueEntry*>(runtime_base::PartitionedAllocator::AllocateBuffer(
        uint64_t{new_capacity} * sizeof(QueueEntry)));
    uint32_t i = 0;
    // The copy goes through the old buffer and positions, so it comes before the buffer is freed
    // and the members change.
    ForEach([&](QueueEntry* e) { grown[i++] = *e; });
    if (buffer_ != nullptr) runtime_base::PartitionedAllocator::FreeBuffer(buffer_);
    buffer_ = grown;
    capacity_ = new_capacity;
    start_ = 0;
    end_ = old_size;
    next = end_ + 1;
  }
  buffer_[end_] = entry;
  end_ = next;
}

bool WrapperMarkingVisitor::RingQueue::Pop(QueueEntry* entry) {
  if (start_ == end_) return false;
  *entry = buffer_[start_];
  start_ = start_ + 1 == capacity_ ? 0 : start_ + 1;
  return true;
}

// When the ring has wrapped, end_ lies before start_: capacity 16, start_ 14 and end_ 3 give 16 -
// 14 + 3 = 5 entries, in slots 14, 15, 0, 1 and 2. Equal positions mean empty, which is why Push
// always keeps a slot free.
uint32_t WrapperMarkingVisitor::RingQueue::size() const {
  return end_ >= start_ ? end_ - start_ : capacity_ - start_ + end_;
}

void WrapperMarkingVisitor::RingQueue::Free() {
  if (buffer_ != nullptr) runtime_base::PartitionedAllocator::FreeBuffer(buffer_);
  buffer_ = nullptr;
  capacity_ = start_ = end_ = 0;
}

// Set-up. --------------------------------------------------------------------------------------

namespace {

// The write barrier's sink: while the thread's visitor traces, an object stored into a
// wrapper-marked holder is queued like a native reached from a wrapper.
void QueueStoredObject(const void* stored) {
  // The sink gets no context argument, so it looks the visitor up by thread. There may be none,
  // because the destructor leaves the sink installed.
  WrapperMarkingVisitor* visitor = WrapperMarkingVisitor::ForCurrentThread();
  if (visitor != nullptr && visitor->tracing_in_progress()) visitor->QueueNative(stored);
}

}  // namespace

WrapperMarkingVisitor::WrapperMarkingVisitor(v8::Isolate* isolate, EngineInstanceData* data)
    : isolate_(isolate),
      data_(data),
      heap_data_(CurrentGcThreadData()),
      previous_current_(g_current_visitor),
      self_(std::make_shared<WrapperMarkingVisitor*>(this)) {
  g_current_visitor = this;
  SetHeapWriteBarrierSink(&QueueStoredObject);
  // All three registrations hand out `this` as a raw pointer, so the destructor has to undo them
  // before the visitor goes.
  runtime_base::AddGcRootProvider(heap_data_, &RootProvider, this);
  runtime_base::AddGcWeakProcessingHook(heap_data_, &WeakProcessingHook, this);
  runtime_base::SetGcCollectionDriver(heap_data_, &CollectionDriver, this);
}

WrapperMarkingVisitor::~WrapperMarkingVisitor() {
  collection_.reset();
  // An unfinished trace needs AbortTracing, since PerformCleanup alone does nothing until
  // cleanup_needed_ is set, and the flags would stay in the headers.
  if (tracing_in_progress_) {
    AbortTracing();
  } else {
    PerformCleanup();
  }
  runtime_base::SetGcCollectionDriver(heap_data_, nullptr, nullptr);
  runtime_base::RemoveGcWeakProcessingHook(heap_data_, &WeakProcessingHook, this);
  runtime_base::RemoveGcRootProvider(heap_data_, &RootProvider, this);
  ForgetWorldMapEntries();
  *self_ = nullptr;
  g_current_visitor = previous_current_;
}

WrapperMarkingVisitor* WrapperMarkingVisitor::ForCurrentThread() { return g_current_visitor; }

uint32_t WrapperMarkingVisitor::queued_count() const { return marking_queue_.size(); }

// The tracing protocol.
// ----------------------------------------------------------------------------

void WrapperMarkingVisitor::TracePrologue(TraceFlags) {
  // A collection whose epilogue hook never came is finished first.
  collection_.reset();
  KILN_CHECK(!runtime_base::IsCollecting(heap_data_->heap),
             "the script engine traces wrappers while the engine heap collects");
  // An idle slice may have stopped halfway or never run. A flag left over from the last cycle
  // would make MarkWrapperHeader answer false, and that native would never be queued in this one.
  PerformCleanup();
  KILN_CHECK(!tracing_in_progress_ && !cleanup_needed_ && marked_headers_.empty() &&
                 marking_queue_.size() == 0,
             "wrapper tracing starts with a clean visitor");
  tracing_in_progress_ = true;
  keep_all_ = false;
  report_pending_ = false;
  last_pause_collected_heap_ = false;
}

// One failing condition is enough to refuse: the script engine does not vouch for the stack,
// collections are blocked on the heap, the caller is on another thread, or the task loop is
// nested. A refusal only keeps garbage for another cycle, while a wrong consent could free natives
// that a frame still uses.
bool WrapperMarkingVisitor::StackAllowsCollection(EmbedderStackState stack_state) const {
  if (stack_state != EmbedderStackState::kNoHeapPointers) return false;
  if (heap_data_->heap->no_collection_count != 0) return false;
  if (CurrentGcThreadDataIfAny() != heap_data_) return false;
  // A nested run is inside some task whose frames may hold engine pointers.
  base::TaskLoop* loop = base::GetCurrentTaskLoop();
  return loop == nullptr || !loop->IsNested();
}

void WrapperMarkingVisitor::EnterFinalPause(EmbedderStackState stack_state) {
  KILN_CHECK(tracing_in_progress_, "the final pause comes after the prologue");
  KILN_CHECK(!runtime_base::IsCollecting(heap_data_->heap),
             "the script engine's final pause comes while the engine heap collects");
  report_pending_ = true;
  if (!StackAllowsCollection(stack_state)) {
    // Nothing of the heap is freed: every traced handle is reported (in AdvanceTracing, when the
    // script engine is ready to mark what it is given).
    keep_all_ = true;
    return;
  }
  // The collection must exist before the queue is drained: without one, MarkQueuedNative does
  // nothing and the popped natives would be lost. RootProvider also has to find it under way when
  // MarkRoots runs.
  collection_.emplace(heap_data_);
  // A copy, because ReportMarkedWrappers takes out each native it has dealt with, while the
  // instance's own list must stay whole for ProcessWeakRecords.
  unreported_natives_ = *data_->wrapped_natives();
  // The root providers see the collection and leave the wrapped natives to the script engine.
  collection_->MarkRoots();
  TraceTrackedObjectWrappers(data_, this);
  // Forced completion never looks at the clock, so the 0 has no effect.
  AdvanceMarking(0, CompletionMode::kForceCompletion);
  collection_->MarkTransitively();
}

bool WrapperMarkingVisitor::AdvanceTracing(double deadline_in_ms) {
  KILN_CHECK(collection_ || !runtime_base::IsCollecting(heap_data_->heap),
             "the script engine traces wrappers while the engine heap collects");
  // Once all handles are to be reported, the queue no longer matters, and entries still in it do
  // not hold up the answer. Clearing report_pending_ keeps later calls from walking all the
  // handles again.
  if (keep_all_) {
    if (report_pending_) ReportAllTracedHandles();
    report_pending_ = false;
    return true;
  }
  // Before the final pause there is no collection to mark into, so the natives stay queued and the
  // answer only says whether any are waiting.
  if (!collection_) return marking_queue_.size() == 0;
  CompletionMode mode = std::isinf(deadline_in_ms) ? CompletionMode::kForceCompletion
                                                   : CompletionMode::kDeadlineInMilliseconds;
  // Marking goes back and forth between the two heaps: the script engine marks the wrappers
  // reported here, passes the fields of wrappers it reaches to RegisterV8References, and the
  // natives queued there are marked in the next call. An infinite deadline drains the queue
  // whatever the time.
  AdvanceMarking(deadline_in_ms, mode);
  collection_->MarkTransitively();
  ReportMarkedWrappers();
  report_pending_ = false;
  return marking_queue_.size() == 0;
}

bool WrapperMarkingVisitor::IsTracingDone() {
  if (keep_all_) return !report_pending_;
  return !report_pending_ && marking_queue_.size() == 0;
}

// Each pair holds a wrapper's internal fields 0 and 1. Other script objects can have internal
// fields too, so `type` must be a record the instance knows before `instance` is taken for a
// native, and the native must lie in this thread's heap.
void WrapperMarkingVisitor::RegisterV8References(
    const std::vector<std::pair<void*, void*>>& fields) {
  if (!tracing_in_progress_ || keep_all_) return;
  for (const auto& [type, instance] : fields) {
    auto* record = static_cast<const WrapperTypeRecord*>(type);
    if (record == nullptr || !data_->IsRegisteredRecord(record)) continue;
    if (!IsHeapObjectOf(instance, heap_data_)) continue;
    QueueNative(instance);
  }
}

void WrapperMarkingVisitor::TraceEpilogue(TraceSummary* summary) {
  // No collection exists when all handles were kept, so last_pause_collected_heap_ then stays
  // false, as the prologue set it. The weak_processed() test keeps weak processing from running
  // twice on one collection.
  if (collection_ && !collection_->weak_processed()) {
    // Weak processing only: the pre-finalizers and the sweep come with the epilogue hook.
    collection_->ProcessWeakness();
    last_pause_collected_heap_ = true;
  }
  unreported_natives_.clear();
  handles_to_report_.clear();
  keep_all_ = false;
  report_pending_ = false;
  // The trace flags are still in the headers. Setting this lets a later clean-up find them, and
  // clearing tracing_in_progress_ satisfies the check in PerformCleanup.
  cleanup_needed_ = true;
  tracing_in_progress_ = false;
  ScheduleIdleCleanup();
  if (summary != nullptr) summary->allocated_size = heap_data_->heap->live_bytes;
}

bool WrapperMarkingVisitor::IsRootForNonTracingGC(const v8::TracedReference<v8::Value>&) {
  // Scavenges keep every traced handle: a wrapper dies at the next full collection instead.
  return true;
}

void WrapperMarkingVisitor::AbortTracing() {
  collection_.reset();
  unreported_natives_.clear();
  handles_to_report_.clear();
  keep_all_ = false;
  report_pending_ = false;
  // PerformCleanup returns at once unless cleanup_needed_ is set, and its check fails while
  // tracing_in_progress_ is, so both change before the call.
  cleanup_needed_ = true;
  tracing_in_progress_ = false;
  PerformCleanup();
}

// Lets go only of a collection that is past weak processing. One that is still marking belongs to
// a pause that has not reached TraceEpilogue and must stay.
void WrapperMarkingVisitor::FinishHeapCollection() {
  if (collection_ && collection_->weak_processed()) collection_.reset();
}

// Marking. -------------------------------------------------------------------------------------

bool WrapperMarkingVisitor::AdvanceMarking(double deadline_ms, CompletionMode mode) {
  // The result is true when the deadline stopped the run and false when the queue ran empty. An
  // entry whose object InvalidateDeadObjects has set to null is popped without a callback.
  for (;;) {
    if (mode != CompletionMode::kForceCompletion && NowMilliseconds() >= deadline_ms) return true;
    QueueEntry entry;
    if (!marking_queue_.Pop(&entry)) return false;
    if (entry.object != nullptr) entry.callback(this, entry.object);
  }
}

// This flag is separate from the heap's own mark, which IsMarked reads. The first call for a
// header sets it, lists the header for clean-up and answers true; later calls answer false. A
// native is thus queued once per cycle, even when wrappers and natives refer to each other in a
// ring.
bool WrapperMarkingVisitor::MarkWrapperHeader(GcObjectHeader* header) {
  if ((header->word & runtime_base::kGcTraceFlagBit) != 0) return false;
  header->word |= runtime_base::kGcTraceFlagBit;
  marked_headers_.Append(header);
  return true;
}

void WrapperMarkingVisitor::Enqueue(TraceCallback callback, const void* object) {
  marking_queue_.Push(QueueEntry{callback, object});
}

void WrapperMarkingVisitor::QueueNative(const void* object) {
  if (!IsHeapObjectOf(object, heap_data_)) return;
  if (MarkWrapperHeader(GcObjectHeader::FromPayload(object))) Enqueue(&MarkNativeInHeap, object);
}

namespace {
void MarkNativeInHeap(WrapperMarkingVisitor* visitor, const void* object) {
  visitor->MarkQueuedNative(object);
}
}  // namespace

void WrapperMarkingVisitor::MarkQueuedNative(const void* object) {
  if (collection_ && !collection_->weak_processed()) {
    collection_->MarkObject(const_cast<void*>(object));
  }
}

// Collects the object's handles from its own field and from the map of each world on this thread.
// They only go on the list here; ReportMarkedWrappers passes them to the script engine and empties
// it.
void WrapperMarkingVisitor::TraceWrappersOf(const WrappableObject* object) {
  if (!object->main_world_wrapper().IsEmpty()) {
    handles_to_report_.push_back(AsData(object->main_world_wrapper()));
  }
  std::vector<PlainRefPointer<ScriptWorld>> worlds;
  AllWorldsInCurrentThread(&worlds);
  for (const PlainRefPointer<ScriptWorld>& world : worlds) {
    WorldWrapperMap* map = world->wrapper_store()->map();
    if (map == nullptr) continue;
    if (const v8::TracedReference<v8::Object>* handle = map->Find(object)) {
      handles_to_report_.push_back(AsData(*handle));
    }
  }
}

void WrapperMarkingVisitor::RecordTracedHandle(const v8::TracedReference<v8::Value>* handle) {
  if (!collecting_heap() || handle->IsEmpty()) return;
  handles_to_report_.push_back(&handle->As<v8::Data>());
}

void WrapperMarkingVisitor::ReportMarkedWrappers() {
  // Main-world wrappers of the natives marked since the last round.
  size_t kept = 0;
  // Marked natives leave the list, so a later round does not report their main-world handles
  // again. Unmarked ones move to the front: with A, B and C, of which only B is marked, A goes to
  // slot 0 and C to slot 1, and the resize leaves two. `kept` never passes the element being read,
  // so nothing unread is overwritten.
  for (WrappableObject* native : unreported_natives_) {
    if (IsAliveNative(native, heap_data_)) {
      if (!native->main_world_wrapper().IsEmpty()) {
        handles_to_report_.push_back(AsData(native->main_world_wrapper()));
      }
    } else {
      unreported_natives_[kept++] = native;
    }
  }
  unreported_natives_.resize(kept);
  // Other worlds' entries of marked natives; an entry reported twice costs one mark test.
  std::vector<PlainRefPointer<ScriptWorld>> worlds;
  AllWorldsInCurrentThread(&worlds);
  for (const PlainRefPointer<ScriptWorld>& world : worlds) {
    WorldWrapperMap* map = world->wrapper_store()->map();
    if (map == nullptr) continue;
    map->ForEachEntry(
        [&](const WrappableObject* native, const v8::TracedReference<v8::Object>& handle) {
          if (!handle.IsEmpty() && IsAliveNative(native, heap_data_)) {
            handles_to_report_.push_back(AsData(handle));
          }
        });
  }
  for (const v8::BasicTracedReference<v8::Data>* handle : handles_to_report_) {
    RegisterEmbedderReference(*handle);
  }
  handles_to_report_.clear();
}

void WrapperMarkingVisitor::ReportAllTracedHandles() {
  ReportEveryHandle reporter(this);
  IterateTracedGlobalHandles(&reporter);
}

// A handle stored during a trace may sit in an object whose handles were already reported, so it
// is reported at once. Outside a trace nothing is needed.
void WrapperMarkingVisitor::WriteBarrier(const v8::TracedReference<v8::Value>& handle) {
  if (!tracing_in_progress_ || handle.IsEmpty()) return;
  RegisterEmbedderReference(handle.As<v8::Data>());
}

// A holder without the trace flag has not been reached through a wrapper in this cycle, so its
// handle needs no report now. The header is read with no test of where `holder` lies, so it must
// be null or the start of an object on the engine heap.
void WrapperMarkingVisitor::HolderWriteBarrier(const void* holder,
                                               const v8::TracedReference<v8::Value>& handle) {
  if (holder == nullptr || handle.IsEmpty()) return;
  if ((GcObjectHeader::FromPayload(holder)->word & runtime_base::kGcTraceFlagBit) == 0) return;
  if (WrapperMarkingVisitor* visitor = ForCurrentThread()) visitor->WriteBarrier(handle);
}

// Weak processing and clean-up. -------------------------------------------------------------------

void WrapperMarkingVisitor::InvalidateDeadObjects() {
  // This has to happen before the sweep, after which a dead native's header must not be touched.
  // Entries are set to null in place, so the queue and the list keep their shape; AdvanceMarking
  // and both clean-ups skip the nulls.
  marking_queue_.ForEach([&](QueueEntry* entry) {
    if (entry->object != nullptr && !IsAliveNative(entry->object, heap_data_)) {
      entry->object = nullptr;
    }
  });
  for (GcObjectHeader*& header : marked_headers_) {
    if (header != nullptr && !header->IsMarked()) header = nullptr;
  }
}

// Drops the records of dead natives and moves their wrappers from the live count to the collected
// one. A dead native with a main-world wrapper and an entry in two other worlds gives 1 + 2 = 3,
// taken from wrapper_count and added to collected_wrapper_count.
void WrapperMarkingVisitor::ProcessWeakRecords() {
  int64_t dropped = 0;
  std::vector<WrappableObject*>* natives = data_->wrapped_natives();
  natives->erase(std::remove_if(natives->begin(), natives->end(),
                                [&](WrappableObject* native) {
                                  if (IsAliveNative(native, heap_data_)) return false;
                                  // The dead native can still be read, since the sweep comes after
                                  // weak processing.
                                  if (!native->main_world_wrapper().IsEmpty()) ++dropped;
                                  return true;
                                }),
                 natives->end());
  std::vector<PlainRefPointer<ScriptWorld>> worlds;
  AllWorldsInCurrentThread(&worlds);
  for (const PlainRefPointer<ScriptWorld>& world : worlds) {
    if (WorldWrapperMap* map = world->wrapper_store()->map()) {
      dropped += static_cast<int64_t>(map->DropEntriesOf(
          [&](const WrappableObject* native) { return !IsAliveNative(native, heap_data_); }));
    }
  }
  data_->tracked_objects()->DropDeadEntries();
  if (dropped == 0) return;
  runtime_base::GcHeap* heap = heap_data_->heap;
  heap->wrapper_count.fetch_sub(dropped, std::memory_order_relaxed);
  heap->collected_wrapper_count.fetch_add(dropped, std::memory_order_relaxed);
}

void WrapperMarkingVisitor::ForgetWorldMapEntries() {
  // The wrapper handles go with the instance, but a world of the thread may outlive it, and with
  // no weak processing left its map would keep the addresses of natives collected later: another
  // object made at one of them would be handed the old entry.
  int64_t dropped = 0;
  std::vector<PlainRefPointer<ScriptWorld>> worlds;
  AllWorldsInCurrentThread(&worlds);
  for (const PlainRefPointer<ScriptWorld>& world : worlds) {
    if (WorldWrapperMap* map = world->wrapper_store()->map()) {
      dropped +=
          static_cast<int64_t>(map->DropEntriesOf([](const WrappableObject*) { return true; }));
    }
  }
  if (dropped == 0) return;
  runtime_base::GcHeap* heap = heap_data_->heap;
  heap->wrapper_count.fetch_sub(dropped, std::memory_order_relaxed);
  heap->collected_wrapper_count.fetch_add(dropped, std::memory_order_relaxed);
}

void WrapperMarkingVisitor::FreeMarkingStore() {
  marked_headers_.ClearAndFree();
  marking_queue_.Free();
}

// Clears what is left in one go, where PerformLazyCleanup works in slices. Whichever finishes
// first resets cleanup_needed_, and the other then returns at once.
void WrapperMarkingVisitor::PerformCleanup() {
  if (!cleanup_needed_) return;
  KILN_CHECK(!tracing_in_progress_, "wrapper marks are cleared while tracing");
  for (GcObjectHeader* header : marked_headers_) {
    if (header != nullptr) header->word &= ~runtime_base::kGcTraceFlagBit;
  }
  FreeMarkingStore();
  cleanup_needed_ = false;
}

void WrapperMarkingVisitor::ScheduleIdleCleanup() {
  // One task is pending at a time. PerformLazyCleanup resets idle_cleanup_scheduled_ as it starts,
  // so it can post its own successor. Where idle tasks cannot run, the flags wait for
  // PerformCleanup.
  if (!runtime_base::CanRunIdleTasks() || idle_cleanup_scheduled_) return;
  runtime_base::PostIdleTask(KILN_FROM_HERE, base::BindOnce(&RunLazyCleanup, self_));
  idle_cleanup_scheduled_ = true;
}

void WrapperMarkingVisitor::PerformLazyCleanup(double deadline_seconds) {
  idle_cleanup_scheduled_ = false;
  if (!cleanup_needed_) return;
  LazyCleanupTraceScope trace(deadline_seconds);
  uint32_t in_slice = 0;
  // Headers are taken from the back, so a slice that stops early leaves a shorter list with
  // cleanup_needed_ still set, and either clean-up can go on from there. The clock is read once
  // per kCleanupSlice headers, so a slice may run past its deadline by the time one such batch
  // takes.
  while (!marked_headers_.empty()) {
    GcObjectHeader* header = marked_headers_[marked_headers_.size() - 1];
    if (header != nullptr) header->word &= ~runtime_base::kGcTraceFlagBit;
    marked_headers_.RemoveLast();
    if (++in_slice == kCleanupSlice) {
      in_slice = 0;
      if (deadline_seconds <= runtime_base::IdleClockNowSeconds()) {
        ScheduleIdleCleanup();
        return;
      }
    }
  }
  FreeMarkingStore();
  cleanup_needed_ = false;
}

// Hooks into the engine heap.
// -----------------------------------------------------------------------

void WrapperMarkingVisitor::WeakProcessingHook(void* visitor) {
  // The hook is registered with the heap and not called from TraceEpilogue directly, so it does
  // not depend on who started the collection.
  auto* self = static_cast<WrapperMarkingVisitor*>(visitor);
  self->InvalidateDeadObjects();
  self->ProcessWeakRecords();
}

void WrapperMarkingVisitor::RootProvider(runtime_base::GcTracer* tracer, void* visitor) {
  auto* self = static_cast<WrapperMarkingVisitor*>(visitor);
  // In a collection driven by the script engine, wrappers keep their natives through tracing.
  if (self->collecting_heap()) return;
  TraceWrappedNativesForCollection(self->isolate_, tracer);
}

// Lets the script engine run the collection, so that rings through wrappers and natives can be
// freed too. The request comes back to this visitor as prologue, final pause and epilogue, and the
// result tells whether that pause collected the heap or had to keep everything. While such a
// collection is already under way the answer is false, so requests do not nest.
bool WrapperMarkingVisitor::CollectionDriver(void* visitor) {
  auto* self = static_cast<WrapperMarkingVisitor*>(visitor);
  if (!HasPrivateCollectorEntryPoint() || self->collecting_heap()) return false;
  v8::Isolate::Scope scope(self->isolate_);
  self->isolate_->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  return self->last_pause_collected_heap_;
}

}  // namespace engine
