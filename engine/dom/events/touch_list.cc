/*
 * Creates and copies touches and their lists, and shows the collector what they hold. An object
 * reachable only through these pointers lives because its holder's Trace reports it, so a new
 * collected field needs a line there.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/events/touch_list.h"

#include "engine/dom/events/event_target.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

void Touch::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(target_);
  WrappableObject::Trace(tracer);
}

// Copies all of init_, identifier included; this touch keeps its own target.
Touch* Touch::CloneWithTarget(EventTarget* target) const {
  return MakeGarbageCollected<Touch>(target, init_);
}

void TouchList::Append(Touch* touch) {
  touches_.Append(touch);
  // The list may already have been marked when a touch is added, so the collector is told of the
  // new pointer.
  HeapWriteBarrier(this, touch);
}

void TouchList::Trace(runtime_base::GcTracer* tracer) const {
  for (Touch* touch : touches_) tracer->TraceMember(touch);
  WrappableObject::Trace(tracer);
}

TouchListsRecord::TouchListsRecord()
    : touches_(MakeGarbageCollected<TouchList>()),
      target_touches_(MakeGarbageCollected<TouchList>()),
      changed_touches_(MakeGarbageCollected<TouchList>()) {}

// There is no base Trace to call, as this class has no base.
void TouchListsRecord::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(touches_);
  tracer->TraceMember(target_touches_);
  tracer->TraceMember(changed_touches_);
}

// The wrapper type records of the classes defined here; their bindings fill in the operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord Touch::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Touch", kWrapperClassIdOther << 1};
constinit WrapperTypeRecord TouchList::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "TouchList", kWrapperClassIdOther << 1};

}  // namespace engine
