// Tracing a member whose class is only declared where the member is. A folder low in the engine
// may keep a pointer to an object of a class that a higher folder defines (a document's parser,
// an element's observer records) without including that class: it declares the class and the
// trace of a pointer to it, and the higher folder, which defines the class, defines that trace
// once in one of its .cc files.
//
//   // node_extra_data.h (the holder, low):
//   class IntersectionNodeRecords;
//   KILN_DECLARE_DECLARED_MEMBER_TRACE(IntersectionNodeRecords);
//   ...
//   TraceDeclaredMember(tracer, intersection_records_);   // in the holder's Trace
//
//   // intersection_observer.cc (the class's own folder, higher):
//   KILN_DEFINE_DECLARED_MEMBER_TRACE(IntersectionNodeRecords)
//
// The defined trace is GcTracer::TraceMember: the object is marked and traced (at once or from the
// worklist) exactly as a member of a defined class would be; a null pointer is skipped. A class
// whose objects live off the collected heap, owned by their holder (through a unique or shared
// pointer) and keeping collected objects alive through their own Trace, defines the trace with
// KILN_DEFINE_DECLARED_OWNED_MEMBER_TRACE instead: the object's Trace runs in place at every trace
// of the holder (`TraceDeclaredMember(tracer, owned_.get())`). Weak members need none of this:
// GcTracer::TraceWeakMember takes any slot. The holder's library reaches the definition at link
// time only, so the include order of the folders is kept. Tracing runs on the thread that owns the
// heap.

#ifndef ENGINE_HEAP_GC_DECLARED_MEMBER_H_
#define ENGINE_HEAP_GC_DECLARED_MEMBER_H_

#include "runtime_base/heap/gc_tracer.h"

// Declares TraceDeclaredMember for pointers to `Type` (a class of namespace engine, declared
// before). Use at namespace engine scope.
#define KILN_DECLARE_DECLARED_MEMBER_TRACE(Type) \
  void TraceDeclaredMember(::runtime_base::GcTracer* tracer, const Type* object)

// Defines it where `Type` is defined. Use at namespace engine scope in exactly one .cc file.
#define KILN_DEFINE_DECLARED_MEMBER_TRACE(Type)                                    \
  void TraceDeclaredMember(::runtime_base::GcTracer* tracer, const Type* object) { \
    tracer->TraceMember(object);                                                   \
  }

// Defines it for an off-heap `Type` owned by its holder: runs the object's own Trace in place. Use
// at namespace engine scope in exactly one .cc file.
#define KILN_DEFINE_DECLARED_OWNED_MEMBER_TRACE(Type)                              \
  void TraceDeclaredMember(::runtime_base::GcTracer* tracer, const Type* object) { \
    if (object != nullptr) object->Trace(tracer);                                  \
  }

#endif  // ENGINE_HEAP_GC_DECLARED_MEMBER_H_
