// WrapperMarkingVisitor: the engine instance's embedder heap tracer, through which the script
// engine's collector and the engine heap agree on which wrappers and native objects are alive.
//
//   auto visitor = std::make_unique<engine::WrapperMarkingVisitor>(isolate, data);
//   isolate->SetEmbedderHeapTracer(visitor.get());          // EngineInstanceStarter does this
//   engine::WrapperMarkingVisitor::ForCurrentThread()->WriteBarrier(handle);
//
// How the two collectors work together:
// - The script engine reclaims a traced handle that no tracer reported, without telling anyone.
//   So the rule is: a native object with a live wrapper is alive, and every live native's handles
//   (its main-world wrapper, its world-map entries, the TracedScriptHandles it holds) are reported
//   in every tracing collection of the script engine.
// - All embedder work falls in the script engine's final pause (wrapper tracing is not
//   incremental). TracePrologue finishes the clean-up of the last cycle. RegisterV8References
//   keeps a (field 0, field 1) pair only when field 0 is one of this instance's registered type
//   records and field 1 a valid object on this thread's heap (found through the page map), and
//   queues that native once (its header's wrapper-mark bit, bit 17).
// - With no engine pointers on the stack (the script engine says so, the thread's loop is not
//   nested, no collection is forbidden), EnterFinalPause starts a stepped collection
//   of the engine heap and marks from its roots, the queued natives and the objects with pending
//   activity (TrackedObjectSet); trace operations record every TracedScriptHandle they reach.
//   AdvanceTracing reports what was recorded plus the wrappers of every newly marked native in
//   every world, then marks what later registrations queued, until nothing is left: it answers
//   true when done. TraceEpilogue does weak processing only, with no script-engine call: world
//   map entries and wrapped-native records of dead natives are dropped (never reset: the script
//   engine has reclaimed their cells, the handles are simply forgotten), the wrapper counts move,
//   InvalidateDeadObjects runs. The collection epilogue hook then runs the pre-finalizers and the
//   sweep. Every full collection of the script engine is thus a full collection of the heap.
// - Otherwise (the stack may hold engine pointers: there is no conservative stack scan), the
//   final pause reports every traced handle of the instance and frees nothing; the epilogue hook
//   schedules a collection for the end of the task, where the heap asks the script engine for a
//   full collection with no engine pointers on the stack.
// - Scavenges treat every traced handle as a root, so a wrapper dies at a full collection.
// - A collection of the engine heap alone (an explicit one, or when the script engine cannot be
//   asked) roots the natives of every wrapper handle (TraceWrappedNativesForCollection).
// After tracing, the wrapper-mark bits are cleared again, in idle tasks in slices of 2500 headers
// when the thread can run idle tasks.
//
// The script engine's tracing may not begin or advance while the engine heap collects on its own
// (a fatal trap: nothing may reach the script engine's collector from a finalizer). One visitor
// per engine instance, made, used and destroyed on the instance's thread, which must have engine
// heap data; it registers itself with that heap (root provider, weak-processing hook,
// collection driver) for its life. The first-pass weak callbacks of the script engine, which run
// between the final pause and the epilogue hook, may not allocate on the engine heap.

#ifndef ENGINE_BINDINGS_CORE_WRAPPER_MARKING_VISITOR_H_
#define ENGINE_BINDINGS_CORE_WRAPPER_MARKING_VISITOR_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/heap/buffer_vector.h"
#include "runtime_base/heap/gc_collector.h"
#include "runtime_base/heap/gc_object_header.h"

namespace engine {

class EngineInstanceData;
class WrappableObject;
struct WrapperTypeRecord;

class WrapperMarkingVisitor final : public v8::EmbedderHeapTracer {
 public:
  // A marking-queue entry: a callback run with the visitor and the object; an entry whose object
  // died has its object cleared.
  using TraceCallback = void (*)(WrapperMarkingVisitor* visitor, const void* object);
  struct QueueEntry {
    TraceCallback callback;
    const void* object;
  };
  // The modes of AdvanceMarking.
  enum class CompletionMode { kForceCompletion = 0, kDeadlineInMilliseconds = 1 };
  // Headers cleared between two deadline tests of the lazy clean-up.
  static constexpr uint32_t kCleanupSlice = 2500;

  WrapperMarkingVisitor(v8::Isolate* isolate, EngineInstanceData* data);
  ~WrapperMarkingVisitor() override;
  WrapperMarkingVisitor(const WrapperMarkingVisitor&) = delete;
  WrapperMarkingVisitor& operator=(const WrapperMarkingVisitor&) = delete;

  // The visitor of the calling thread's engine instance, or null.
  static WrapperMarkingVisitor* ForCurrentThread();

  // v8::EmbedderHeapTracer (see the header comment).
  void RegisterV8References(const std::vector<std::pair<void*, void*>>& fields) override;
  void TracePrologue(TraceFlags flags) override;
  bool AdvanceTracing(double deadline_in_ms) override;
  bool IsTracingDone() override;
  void EnterFinalPause(EmbedderStackState stack_state) override;
  void TraceEpilogue(TraceSummary* summary) override;
  bool IsRootForNonTracingGC(const v8::TracedReference<v8::Value>& handle) override;

  // Ends tracing without weak processing (teardown); the script engine never calls it. Clears
  // every mark at once.
  void AbortTracing();

