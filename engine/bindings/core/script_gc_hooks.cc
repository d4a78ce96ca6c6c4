/*
 * Brackets the script engine's collections with a prologue and an epilogue, and walks its traced
 * handles to find the natives behind wrappers. The prologue forbids script on the main thread,
 * notifies the engine heap and opens a trace event; the epilogue finishes the heap's collection,
 * closes the event, lifts the ban and may schedule more work. The two must stay balanced, as they
 * share the script-forbidden count. One handle walk serves both the rooting of wrapped natives and
 * the pending-activity query. A small script in a throwaway context can also start a collection.
 */
#include "engine/bindings/core/script_gc_hooks.h"

#include <string>

#include "base/metrics/histogram.h"
#include "base/time/time_values.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/internal/wrapped_native_checks.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/core/wrapper_marking_visitor.h"
#include "engine/heap/gc_trace_traits.h"
#include "runtime_base/heap/gc_collector.h"
#include "runtime_base/heap/gc_type_info.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {
namespace {

// What the hooks decide by. kMinor has its own trace event name; kFull, kIncremental and
// kWeakProcessing share the major one; kOther is not traced as a collection.
enum class CollectionKind { kMinor, kFull, kIncremental, kWeakProcessing, kOther };

CollectionKind KindOf(v8::GCType type) {
  switch (type) {
    case v8::kGCTypeScavenge:
    case v8::kGCTypeMinorMarkCompact:
      return CollectionKind::kMinor;
    case v8::kGCTypeMarkSweepCompact:
      return CollectionKind::kFull;
    case v8::kGCTypeIncrementalMarking:
      return CollectionKind::kIncremental;
    case v8::kGCTypeProcessWeakCallbacks:
      return CollectionKind::kWeakProcessing;
    case v8::kGCTypeAll:
      return CollectionKind::kOther;
  }
  // Reached for a value that matches no single enumerator, such as several type bits combined.
  return CollectionKind::kOther;
}

// The mask is 4 | 16 | 32 = 52. The epilogue tests for a nonzero overlap, so one of these bits is
// enough to count as forced.
constexpr uint32_t kForcedCollectionFlags = v8::kGCCallbackFlagForced |
                                            v8::kGCCallbackFlagCollectAllAvailableGarbage |
                                            v8::kGCCallbackFlagCollectAllExternalMemory;

const base::TraceCategory* Category(const char* name) { return base::GetCategoryEnabled(name); }

uint64_t UsedHeapSize(v8::Isolate* isolate) {
  v8::HeapStatistics statistics;
  isolate->GetHeapStatistics(&statistics);
  return statistics.used_heap_size();
}

// Opens a major event with two arguments, the used heap size and the kind of collection, which the
// one-argument EmitGcTraceEvent() cannot carry. The epilogue closes it under the same name. The
// category is tested first, so heap statistics are not gathered while tracing is off.
void EmitMajorBegin(v8::Isolate* isolate, const char* kind) {
  const base::TraceCategory* category = Category(kScriptGcTraceCategory);
  if (!category->IsEnabled()) return;
  const char* names[] = {"usedHeapSizeBefore", "type"};
  uint8_t types[] = {base::kTraceArgUint, base::kTraceArgString};
  base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(UsedHeapSize(isolate)),
                                       base::TraceArgumentValue::FromString(kind)};
  base::GetTraceRecorder()->AddTraceEventNow('B', category, kMajorGcEventName, nullptr, 0, 2, names,
                                             types, values, nullptr, 0);
}

