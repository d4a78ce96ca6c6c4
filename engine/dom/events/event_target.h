// EventTarget: the base of everything events are dispatched at (nodes, windows and the other
// targets of the engine), as far as the node tree needs it: a wrappable object that says whether
// it is a node.
//
//   if (engine::Node* node = target->ToNode()) ...
//
// This is the least real event target: it has no listener store and no dispatch. The event
// dispatch of the node services (listener storage, the event path, scoped dispatch) builds on it
// and replaces what ScopedEventDispatch (scoped_event_dispatch.h) stands in for. Lives on the
// collected heap of its thread; main thread only.

#ifndef ENGINE_DOM_EVENTS_EVENT_TARGET_H_
#define ENGINE_DOM_EVENTS_EVENT_TARGET_H_

#include "engine/bindings/wrappable_object.h"

namespace engine {

class Node;

class EventTarget : public WrappableObject {
 public:
  // The node this target is, or null.
  virtual Node* ToNode() { return nullptr; }
  const Node* ToNode() const { return const_cast<EventTarget*>(this)->ToNode(); }
};

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_EVENT_TARGET_H_
