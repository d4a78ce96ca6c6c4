// The binding runtime's hooks into the script engine's collections: the prologue and epilogue
// that bracket every collection of the engine instance, the rooting of wrapped natives when the
// engine heap collects alone, the pending-activity query of a context, and a collection asked for
// through a small internal script.
//
//   engine::InstallScriptGcHooks(isolate, visitor);        // EngineInstanceStarter does this
//   bool busy = engine::HasPendingActivityInContext(isolate, owner);
//   engine::CollectGarbageThroughScript(isolate, /*minor_only=*/false);
//
// Collection types are the script engine's (1 scavenge, 2 minor mark-compact, 4 mark-sweep,
// 8 incremental marking, 16 weak processing), read by meaning: minor (1, 2), full (4),
// incremental (8) and weak processing (16). Between the prologue and the epilogue of a collection
// the main thread's script-forbidden count is one higher, so no script runs from inside a
// collection. The epilogue of a full collection runs the pre-finalizers and the sweep of the
// engine heap when its final pause collected the heap (wrapper_marking_visitor.h); the forced
// flags (4, 16, 32) of a collection that did not collect the heap schedule a collection for the
// end of the task, unless collections are forbidden. The counters event carries the heap's and
// the wrappers' counts (a stand-in for the inspection layer's counters record, which replaces
// it).
//
// Everything here runs on the engine instance's thread.

#ifndef ENGINE_BINDINGS_CORE_SCRIPT_GC_HOOKS_H_
#define ENGINE_BINDINGS_CORE_SCRIPT_GC_HOOKS_H_

#include <stdint.h>
#include <v8.h>

#include <memory>

#include "runtime_base/heap/gc_tracer.h"

namespace base {
class TracedValue;
}  // namespace base

namespace engine {

class EngineInstanceData;
class TrackedObjectMixin;
class WrapperMarkingVisitor;

// The name under which the script engine's collector is visible to the internal script (and to
// no application script).
inline constexpr char kPrivateCollectorName[] = "__kilnGc__";

// Trace categories and names of the collection events.
inline constexpr char kScriptGcTraceCategory[] = "kiln.gc";
inline constexpr char kScriptGcCountersTraceCategory[] = "kiln.gc.counters";
inline constexpr char kMinorGcEventName[] = "ScriptEngineMinorGc";
inline constexpr char kMajorGcEventName[] = "ScriptEngineMajorGc";
inline constexpr char kGcCountersEventName[] = "ScriptEngineGcCounters";

// Puts the private collector name in force for the process (before the engine's initialisation;
// see runtime_base::ExposeEngineCollectorPrivately). True when it is in force.
bool ExposePrivateCollector();
// True when the internal script and the heap's requests can reach the script engine's collector.
bool HasPrivateCollectorEntryPoint();

// Adds and removes the prologue and epilogue hooks of `isolate`, with `visitor` as their data.
void InstallScriptGcHooks(v8::Isolate* isolate, WrapperMarkingVisitor* visitor);
void RemoveScriptGcHooks(v8::Isolate* isolate, WrapperMarkingVisitor* visitor);

// The hooks themselves (`data` is the instance's WrapperMarkingVisitor).
void GcPrologueHook(v8::Isolate* isolate, v8::GCType type, v8::GCCallbackFlags flags, void* data);
void GcEpilogueHook(v8::Isolate* isolate, v8::GCType type, v8::GCCallbackFlags flags, void* data);

// Marks, with the engine heap's `tracer`, the native object of every wrapper handle (class ids 1
// and 2) of `isolate`: a collection of the engine heap alone keeps every object with a wrapper.
// Natives that are not on the calling thread's heap are skipped.
void TraceWrappedNativesForCollection(v8::Isolate* isolate, runtime_base::GcTracer* tracer);

// Queues, for marking in the final pause, the wrappable form of every tracked object whose record
// allows pending activity, that reports it and that is not finished.
void TraceTrackedObjectWrappers(EngineInstanceData* data, WrapperMarkingVisitor* visitor);
// Whether a tracked object's wrapper is kept alive by its pending activity: it has pending
// activity, is not finished, and its record allows pending activity.
bool KeepsWrapperAlive(TrackedObjectMixin* object);

// True when a wrapper of `isolate` whose record allows pending activity, whose native object
// reports it, was made in a context whose state has `context_owner` as its owner and is not
// destroyed (its per-context data still exists). A null owner matches nothing. The time taken is
// recorded in a histogram.
bool HasPendingActivityInContext(v8::Isolate* isolate, const void* context_owner);

// Runs "__kilnGc__(true)" (minor only) or "__kilnGc__(false)" as an internal script in a fresh
// context of a new world of kind 2; errors are ignored. The script engine collects from inside a
// script, so its stack may hold engine pointers: a full collection frees nothing of the engine
// heap now and schedules a collection for the end of the task. Nothing happens without the
// private collector name.
void CollectGarbageThroughScript(v8::Isolate* isolate, bool minor_only);

// Records one event on the calling thread, now, with one unsigned argument.
void EmitGcTraceEvent(char phase, const char* category, const char* name, const char* argument_name,
                      uint64_t value);
// Records an instant event with one structured argument (taken).
void EmitGcCountersTraceEvent(char phase, const char* category, const char* name,
                              std::unique_ptr<base::TracedValue> argument);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_SCRIPT_GC_HOOKS_H_
