// AnimationEvent: the event of a style-driven animation starting, repeating, ending or being
// canceled: the animation's name, the time it had run (seconds, less any delay), and the
// pseudo-element it runs on (empty for the element itself). Script interface "AnimationEvent"
// with a constructor taking {animationName, elapsedTime, pseudoElement} beside the event members.
//
//   auto* event = engine::AnimationEvent::Create(type, name, 1.5, RefString());
//   element->DispatchTrustedEvent(event);
//
// The empty event (createEvent) has empty texts and time 0. Collected heap; main thread only.

#ifndef ENGINE_DOM_EVENTS_ANIMATION_EVENT_H_
#define ENGINE_DOM_EVENTS_ANIMATION_EVENT_H_

#include <v8.h>

#include "engine/dom/events/event.h"

namespace engine {

class AnimationEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  AnimationEvent() = default;
  AnimationEvent(const RefString& type, const EventInit& init, const RefString& animation_name,
                 double elapsed_time, const RefString& pseudo_element);
  // An animation's own event: bubbling, not cancelable, not composed, stamped now.
  static AnimationEvent* Create(const RefString& type, const RefString& animation_name,
                                double elapsed_time, const RefString& pseudo_element);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "AnimationEvent"; }

  const RefString& animation_name() const { return animation_name_; }
  double elapsed_time() const { return elapsed_time_; }
  const RefString& pseudo_element() const { return pseudo_element_; }

 private:
  RefString animation_name_;
  double elapsed_time_ = 0;
  RefString pseudo_element_;
};

v8::Local<v8::FunctionTemplate> AnimationEventTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_ANIMATION_EVENT_H_
