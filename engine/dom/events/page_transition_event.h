// PageTransitionEvent: the event of a page being shown or hidden (pageshow, pagehide), carrying
// whether the page is kept for a later return (`persisted`); with its script interface
// ("PageTransitionEvent": persisted, and a constructor taking {persisted} beside the event
// members).
//
//   window->DispatchTrustedEvent(engine::CreatePageTransitionEvent(types.pagehide, false));
//
// The engine's own events bubble and can be canceled, stamped now and not composed; the empty
// one is document.createEvent's (not persisted). Collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_PAGE_TRANSITION_EVENT_H_
#define ENGINE_DOM_EVENTS_PAGE_TRANSITION_EVENT_H_

#include <stdint.h>

#include "engine/dom/events/event.h"

namespace engine {

class PageTransitionEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of document.createEvent.
  PageTransitionEvent() = default;
  PageTransitionEvent(const RefString& type, const EventInit& init, int64_t time_stamp,
                      bool persisted)
      : Event(type, init.bubbles, init.cancelable, init.composed, time_stamp),
        persisted_(persisted ? 1 : 0) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "PageTransitionEvent"; }

  bool persisted() const { return persisted_ != 0; }

 private:
  uint32_t persisted_ = 0;
};

// A page-transition event of `type` the engine dispatches: bubbling, cancelable, not composed,
// stamped now.
PageTransitionEvent* CreatePageTransitionEvent(const RefString& type, bool persisted);

v8::Local<v8::FunctionTemplate> PageTransitionEventTemplate(v8::Isolate* isolate,
                                                            const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_PAGE_TRANSITION_EVENT_H_
