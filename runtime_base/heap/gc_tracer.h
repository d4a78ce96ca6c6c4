// GcTracer and GcMarkingHeap: the visitor that every trace operation hands its references to, and
// the heap under marking that the tracer defers work and registrations to.
//
//   void Node::Trace(runtime_base::GcTracer* tracer) const {
//     tracer->TraceMember(first_child_);     // marks, then traces at once or defers
//     tracer->TraceLeafMember(text_data_);   // marks only
//     tracer->TraceWeakMember(&observer_);   // cleared after marking when its object dies
//     Base::Trace(tracer);                   // own members first, the base last
//   }
//
// Marking: an unmarked object gets its header's mark bit and is traced at once while the native
// stack position (the frame of the running trace operation) is strictly above the heap's stack
// limit; at or below the limit it is pushed on the worklist with its trace callback instead. The
// mark bit is always tested and set before an object is traced or pushed, so every object is
// traced at most once per pass and cycles end. Mark bits are set with a plain read-modify-write:
// marking runs only on the thread that owns the heap, and nothing here takes a lock.
//
// Modes: 1 skips every weak registration; 3 also registers the slot of every backing that is
// marked through a container (the collector does not move backings; the registrations are kept
// for it and for tests); any other value is plain marking, which the collector uses.
//
// The tracer and its marking heap live for one marking pass, on the stack of the collector (or a
// test); weak, backing-slot and ephemeron registrations are consumed by the collector after
// marking.

#ifndef RUNTIME_BASE_HEAP_GC_TRACER_H_
#define RUNTIME_BASE_HEAP_GC_TRACER_H_

#include <stdint.h>

#include <vector>

#include "runtime_base/heap/gc_object_header.h"

#define KILN_GC_ALWAYS_INLINE inline __attribute__((always_inline))