// The stand-in for the inspection layer's counters record: the heap's and the wrappers' counts.
std::unique_ptr<base::TracedValue> MakeCountersRecord(const runtime_base::GcThreadData* data) {
  auto record = std::make_unique<base::TracedValue>();
  // Without heap data the record stays empty, and the counters event is still sent with it.
  if (data == nullptr) return record;
  runtime_base::GcHeapStatistics stats = runtime_base::GetGcHeapStatistics(data);
  record->SetDouble("heapLiveBytes", static_cast<double>(stats.live_bytes));
  record->SetDouble("heapCollections", static_cast<double>(stats.collection_count));
  // Relaxed loads suffice for reporting: each count is read on its own, and the two need not form
  // one consistent snapshot.
  record->SetDouble("liveWrappers",
                    static_cast<double>(data->heap->wrapper_count.load(std::memory_order_relaxed)));
  record->SetDouble(
      "collectedWrappers",
      static_cast<double>(data->heap->collected_wrapper_count.load(std::memory_order_relaxed)));
  return record;
}

// The state of `context`, or null when it has none.
ScriptContextState* StateOfContext(v8::Local<v8::Context> context) {
  ScriptContextState* state = ScriptContextState::FromContextIfAny(context);
  // The state must refer back to this very context. A state that reports a different one is
  // treated as no state.
  if (state == nullptr || state->GetContext() != context) return nullptr;
  return state;
}

// Calls visit(wrapper, record, native) for every wrapper handle (class ids 1 and 2) whose
// wrapper has both internal fields; opens a handle scope per handle.
template <typename Visit>
class WrapperHandleVisitor final : public v8::EmbedderHeapTracer::TracedGlobalHandleVisitor {
 public:
  WrapperHandleVisitor(v8::Isolate* isolate, Visit visit) : isolate_(isolate), visit_(visit) {}
  void VisitTracedReference(const v8::TracedReference<v8::Value>& handle) override {
    // The engine's iteration offers no way to break off, so once a visit sets `stopped` the
    // remaining handles are still delivered but return here at once.
    if (stopped) return;
    uint16_t class_id = handle.WrapperClassId();
    if (class_id != kWrapperClassIdNode && class_id != kWrapperClassIdOther) return;
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Value> value = handle.Get(isolate_);
    if (value.IsEmpty() || !value->IsObject()) return;
    v8::Local<v8::Object> wrapper = value.As<v8::Object>();
    // Reading an internal field that does not exist is an error in the engine, so the count is
    // checked before fields 0 (type record) and 1 (native object) are read.
    if (wrapper->InternalFieldCount() < 2) return;
    auto* record =
        static_cast<const WrapperTypeRecord*>(wrapper->GetAlignedPointerFromInternalField(0));
    auto* native = static_cast<WrappableObject*>(wrapper->GetAlignedPointerFromInternalField(1));
    if (record == nullptr || native == nullptr) return;
    // The visitor passes itself along so that a visit can set `stopped` when it has its answer.
    visit_(wrapper, record, native, this);
  }
  bool stopped = false;

 private:
  v8::Isolate* isolate_;
  Visit visit_;
};

// Walks the handles synchronously, so the visitor can live on the stack and `visit` may capture
// the caller's locals by reference. An isolate with no embedder tracer has nothing to walk, and
// `visit` is not called.
template <typename Visit>
void VisitWrapperHandles(v8::Isolate* isolate, Visit visit) {
  v8::EmbedderHeapTracer* tracer = isolate->GetEmbedderHeapTracer();
  if (tracer == nullptr) return;
  WrapperHandleVisitor<Visit> visitor(isolate, visit);
  tracer->IterateTracedGlobalHandles(&visitor);
}

}  // namespace

bool ExposePrivateCollector() {
  return runtime_base::ExposeEngineCollectorPrivately(kPrivateCollectorName);
}

bool HasPrivateCollectorEntryPoint() {
  const char* name = runtime_base::PrivateEngineCollectorName();
  // Compares the characters, not the pointers. A collector exposed under another name gives false,
  // because the internal script could not call it by kPrivateCollectorName.
  return name != nullptr && std::string(name) == kPrivateCollectorName;
}

