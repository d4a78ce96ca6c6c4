#include "engine/dom/events/track_event.h"

#include "engine/heap/gc_allocation.h"

namespace engine {

TrackEvent* TrackEvent::Create(const RefString& type, WrappableObject* track) {
  return MakeGarbageCollected<TrackEvent>(type, track);
}

TrackEvent::TrackEvent(const RefString& type, WrappableObject* track)
    : Event(type, /*bubbles=*/false, /*cancelable=*/false, /*composed=*/true, EventTimeNow()),
      track_(track) {}

void TrackEvent::Trace(GcTracer* tracer) const {
  tracer->TraceMember(track_);
  Event::Trace(tracer);
}

}  // namespace engine
