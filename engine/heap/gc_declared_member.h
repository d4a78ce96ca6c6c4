// Tracing a member whose class is only declared where the member is. A folder low in the engine
// may keep a pointer to an object of a class that a higher folder defines (a document's parser,
// an element's observer records) without including that class, and without calling into that
// folder: it declares the class and the trace of a pointer to it.
//
//   // node_extra_data.h (the holder, low):
//   class IntersectionNodeRecords;
//   KILN_DECLARE_DECLARED_MEMBER_TRACE(IntersectionNodeRecords);
//   ...
//   TraceDeclaredMember(tracer, intersection_records_);   // in the holder's Trace
//
// A collected object carries its type's trace in its header (the type index its allocation
// registered), so the declared trace marks the object and runs that trace, at once or from the
// worklist, exactly as GcTracer::TraceMember would for a defined class; a null pointer is skipped.
// Nothing is defined in the class's folder.
//
// A class whose objects live off the collected heap, owned by their holder (through a unique or
// shared pointer) and keeping collected objects alive through their own Trace, has no header to
// read: the holder declares it with KILN_DECLARE_DECLARED_OWNED_MEMBER_TRACE, and the class's own
// folder names its trace once with KILN_DEFINE_DECLARED_OWNED_MEMBER_TRACE, which stores it, when
// the program starts, in a slot the holder reads. The object's Trace then runs in place at every
// trace of the holder (`TraceDeclaredMember(tracer, owned_.get())`). Weak members need none of
// this: GcTracer::TraceWeakMember takes any slot. Tracing runs on the thread that owns the heap.

#ifndef ENGINE_HEAP_GC_DECLARED_MEMBER_H_
#define ENGINE_HEAP_GC_DECLARED_MEMBER_H_

#include "base/check/check.h"
#include "runtime_base/heap/gc_object_header.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/heap/gc_type_info.h"

namespace engine {
namespace internal {

// Marks a collected object given only its address and traces it with the trace its type
// registered.
inline void TraceCollectedObject(::runtime_base::GcTracer* tracer, const void* object) {
  if (object == nullptr) return;
  bool allowed = tracer->StackAllowsTracing();
  if (!tracer->TryMark(object)) return;
  const ::runtime_base::GcTypeInfo* info = ::runtime_base::GcTypeInfoAt(
      ::runtime_base::GcObjectHeader::FromPayload(object)->TypeIndex());
  if (info == nullptr || info->trace == nullptr) {
    if (!allowed) tracer->heap()->PushToWorklist(const_cast<void*>(object),
                                                 &::runtime_base::GcEmptyTraceCallback);
    return;
  }
  if (allowed) {
    info->trace(tracer, const_cast<void*>(object));
    return;
  }
  tracer->heap()->PushToWorklist(const_cast<void*>(object), info->trace);
}

// The slot of an owned class's trace, filled by its own folder at start-up.
template <typename Type>
struct DeclaredOwnedTrace {
  using Function = void (*)(::runtime_base::GcTracer*, const Type*);
  static inline constinit Function trace = nullptr;
};

}  // namespace internal
}  // namespace engine

// Declares and defines TraceDeclaredMember for pointers to the collected `Type` (a class of
// namespace engine, declared before). Use at namespace engine scope.
#define KILN_DECLARE_DECLARED_MEMBER_TRACE(Type)                                          \
  inline void TraceDeclaredMember(::runtime_base::GcTracer* tracer, const Type* object) { \
    ::engine::internal::TraceCollectedObject(tracer, object);                             \
  }                                                                                       \
  static_assert(true, "")

// The same for an off-heap `Type` owned by its holder: runs the trace its folder stored.
#define KILN_DECLARE_DECLARED_OWNED_MEMBER_TRACE(Type)                                    \
  inline void TraceDeclaredMember(::runtime_base::GcTracer* tracer, const Type* object) { \
    if (object == nullptr) return;                                                        \
    auto trace = ::engine::internal::DeclaredOwnedTrace<Type>::trace;                     \
    KILN_CHECK(trace != nullptr, "an owned declared member has no trace stored");         \
    trace(tracer, object);                                                                \
  }                                                                                       \
  static_assert(true, "")

// Stores the owned `Type`'s Trace for its holders; use at namespace engine scope in exactly one
// .cc file of the folder that defines `Type`.
#define KILN_DEFINE_DECLARED_OWNED_MEMBER_TRACE(Type)                                         \
  [[maybe_unused]] static const bool kDeclaredOwnedTraceOf##Type = [] {                       \
    ::engine::internal::DeclaredOwnedTrace<Type>::trace =                                     \
        [](::runtime_base::GcTracer* tracer, const Type* object) { object->Trace(tracer); }; \
    return true;                                                                              \
  }();

#endif  // ENGINE_HEAP_GC_DECLARED_MEMBER_H_