void InstallScriptGcHooks(v8::Isolate* isolate, WrapperMarkingVisitor* visitor) {
  isolate->AddGCPrologueCallback(&GcPrologueHook, visitor);
  isolate->AddGCEpilogueCallback(&GcEpilogueHook, visitor);
}

// The engine matches a registration by callback and data together, so `visitor` must be the
// pointer given to InstallScriptGcHooks(); with another one the hooks would stay registered.
void RemoveScriptGcHooks(v8::Isolate* isolate, WrapperMarkingVisitor* visitor) {
  isolate->RemoveGCPrologueCallback(&GcPrologueHook, visitor);
  isolate->RemoveGCEpilogueCallback(&GcEpilogueHook, visitor);
}

void GcPrologueHook(v8::Isolate* isolate, v8::GCType type, v8::GCCallbackFlags, void*) {
  // No script runs from inside a collection.
  if (runtime_base::IsMainThread()) ++ScriptForbiddenCount();
  v8::HandleScope scope(isolate);
  runtime_base::GcThreadData* heap = CurrentGcThreadDataIfAny();
  switch (KindOf(type)) {
    case CollectionKind::kMinor:
      if (heap != nullptr) runtime_base::NotifyScriptEngineCollectionStarts(heap, false);
      // EmitGcTraceEvent() tests the category too, but its arguments are evaluated before the
      // call. Testing here avoids reading heap statistics when nobody is tracing.
      if (Category(kScriptGcTraceCategory)->IsEnabled()) {
        EmitGcTraceEvent('B', kScriptGcTraceCategory, kMinorGcEventName, "usedHeapSizeBefore",
                         UsedHeapSize(isolate));
      }
      break;
    case CollectionKind::kFull:
      if (heap != nullptr) runtime_base::NotifyScriptEngineCollectionStarts(heap, true);
      EmitMajorBegin(isolate, "full");
      break;
    case CollectionKind::kIncremental:
      // Incremental marking is announced to the heap as a major collection, like the full pause.
      // Weak processing is traced but not announced.
      if (heap != nullptr) runtime_base::NotifyScriptEngineCollectionStarts(heap, true);
      EmitMajorBegin(isolate, "incremental marking");
      break;
    case CollectionKind::kWeakProcessing:
      EmitMajorBegin(isolate, "weak processing");
      break;
    case CollectionKind::kOther:
      break;
  }
}

void GcEpilogueHook(v8::Isolate* isolate, v8::GCType type, v8::GCCallbackFlags flags, void* data) {
  auto* visitor = static_cast<WrapperMarkingVisitor*>(data);
  CollectionKind kind = KindOf(type);
  runtime_base::GcThreadData* heap = CurrentGcThreadDataIfAny();
  // The collection begun in the final pause ends here: pre-finalizers, then the sweep, while
  // scripts are still forbidden. The wrapper counts moved in its weak processing.
  bool collected_heap = false;
  if (kind == CollectionKind::kFull) {
    // Read before FinishHeapCollection() closes the collection, because the scheduling decision
    // further down depends on whether this pause collected the heap.
    collected_heap = visitor->collecting_heap();
    visitor->FinishHeapCollection();
  }

  // kOther is left out because the prologue opened no event for it; an end without a begin would
  // unbalance the trace.
  if (Category(kScriptGcTraceCategory)->IsEnabled() && kind != CollectionKind::kOther) {
    EmitGcTraceEvent('E', kScriptGcTraceCategory,
                     kind == CollectionKind::kMinor ? kMinorGcEventName : kMajorGcEventName,
                     "usedHeapSizeAfter", UsedHeapSize(isolate));
  }
  // Incremental marking and weak processing are stages rather than finished collections, so they
  // do not lead to a check for a due heap collection.
  if (heap != nullptr && (kind == CollectionKind::kMinor || kind == CollectionKind::kFull)) {
    runtime_base::ScheduleCollectionIfDue(heap, kind == CollectionKind::kFull);
  }
  // Must follow FinishHeapCollection(): finalizers run in its sweep and have to find script still
  // forbidden.
  if (runtime_base::IsMainThread()) --ScriptForbiddenCount();

  if (heap != nullptr && heap->heap->no_collection_count == 0) {
    // A full collection that could not collect the heap (its stack may have held engine
    // pointers), and a forced one, get a collection of the heap at the end of the task, where
    // the heap asks the script engine for a full collection with a clean stack.
    bool full_without_heap = kind == CollectionKind::kFull && !collected_heap;
    // A minor collection with flag 4 is forced and did not collect the heap, so it schedules one.
    // A full collection that did collect the heap schedules nothing, even with flag 4. An unforced
    // full collection that did not is caught by full_without_heap.
    bool forced = (flags & kForcedCollectionFlags) != 0 && !collected_heap;
    if (full_without_heap || forced) runtime_base::SchedulePreciseCollection(heap);
  }

  // Sent for every kind, kOther included, and after the sweep, so the counts include what this
  // collection freed.
  if (Category(kScriptGcCountersTraceCategory)->IsEnabled()) {
    EmitGcCountersTraceEvent('I', kScriptGcCountersTraceCategory, kGcCountersEventName,
                             MakeCountersRecord(heap));
  }
}

