// How engine values are traced: GcMixin (the interface part of a collected class that other
// objects reference through the interface), the liveness test of weak processing, and
// TraceGcElement, which traces one member or container element by its type.
//
//   class EventListenerSet : public runtime_base::..., public engine::GcMixin {
//     KILN_GC_MIXIN(EventListenerSet)
//    public:
//     void Trace(engine::GcTracer* tracer) const;
//   };
//   engine::TraceGcElement(tracer, listener);   // a GcMixin*: marks and traces the enclosing
//   object
//
// Collected types are the ones with a const Trace(GcTracer*) operation and leaf types that declare
// `using GcLeafTag = void;`. TraceGcElement traces a pointer to a collected type as a member (a
// GcMixin through its enclosing object, a type with Trace through GcTracer::TraceMember, a leaf
// through GcTracer::TraceLeafMember), a record with a Trace operation by calling it (an embedded
// part, not marked), and nothing else: pointers to other memory are never marked. Tracing runs on
// the thread that owns the heap.

#ifndef ENGINE_HEAP_GC_TRACE_TRAITS_H_
#define ENGINE_HEAP_GC_TRACE_TRAITS_H_

#include <stdint.h>

#include <type_traits>

#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_object_header.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

// The calling thread's heap data, or null when it has none (nothing is attached).
inline GcThreadData* CurrentGcThreadDataIfAny() { return g_gc_thread_data_value.Get()->data; }

// True while the object's mark bit is set, or when the calling thread has no heap data (there is
// no marking to ask then). Meaningful between marking and the end of weak processing and
// pre-finalizers, when marks tell the live objects.
inline bool IsHeapObjectAlive(const void* object) {
  if (CurrentGcThreadDataIfAny() == nullptr) return true;
  return GcObjectHeader::FromPayload(object)->IsMarked();
}

// The interface part of a collected class. The enclosing class implements both operations with
// KILN_GC_MIXIN; destruction goes through the enclosing class's own finalize operation.
class GcMixin {
 public:
  // Marks the enclosing object and traces it at once (no stack test) when it is not marked yet.
  virtual void MarkEnclosingObject(GcTracer* tracer) const = 0;
  // The enclosing object's mark bit, or true when the calling thread has no heap data.
  virtual bool IsEnclosingObjectAlive() const = 0;

 protected:
  ~GcMixin() = default;
};

namespace internal {

template <typename T>
void MarkEnclosingObject(GcTracer* tracer, const T* object) {
  if (object != nullptr && tracer->TryMark(object)) object->Trace(tracer);
}

template <typename T>
concept HasGcLeafTag = requires {
  typename T::GcLeafTag;
};

}  // namespace internal

#define KILN_GC_MIXIN(Type)                                                    \
 public:                                                                       \
  void MarkEnclosingObject(::runtime_base::GcTracer* tracer) const override {  \
    ::engine::internal::MarkEnclosingObject<Type>(tracer, this);               \
  }                                                                            \
  bool IsEnclosingObjectAlive() const override {                               \
    return ::engine::IsHeapObjectAlive(static_cast<const Type*>(this)); \
  }                                                                            \
                                                                               \
 private:

// A type whose objects live on the collected heap and may be traced as members.
template <typename T>
concept GarbageCollectedType = std::is_class_v<T> &&
    (internal::HasTrace<T> || internal::HasGcLeafTag<T> || std::is_base_of_v<GcMixin, T>);

// Whether values of T hold references the collector must follow.
template <typename T>
inline constexpr bool kGcNeedsTracing = [] {
  if constexpr (std::is_pointer_v<T>) {
    return GarbageCollectedType<std::remove_cv_t<std::remove_pointer_t<T>>>;
  } else {
    return internal::HasTrace<T>;
  }
}();

// Liveness of a weakly held object: through its interface part for a GcMixin, else its mark bit.
template <typename T>
bool IsGcObjectAlive(const T* object) {
  if constexpr (std::is_base_of_v<GcMixin, T>) {
    return object->IsEnclosingObjectAlive();
  } else {
    return IsHeapObjectAlive(object);
  }
}

// Traces one member or element of type T (see the header comment).
template <typename T>
KILN_GC_ALWAYS_INLINE void TraceGcElement(GcTracer* tracer, const T& element) {
  if constexpr (std::is_pointer_v<T>) {
    using U = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_base_of_v<GcMixin, U>) {
      if (element != nullptr) element->MarkEnclosingObject(tracer);
    } else if constexpr (internal::HasTrace<U>) {
      tracer->TraceMember(element);
    } else if constexpr (internal::HasGcLeafTag<U>) {
      tracer->TraceLeafMember(element);
    }
  } else if constexpr (internal::HasTrace<T>) {
    element.Trace(tracer);
  }
}

}  // namespace engine

#endif  // ENGINE_HEAP_GC_TRACE_TRAITS_H_
