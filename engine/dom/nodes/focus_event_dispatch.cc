// The focus and drag kinds of event dispatch at nodes: the records a focus event and a drag event
// make for their dispatch (see FocusEvent::CreateDispatchRecord in events/focus_event.h and
// DragEvent::CreateDispatchRecord in events/drag_event.h). Main thread only.

#include "engine/dom/events/drag_event.h"
#include "engine/dom/events/focus_event.h"
#include "engine/dom/nodes/event_dispatch_records.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/event_path.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

class FocusEventDispatchRecord final : public EventDispatchRecord {
 public:
  explicit FocusEventDispatchRecord(FocusEvent* event) : EventDispatchRecord(event) {}
  DispatchResult Dispatch(const EventDispatcherFrame& frame) override {
    auto* event = static_cast<FocusEvent*>(frame.event);
    if (EventPath* path = event->event_path())
      path->AdjustForRelatedTarget(frame.node, event->related_target());
    return EventDispatcher::Dispatch(frame);
  }
};

// A drag event's path takes its related target as each scope sees it; none of the mouse kind's
// own work (disabled controls, double clicks) applies.
class DragEventDispatchRecord final : public EventDispatchRecord {
 public:
  explicit DragEventDispatchRecord(DragEvent* event) : EventDispatchRecord(event) {}
  DispatchResult Dispatch(const EventDispatcherFrame& frame) override {
    auto* event = static_cast<DragEvent*>(frame.event);
    if (EventPath* path = event->event_path())
      path->AdjustForRelatedTarget(frame.node, event->related_target());
    return EventDispatcher::Dispatch(frame);
  }
};

}  // namespace

EventDispatchRecord* CreateFocusEventDispatchRecord(FocusEvent* event) {
  return MakeGarbageCollected<FocusEventDispatchRecord>(event);
}

EventDispatchRecord* CreateDragEventDispatchRecord(DragEvent* event) {
  return MakeGarbageCollected<DragEventDispatchRecord>(event);
}

}  // namespace engine
