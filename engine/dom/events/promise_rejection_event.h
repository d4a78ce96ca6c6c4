// PromiseRejectionEvent: the event of a promise rejected with no handler ("unhandledrejection",
// cancelable) and of a handler added to it after that was reported ("rejectionhandled"), with
// its script interface: the promise and reason readers and the constructor from a type and an
// init dictionary (the promise required).
//
//   engine::PromiseRejectionEvent* event = engine::CreatePromiseRejectionEvent(
//       context, "unhandledrejection", promise, reason, /*cancelable=*/true);
//   window->DispatchTrustedEvent(event);        // canceled: the report is not printed
//
// The promise and the reason are kept on the event's wrapper in the world that made it, so the
// event holds no script value itself. Collected heap; the thread of its engine instance.

#ifndef ENGINE_DOM_EVENTS_PROMISE_REJECTION_EVENT_H_
#define ENGINE_DOM_EVENTS_PROMISE_REJECTION_EVENT_H_

#include <v8.h>

#include "engine/dom/events/event.h"

namespace engine {

class PromiseRejectionEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  using Event::Event;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "PromiseRejectionEvent"; }
};

// A trusted-to-be event of `type` (not bubbling) whose wrapper in `context` (entered) carries
// `promise` and `reason`; null when no wrapper can be made.
PromiseRejectionEvent* CreatePromiseRejectionEvent(v8::Local<v8::Context> context, const char* type,
                                                   v8::Local<v8::Promise> promise,
                                                   v8::Local<v8::Value> reason, bool cancelable);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_PROMISE_REJECTION_EVENT_H_
