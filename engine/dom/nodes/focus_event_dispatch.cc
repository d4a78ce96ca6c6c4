// The focus kind of event dispatch at nodes: the record a focus event makes for its dispatch
// (see FocusEvent::CreateDispatchRecord in events/focus_event.h). Main thread only.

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

}  // namespace

EventDispatchRecord* CreateFocusEventDispatchRecord(FocusEvent* event) {
  return MakeGarbageCollected<FocusEventDispatchRecord>(event);
}

}  // namespace engine
