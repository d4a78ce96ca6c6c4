// Event: the record every event is built on: its type, its bubbling, cancelable and composed
// flags, its phase and its time stamp, with the "Event" script interface (type, bubbles,
// cancelable, composed, eventPhase and timeStamp readers).
//
//   auto* event = engine::MakeGarbageCollected<engine::Event>();   // ConstructEmpty's state
//   event->InitEvent(type, /*bubbles=*/true, /*cancelable=*/false);
//   event->InterfaceName();                                         // "Event"
//
// This is the least real event record: it has no targets, no path, no dispatch flags beyond the
// phase and no default-prevented state. The node services' Event (targets, the propagation path,
// dispatch and its flags) replaces it; its empty construction, phase and flags keep their
// meaning. Lives on the collected heap of its thread.

#ifndef ENGINE_DOM_EVENTS_EVENT_H_
#define ENGINE_DOM_EVENTS_EVENT_H_

#include <stdint.h>

#include "engine/bindings/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

// Event phases.
inline constexpr uint16_t kEventPhaseNone = 0;
inline constexpr uint16_t kEventPhaseCapturing = 1;
inline constexpr uint16_t kEventPhaseAtTarget = 2;
inline constexpr uint16_t kEventPhaseBubbling = 3;

class Event : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event: empty type, not bubbling, not cancelable, not composed, time stamp 0.
  Event() { ConstructEmpty(); }
  // `time_stamp` in microseconds of the monotonic clock.
  Event(const RefString& type, bool bubbles, bool cancelable, bool composed, int64_t time_stamp);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // The name of the event's interface ("Event" here; each event class its own).
  virtual const char* InterfaceName() const { return "Event"; }

  // Resets the event part to the empty event.
  void ConstructEmpty();
  // The legacy initialisation: sets type and flags unless the event is being dispatched.
  void InitEvent(const RefString& type, bool bubbles, bool cancelable);

  const RefString& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool cancelable() const { return cancelable_; }
  bool composed() const { return composed_; }
  uint16_t event_phase() const { return event_phase_; }
  void set_event_phase(uint16_t phase) { event_phase_ = phase; }
  bool IsBeingDispatched() const { return event_phase_ != kEventPhaseNone; }
  int64_t time_stamp() const { return time_stamp_; }

 private:
  RefString type_;
  bool bubbles_ = false;
  bool cancelable_ = false;
  bool composed_ = false;
  uint16_t event_phase_ = kEventPhaseNone;
  int64_t time_stamp_ = 0;
};

// The interface template of "Event" for `world`'s class.
v8::Local<v8::FunctionTemplate> EventTemplate(v8::Isolate* isolate, const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_EVENT_H_