namespace runtime_base {

struct GcTracer;
struct GcTypeInfo;

// A trace callback: the form kept in the worklist, in the type-info table and in root nodes.
using GcTraceCallback = void (*)(GcTracer* tracer, void* object);
// A weak-processing callback, called after marking with (context, registered slot); the context
// is the marking heap, which callbacks need not use.
using GcWeakCallback = void (*)(void* context, void* slot);
// An ephemeron table's iteration: traces the value of every entry whose key is marked.
using GcEphemeronIterationCallback = void (*)(GcTracer* tracer, void* table);
// An ephemeron table's second callback, run in weak processing: ends the table's registration.
using GcEphemeronDoneCallback = void (*)(void* table);

inline constexpr int32_t kGcPlainMarking = 0;
inline constexpr int32_t kGcSkipWeakRegistrations = 1;
inline constexpr int32_t kGcRegisterBackingSlots = 3;

// The current native stack position: the frame address of the function this is inlined into.
KILN_GC_ALWAYS_INLINE uintptr_t GcCurrentStackPosition() {
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

class GcMarkingHeap {
 public:
  struct WorkItem {
    void* object;
    GcTraceCallback callback;
  };
  struct WeakSlot {
    void* slot;
    GcWeakCallback callback;
  };
  struct WeakBacking {
    void* backing;
    const GcTypeInfo* descriptor;
  };
  struct EphemeronTable {
    void* table;
    GcEphemeronIterationCallback iterate;
    GcEphemeronDoneCallback done;
  };

  // Tracing recurses while the stack position is above this address (the stack grows down).
  uintptr_t stack_limit = 0;
  // Objects marked in this pass (every mark bit the tracer set).
  uint64_t marked_count = 0;

  void PushToWorklist(void* object, GcTraceCallback callback) {
    worklist_.push_back(WorkItem{object, callback});
  }
  void RegisterWeakSlot(void* slot, GcWeakCallback callback) {
    weak_slots_.push_back(WeakSlot{slot, callback});
  }
  void RegisterBackingSlot(void* slot) { backing_slots_.push_back(slot); }
  // The backing survives the pass (it is marked); its entries are not traced.
  void HoldBackingWeakly(void* backing, const GcTypeInfo* descriptor) {
    GcObjectHeader* header = GcObjectHeader::FromPayload(backing);
    if (!header->IsMarked()) {
      header->word |= kGcMarkBit;
      ++marked_count;
    }
    weak_backings_.push_back(WeakBacking{backing, descriptor});
  }
  void RegisterEphemeronTable(void* table, GcEphemeronIterationCallback iterate,
                              GcEphemeronDoneCallback done) {
    ephemeron_tables_.push_back(EphemeronTable{table, iterate, done});
  }

  // Runs the worklist's callbacks with `tracer` until it is empty (callbacks may push more).
  void DrainWorklist(GcTracer* tracer);

  const std::vector<WorkItem>& worklist() const { return worklist_; }
  const std::vector<WeakSlot>& weak_slots() const { return weak_slots_; }
  const std::vector<void*>& backing_slots() const { return backing_slots_; }
  const std::vector<WeakBacking>& weak_backings() const { return weak_backings_; }
  const std::vector<EphemeronTable>& ephemeron_tables() const { return ephemeron_tables_; }

 private:
  std::vector<WorkItem> worklist_;
  std::vector<WeakSlot> weak_slots_;
  std::vector<void*> backing_slots_;
  std::vector<WeakBacking> weak_backings_;
  std::vector<EphemeronTable> ephemeron_tables_;
};

// The record a tracer's marking state points at; its first word is the heap under marking.
struct GcMarkingState {
  GcMarkingHeap* heap;
};

// The callback of leaf objects deferred from the worklist: nothing to trace.
inline void GcEmptyTraceCallback(GcTracer*, void*) {}

// The trace callback of a type: calls its trace operation (virtually, when it is virtual).
template <typename T>
void TraceTrampoline(GcTracer* tracer, void* object) {
  static_cast<const T*>(object)->Trace(tracer);
}

// The trace callback that calls exactly T's own trace operation.
template <typename T>
void StaticTraceTrampoline(GcTracer* tracer, void* object) {
  static_cast<const T*>(object)->T::Trace(tracer);
}

// The weak callback of weak members (their cells): clears the reference when the collector found
// its target dead (not marked).
inline void WeakCellCallback(void*, void* slot) {
  void** cell = static_cast<void**>(slot);
  if (*cell != nullptr && !GcObjectHeader::FromPayload(*cell)->IsMarked()) *cell = nullptr;
}

struct GcTracer {
  // Not read by trace operations.
  void* reserved = nullptr;
  GcMarkingState* marking_state = nullptr;
  int32_t mode = kGcPlainMarking;

  GcMarkingHeap* heap() const { return marking_state->heap; }

  // True while the calling frame lies strictly above the stack limit.
  KILN_GC_ALWAYS_INLINE bool StackAllowsTracing() const {
    return GcCurrentStackPosition() > heap()->stack_limit;
  }

  // Sets the mark bit of an object; false when it was set already.
  KILN_GC_ALWAYS_INLINE bool TryMark(const void* object) {
    GcObjectHeader* header = GcObjectHeader::FromPayload(object);
    if (header->IsMarked()) return false;
    header->word |= kGcMarkBit;
    ++heap()->marked_count;
    return true;
  }

  // A member whose type has a trace operation, called virtually when it is virtual.
  template <typename T>
  KILN_GC_ALWAYS_INLINE void TraceMember(const T* object) {
    if (object == nullptr) return;
    if (StackAllowsTracing()) {
      if (TryMark(object)) object->Trace(this);
      return;
    }
    if (TryMark(object)) heap()->PushToWorklist(const_cast<T*>(object), &TraceTrampoline<T>);
  }

  // The same for a type whose own trace operation is called directly.
  template <typename T>
  KILN_GC_ALWAYS_INLINE void TraceMemberStatic(const T* object) {
    if (object == nullptr) return;
    if (StackAllowsTracing()) {
      if (TryMark(object)) object->T::Trace(this);
      return;
    }
    if (TryMark(object)) heap()->PushToWorklist(const_cast<T*>(object), &StaticTraceTrampoline<T>);
  }

  // A member whose type has nothing to trace: only marked (pushed with the empty callback when
  // the stack does not allow tracing).
  KILN_GC_ALWAYS_INLINE void TraceLeafMember(const void* object) {
    if (object == nullptr) return;
    bool allowed = StackAllowsTracing();
    if (!TryMark(object) || allowed) return;
    heap()->PushToWorklist(const_cast<void*>(object), &GcEmptyTraceCallback);
  }

  // Marks and always defers, without the stack test.
  void MarkAndPush(const void* object, GcTraceCallback callback) {
    if (object == nullptr || !TryMark(object)) return;
    heap()->PushToWorklist(const_cast<void*>(object), callback);
  }

  // Registers a slot holding a pointer for clearing after marking (unless the mode is 1); the
  // object in the slot is not marked.
  void TraceWeakMember(const void* slot, GcWeakCallback callback = &WeakCellCallback) {
    if (mode == kGcSkipWeakRegistrations) return;
    heap()->RegisterWeakSlot(const_cast<void*>(slot), callback);
  }
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_GC_TRACER_H_