void TraceWrappedNativesForCollection(v8::Isolate* isolate, runtime_base::GcTracer* tracer) {
  if (tracer == nullptr) return;
  runtime_base::GcThreadData* heap = CurrentGcThreadDataIfAny();
  VisitWrapperHandles(isolate, [&](v8::Local<v8::Object>, const WrapperTypeRecord* record,
                                   WrappableObject* native, auto*) {
    // A native outside this thread's heap must not reach the tracer, which would treat the memory
    // before it as one of its own object headers.
    if (!internal::IsHeapObjectOf(native, heap)) return;
    // The record's own trace function takes precedence; otherwise the object's header leads to the
    // trace callback of its type.
    if (record->trace != nullptr) {
      record->trace(tracer, native);
      return;
    }
    const runtime_base::GcTypeInfo* info =
        runtime_base::GcTypeInfoAt(GcObjectHeader::FromPayload(native)->TypeIndex());
    // An object whose type has no trace callback is still marked, with a callback that follows
    // nothing. Skipping it would let the sweep free a native that its wrapper still points to.
    tracer->MarkAndPush(native, info != nullptr && info->trace != nullptr
                                    ? info->trace
                                    : &runtime_base::GcEmptyTraceCallback);
  });
}

void TraceTrackedObjectWrappers(EngineInstanceData* data, WrapperMarkingVisitor* visitor) {
  data->tracked_objects()->ForEach([&](TrackedObjectMixin* object) {
    if (KeepsWrapperAlive(object)) visitor->QueueNative(object->TrackedWrappable());
  });
}

// All three conditions must hold: an object with pending activity that is also finished gives
// false, and so does an active one whose record lacks the flag.
bool KeepsWrapperAlive(TrackedObjectMixin* object) {
  if (!object->HasPendingActivity() || object->IsTrackedObjectFinished()) return false;
  const WrappableObject* wrappable = object->TrackedWrappable();
  return (wrappable->GetWrapperTypeRecord()->flags & kWrapperMayHavePendingActivity) != 0;
}

