// ObjectCarryingEvent: a plain event that carries one collected object beside its record. The
// engine makes it with one fixed type ("objectcarrying"), bubbling and cancelable, not composed,
// stamped now.
//
//   ObjectCarryingEvent* event = ObjectCarryingEvent::Create(object);   // object may be null
//
// Collected; main thread.

#ifndef ENGINE_HTML_CANVAS_OBJECT_CARRYING_EVENT_H_
#define ENGINE_HTML_CANVAS_OBJECT_CARRYING_EVENT_H_

#include "engine/dom/events/event.h"

namespace engine {

class ObjectCarryingEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  static ObjectCarryingEvent* Create(WrappableObject* object);
  ObjectCarryingEvent(const RefString& type, WrappableObject* object);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override;
  void Trace(GcTracer* tracer) const override;

  WrappableObject* object() const { return object_; }

 private:
  WrappableObject* object_;
};

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_OBJECT_CARRYING_EVENT_H_
