// TransitionEvent: the event of a style transition ending: the name of the property that
// transitioned, the time it ran (seconds, the delay included when the delay was positive), and
// the pseudo-element it ran on (empty for the element itself). Script interface "TransitionEvent"
// with a constructor taking {propertyName, elapsedTime, pseudoElement} beside the event members.
//
//   auto* event = engine::TransitionEvent::Create(type, name, 1.5, RefString());
//   element->DispatchTrustedEvent(event);
//
// The empty event (createEvent) has empty texts and time 0. Collected heap; main thread only.

#ifndef ENGINE_DOM_EVENTS_TRANSITION_EVENT_H_
#define ENGINE_DOM_EVENTS_TRANSITION_EVENT_H_

#include <v8.h>

#include "engine/dom/events/event.h"

namespace engine {

class TransitionEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  TransitionEvent() = default;
  TransitionEvent(const RefString& type, const EventInit& init, const RefString& property_name,
                  double elapsed_time, const RefString& pseudo_element);
  // A transition's own event: the event part made by ConstructWithCurrentTime with bubbling,
  // cancelable and composed all set, stamped now.
  static TransitionEvent* Create(const RefString& type, const RefString& property_name,
                                 double elapsed_time, const RefString& pseudo_element);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "TransitionEvent"; }

  const RefString& property_name() const { return property_name_; }
  double elapsed_time() const { return elapsed_time_; }
  const RefString& pseudo_element() const { return pseudo_element_; }

 private:
  RefString property_name_;
  double elapsed_time_ = 0;
  RefString pseudo_element_;
};

v8::Local<v8::FunctionTemplate> TransitionEventTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_TRANSITION_EVENT_H_
