/*
 * Builds collected events that share one fixed type string, and reports the object they carry to
 * the garbage collector.
 */
#include "engine/html/canvas/object_carrying_event.h"

#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Built on the first call and never freed, so the reference stays valid until the process ends.
const RefString& EventType() {
  static const RefString* const type = [] {
    auto* text = new RefString;
    MakeRefString(text, "objectcarrying");
    return text;
  }();
  return *type;
}

}  // namespace

ObjectCarryingEvent* ObjectCarryingEvent::Create(WrappableObject* object) {
  return MakeGarbageCollected<ObjectCarryingEvent>(EventType(), object);
}

ObjectCarryingEvent::ObjectCarryingEvent(const RefString& type, WrappableObject* object)
    : Event(type, /*bubbles=*/true, /*cancelable=*/true, /*composed=*/false, EventTimeNow()),
      object_(object) {}

const char* ObjectCarryingEvent::InterfaceName() const { return "ObjectCarryingEvent"; }

void ObjectCarryingEvent::Trace(GcTracer* tracer) const {
  // Keeps the raw pointer `object_` alive: unreported, its object could be collected while the
  // event still points at it.
  tracer->TraceMember(object_);
  Event::Trace(tracer);
}

}  // namespace engine
