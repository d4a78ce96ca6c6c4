// EventHandlerListener: the listener an event handler installs at its target, whichever way it
// was set: by a handler content attribute (its text compiled on first use) or by script through a
// handler property (the function given). A target holds at most one per event type
// (EventTarget::SetAttributeListener), and the handler property's getter answers its function.
//
//   auto* handler = dynamic_cast<engine::EventHandlerListener*>(
//       target->FindAttributeListener(type));
//   v8::Local<v8::Value> function = handler ? handler->HandlerFunction(isolate) : {};
//
// Main thread.

#ifndef ENGINE_HTML_EVENT_HANDLER_LISTENER_H_
#define ENGINE_HTML_EVENT_HANDLER_LISTENER_H_

#include <v8.h>

#include "engine/bindings/callbacks/event_listener.h"

namespace engine {

class EventHandlerListener : public EventListener {
 public:
  EventHandlerListener() : EventListener(kNativeListener) {}

  bool IsAttributeListener() const override { return true; }

  // The handler's function: the one script set, or an attribute's text compiled now if it was
  // not yet (a text that does not compile is reported as the page's uncaught errors are, once,
  // and gives an empty handle, as it does when there is no context to compile in).
  virtual v8::Local<v8::Value> HandlerFunction(v8::Isolate* isolate) = 0;
};

}  // namespace engine

#endif  // ENGINE_HTML_EVENT_HANDLER_LISTENER_H_
