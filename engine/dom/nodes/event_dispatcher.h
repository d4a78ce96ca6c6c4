// Event dispatch at nodes: the record an event travels in, the dispatch entry that may hold it back
// while a mutation scope is open, and the DOM Standard's capturing, at-target and bubbling phases
// along the event's path, followed by default handling.
//
//   engine::DispatchResult result =
//       engine::DispatchEventAtNode(node, engine::EventDispatchRecord::Create(event));
//   engine::DispatchEventOrQueue(node, event->CreateDispatchRecord());   // deferred in a scope
//
// Phases: the window (when the path has one) then the entries from the outermost inward capture;
// the first entry, and each entry where its scope's target is, run at phase 2 (both kinds of
// listener); the others bubble when the event bubbles, then the window. A stop of propagation
// ends the phases after the target that stopped it; default handlers still run afterwards, from
// the target outward, until one handles the event, unless a listener canceled it. After the
// dispatch the propagation stops are cleared, the phase is 0, there is no current target, and the
// event's target is the one the window context saw (null without a document, or for load
// events).
//
// Records are collected objects; dispatch runs on the main thread and may run script.

#ifndef ENGINE_DOM_NODES_EVENT_DISPATCHER_H_
#define ENGINE_DOM_NODES_EVENT_DISPATCHER_H_

#include "engine/dom/events/event_target.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Event;
class EventPath;
class FrameView;
class Node;

// What one dispatch at a node works on.
struct EventDispatcherFrame {
  Node* node;
  Event* event;
  // The view of the node's document's frame, or null.
  FrameView* view;
};

// An event on its way to a node, with the behaviour of its kind. The plain kind dispatches as it
// is; event classes with a related target make kinds that adjust the path first.
class EventDispatchRecord {
 public:
  // A plain record for `event`.
  static EventDispatchRecord* Create(Event* event);
  explicit EventDispatchRecord(Event* event) : event_(event) {}
  virtual ~EventDispatchRecord() = default;
  EventDispatchRecord(const EventDispatchRecord&) = delete;
  EventDispatchRecord& operator=(const EventDispatchRecord&) = delete;

  Event* event() const { return event_; }
  virtual DispatchResult Dispatch(const EventDispatcherFrame& frame);
  virtual void Trace(GcTracer* tracer) const;

 private:
  Event* event_;
};

// Dispatches the record's event at `node` now.
DispatchResult DispatchEventAtNode(Node* node, EventDispatchRecord* record);
// Dispatches now, or appends the record to the deferred event queue while a scope is open (a
// pseudo-element's events go to its element).
void DispatchEventOrQueue(Node* node, EventDispatchRecord* record);

// The simulated click of a node: which mouse events come before the click, and whether the user
// agent (trusted events) or a script asked for it.
enum class SimulatedClickEvents { kClickOnly = 0, kPressAndRelease = 1, kOverPressAndRelease = 2 };
enum class SimulatedClickCreation { kFromUserAgent, kFromScript };
// Dispatches the steps of a click at `node` now: over (with kOverPressAndRelease), press, the
// active state on, release (both but kClickOnly), the active state off, then click. Nothing for a
// disabled form control, nor for a node whose own simulated click is running.
void DispatchSimulatedClick(Node* node, Event* underlying, SimulatedClickEvents events,
                            SimulatedClickCreation creation);

// The phases and the default handling.
class EventDispatcher {
 public:
  static DispatchResult Dispatch(const EventDispatcherFrame& frame);

 private:
  // True when propagation was stopped.
  static bool DispatchAtCapturing(const EventDispatcherFrame& frame);
  static void DispatchAtBubbling(const EventDispatcherFrame& frame);
  static void PostProcess(const EventDispatcherFrame& frame, void* pre_dispatch_value);
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_EVENT_DISPATCHER_H_