bool HasPendingActivityInContext(v8::Isolate* isolate, const void* context_owner) {
  static base::Histogram* histogram = base::Histogram::GetOrCreate(
      "Kiln.Bindings.PendingActivityScanMicroseconds", 1, 1000, 50, base::kReportingFlag);
  base::MonotonicTime start = base::MonotonicTime::Now();
  bool found = false;
  // A null owner skips the walk, but the elapsed time is recorded all the same.
  if (context_owner != nullptr) {
    VisitWrapperHandles(isolate, [&](v8::Local<v8::Object> wrapper, const WrapperTypeRecord* record,
                                     WrappableObject* native, auto* walk) {
      // The cheapest test comes first: a flag in the record, then the native's own answer, and
      // only then the lookup of context and state.
      if ((record->flags & kWrapperMayHavePendingActivity) == 0) return;
      if (!native->HasPendingActivity()) return;
      v8::Local<v8::Context> creation;
      if (!wrapper->GetCreationContext().ToLocal(&creation)) return;
      ScriptContextState* state = StateOfContext(creation);
      // The owner serves purely as an identity: its address is compared and it is not
      // dereferenced.
      if (state == nullptr || state->owner() != context_owner) return;
      // A destroyed context (its per-context data gone) has no pending activity that counts.
      if (state->per_context_data() == nullptr || !state->IsUsable()) return;
      found = true;
      // One match settles the answer, so the rest of the walk is cut short.
      walk->stopped = true;
    });
  }
  histogram->Add(static_cast<int32_t>((base::MonotonicTime::Now() - start).ToMicroseconds()));
  return found;
}

// Builds a world, a context and its state, runs the call, then takes the state apart. A failure to
// create or compile the source skips the run but not the clean-up.
void CollectGarbageThroughScript(v8::Isolate* isolate, bool minor_only) {
  if (!HasPrivateCollectorEntryPoint()) return;
  v8::HandleScope scope(isolate);
  PlainRefPointer<ScriptWorld> world = ScriptWorld::Create(isolate, kScriptWorldKindFurther);
  v8::Local<v8::Context> context = v8::Context::New(isolate);
  PlainRefPointer<ScriptContextState> state = ScriptContextState::Create(context, world.get());
  {
    v8::Context::Scope in_context(context);
    std::string text =
        std::string(kPrivateCollectorName) + "(" + (minor_only ? "true" : "false") + ")";
    // Catches exceptions from compiling as well as running, so none of them reaches the caller.
    v8::TryCatch ignored(isolate);
    v8::Local<v8::String> source;
    v8::Local<v8::Script> script;
    if (v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                static_cast<int>(text.size()))
            .ToLocal(&source) &&
        v8::Script::Compile(context, source).ToLocal(&script)) {
      // Errors are ignored: the result tells nothing the caller uses.
      v8::Local<v8::Value> result;
      if (!script->Run(context).ToLocal(&result)) ignored.Reset();
    }
    // Done while the context is still entered; the reference to the context is released after the
    // scope has left it.
    state->DisposePerContextData();
  }
  // The context runs nothing more: its state and world go now, not when it is collected.
  state->ReleaseContextReference();
}

void EmitGcTraceEvent(char phase, const char* category, const char* name, const char* argument_name,
                      uint64_t value) {
  const base::TraceCategory* entry = Category(category);
  if (!entry->IsEnabled()) return;
  // Names, types and values are parallel arrays whose length must match the argument count of 1
  // passed below.
  const char* names[] = {argument_name};
  uint8_t types[] = {base::kTraceArgUint};
  base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(value)};
  base::GetTraceRecorder()->AddTraceEventNow(phase, entry, name, nullptr, 0, 1, names, types,
                                             values, nullptr, 0);
}

void EmitGcCountersTraceEvent(char phase, const char* category, const char* name,
                              std::unique_ptr<base::TracedValue> argument) {
  const base::TraceCategory* entry = Category(category);
  // When the category is off, `argument` is destroyed on return, as the function owns it either
  // way.
  if (!entry->IsEnabled()) return;
  const char* names[] = {"counters"};
  uint8_t types[] = {base::kTraceArgObject};
  // The value slot is only a filler for an object argument; the record itself travels in `objects`
  // at the same index.
  base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
  std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(argument)};
  base::GetTraceRecorder()->AddTraceEventNow(phase, entry, name, nullptr, 0, 1, names, types,
                                             values, objects, base::kTraceFlagScopeThread);
}

}  // namespace engine