  // Runs marking-queue entries; in kDeadlineInMilliseconds mode it stops, answering true, once the
  // clock (in milliseconds) reaches `deadline_ms`. False when the queue is empty.
  bool AdvanceMarking(double deadline_ms, CompletionMode mode);
  // Sets the wrapper-mark bit and records the header; false, changing nothing, when it was set.
  bool MarkWrapperHeader(runtime_base::GcObjectHeader* header);
  // Queues `object` (a native on this heap) for marking unless its wrapper-mark bit is set.
  void QueueNative(const void* object);
  void Enqueue(TraceCallback callback, const void* object);
  // The callback of queued natives: marks the object on the heap while the heap is collected.
  void MarkQueuedNative(const void* object);
  // Records the handles of the object's wrappers in every world for reporting.
  void TraceWrappersOf(const WrappableObject* object);
  // Records a traced handle that a trace operation reached (reported by AdvanceTracing).
  void RecordTracedHandle(const v8::TracedReference<v8::Value>* handle);
  // While tracing, reports a set handle to the script engine as reachable.
  void WriteBarrier(const v8::TracedReference<v8::Value>& handle);
  // When the holder's header has the wrapper-mark bit and the handle is set, passes it to the
  // thread's visitor.
  static void HolderWriteBarrier(const void* holder, const v8::TracedReference<v8::Value>& handle);

  // Clears every wrapper-mark bit now (only when a clean-up is needed; a call while tracing is a
  // fatal trap).
  void PerformCleanup();
  // Posts PerformLazyCleanup as an idle task, unless the thread cannot run idle tasks or one is
  // posted already.
  void ScheduleIdleCleanup();
  // Clears marks until `deadline_seconds` (idle clock), testing it every kCleanupSlice headers;
  // when it passes, the rest stays marked and a new idle clean-up is scheduled.
  void PerformLazyCleanup(double deadline_seconds);
  // After the heap's marking: queue entries of unmarked objects lose their object, recorded
  // headers of unmarked objects become null (clean-up skips them).
  void InvalidateDeadObjects();

  // Whether the current script-engine collection collects the engine heap (a precise final pause),
  // and whether the last one did.
  bool collecting_heap() const { return collection_.has_value(); }
  bool last_pause_collected_heap() const { return last_pause_collected_heap_; }
  // Runs the pre-finalizers and the sweep of the collection begun in the final pause, once its
  // weak processing is done; nothing otherwise. Called by the collection epilogue hook.
  void FinishHeapCollection();

  bool tracing_in_progress() const { return tracing_in_progress_; }
  bool cleanup_needed() const { return cleanup_needed_; }
  bool idle_cleanup_scheduled() const { return idle_cleanup_scheduled_; }
  uint32_t marked_header_count() const { return marked_headers_.size(); }
  runtime_base::GcObjectHeader* marked_header(uint32_t i) { return marked_headers_[i]; }
  uint32_t queued_count() const;
  v8::Isolate* isolate() const { return isolate_; }

 private:
  class RingQueue {
   public:
    RingQueue() = default;
    ~RingQueue() { Free(); }
    RingQueue(const RingQueue&) = delete;
    RingQueue& operator=(const RingQueue&) = delete;
    void Push(QueueEntry entry);
    bool Pop(QueueEntry* entry);
    uint32_t size() const;
    template <typename Visit>
    void ForEach(Visit&& visit) {
      for (uint32_t i = start_; i != end_; i = (i + 1 == capacity_ ? 0 : i + 1)) visit(&buffer_[i]);
    }
    void Free();

   private:
    QueueEntry* buffer_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t start_ = 0;
    uint32_t end_ = 0;
  };

  bool StackAllowsCollection(EmbedderStackState stack_state) const;
  void ReportAllTracedHandles();
  // Reports the recorded handles and the wrappers of natives marked since the last call.
  void ReportMarkedWrappers();
  // Drops the records of dead natives (every collection of the heap, in weak processing).
  void ProcessWeakRecords();
  // Forgets every entry of the thread's world maps (the instance, and its handles, end).
  void ForgetWorldMapEntries();
  void FreeMarkingStore();
  static void WeakProcessingHook(void* visitor);
  static void RootProvider(runtime_base::GcTracer* tracer, void* visitor);
  static bool CollectionDriver(void* visitor);

  v8::Isolate* isolate_;
  EngineInstanceData* data_;
  runtime_base::GcThreadData* heap_data_;
  WrapperMarkingVisitor* previous_current_;
  bool tracing_in_progress_ = false;
  bool idle_cleanup_scheduled_ = false;
  bool cleanup_needed_ = false;
  // The final pause reports every traced handle (no collection of the heap this time).
  bool keep_all_ = false;
  bool report_pending_ = false;
  bool last_pause_collected_heap_ = false;
  RingQueue marking_queue_;
  BufferVector<runtime_base::GcObjectHeader*> marked_headers_;
  std::vector<const v8::BasicTracedReference<v8::Data>*> handles_to_report_;
  // Main-world natives not yet reported in this pause.
  std::vector<WrappableObject*> unreported_natives_;
  std::optional<runtime_base::GcSteppedCollection> collection_;
  // Cleared when the visitor goes, so that a queued idle clean-up does nothing then.
  std::shared_ptr<WrapperMarkingVisitor*> self_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_WRAPPER_MARKING_VISITOR_H_
