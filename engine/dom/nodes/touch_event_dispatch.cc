// The touch kind of event dispatch at nodes: the record a touch event makes for its dispatch
// (see TouchEvent::CreateDispatchRecord in events/touch_event.h). Main thread only.

#include "engine/dom/events/touch_event.h"
#include "engine/dom/nodes/event_dispatch_records.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/event_path.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

class TouchEventDispatch final : public EventDispatchRecord {
 public:
  explicit TouchEventDispatch(TouchEvent* event) : EventDispatchRecord(event) {}
  DispatchResult Dispatch(const EventDispatcherFrame& frame) override {
    auto* event = static_cast<TouchEvent*>(frame.event);
    // Each tree on the path sees its own lists, every touch retargeted into it, so that no
    // listener learns of a node inside a shadow tree it cannot see.
    if (EventPath* path = event->event_path()) {
      path->AdjustTouchLists(event->touches(), event->target_touches(), event->changed_touches());
    }
    return EventDispatcher::Dispatch(frame);
  }
};

}  // namespace

EventDispatchRecord* CreateTouchEventDispatchRecord(TouchEvent* event) {
  return MakeGarbageCollected<TouchEventDispatch>(event);
}

}  // namespace engine
