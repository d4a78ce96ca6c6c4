// EventListener: the callback object of an event listener registration, as event targets keep and
// run it. Script listeners (ScriptEventListener) and the engine's own native listeners derive
// from it; the event targets of the node tree hold them in their listener stores.
//
//   class CountingListener final : public engine::EventListener {
//    public:
//     CountingListener() : EventListener(kNativeListener) {}
//     void HandleEvent(engine::ExecutionContext*, engine::Event*) override { ++calls; }
//     int calls = 0;
//   };
//   target->AddListenerWithOptions(type, engine::MakeGarbageCollected<CountingListener>(), false);
//
// Two registrations are the same when their listeners are Equals (identity unless a class says
// otherwise). Only script listeners (kind 0) take part in the wrapper barrier of their target and
// in blocked-event reports. The event and execution context are opaque here: the event layer
// defines them, and script listeners reach what they need of an event through the
// ScriptListenerEventAccess the event layer installs. Listeners live on the collected heap of
// their thread and run on it.

#ifndef ENGINE_BINDINGS_CALLBACKS_EVENT_LISTENER_H_
#define ENGINE_BINDINGS_CALLBACKS_EVENT_LISTENER_H_

#include <stdint.h>

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class Event;
class ExecutionContext;
class WrappableObject;

class EventListener {
 public:
  enum Kind : int32_t {
    kScriptListener = 0,
    kNativeListener = 1,
  };

  explicit EventListener(Kind kind) : kind_(kind) {}
  virtual ~EventListener() = default;
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;

  Kind kind() const { return kind_; }
  bool IsScriptListener() const { return kind_ == kScriptListener; }

  // Whether `other` stands for the same callback.
  virtual bool Equals(const EventListener& other) const { return this == &other; }
  // Runs the callback for `event`, which is being dispatched in `context`.
  virtual void HandleEvent(ExecutionContext* context, Event* event) = 0;
  // Whether the listener belongs to the script world that is current for `context` (native
  // listeners belong to every world).
  virtual bool BelongsToCurrentWorld(ExecutionContext* context) const { return true; }
  // Whether the listener was set through an event-handler attribute.
  virtual bool IsAttributeListener() const { return false; }
  virtual void Trace(GcTracer*) const {}

 private:
  Kind kind_;
};

// What a script listener needs of the event it is called with; installed by the event layer
// before the first event runs a listener, process-wide.
struct ScriptListenerEventAccess {
  // The event as a wrappable object (its script wrapper is the listener's argument).
  WrappableObject* (*event_object)(Event* event) = nullptr;
  // The event's current target (the receiver of a function listener), or null.
  WrappableObject* (*current_target)(Event* event) = nullptr;
  // Tells the event's target that a listener called for the event threw.
  void (*listener_threw)(Event* event) = nullptr;
};
void SetScriptListenerEventAccess(const ScriptListenerEventAccess* access);
const ScriptListenerEventAccess* GetScriptListenerEventAccess();

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_EVENT_LISTENER_H_
