// DispatchScopedEvent: the road by which the node tree sends the events it makes itself (the
// legacy mutation events of child-list changes) to their target, with the trusted bit set first.
//
//   engine::Event* inserted = engine::Event::CreateWithCurrentTime(name, true, false);
//   engine::DispatchScopedEvent(child, inserted);
//
// Until the event dispatch of the node services exists (event paths, listeners, the queue that
// holds scoped events back), the events go to an installed sink that only receives them; without
// a sink they are dropped. Tests install a recording sink. Main thread only.

#ifndef ENGINE_DOM_EVENTS_SCOPED_EVENT_DISPATCH_H_
#define ENGINE_DOM_EVENTS_SCOPED_EVENT_DISPATCH_H_

namespace engine {

class Event;
class Node;

// Receives every scoped event with its target node.
class ScopedEventSink {
 public:
  virtual ~ScopedEventSink() = default;
  virtual void DispatchScopedEvent(Node* target, Event* event) = 0;
};

// Installs the sink (null: events are dropped) and returns the one it replaces.
ScopedEventSink* SetScopedEventSink(ScopedEventSink* sink);

// Marks the event trusted and hands it over.
void DispatchScopedEvent(Node* target, Event* event);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_SCOPED_EVENT_DISPATCH_H_
