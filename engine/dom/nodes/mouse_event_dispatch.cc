// The mouse and pointer kinds of event dispatch at nodes: the records mouse and pointer events
// make for their dispatch (see MouseEvent::CreateDispatchRecord in events/mouse_event.h and
// PointerEvent::CreateDispatchRecord in events/pointer_event.h). Main thread only.

#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/events/pointer_event.h"
#include "engine/dom/nodes/event_dispatch_records.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/event_path.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// The dispatch result of an event refused before any listener ran.
constexpr DispatchResult kDispatchCanceledBeforeDispatch = static_cast<DispatchResult>(3);

class MouseEventDispatchRecord final : public EventDispatchRecord {
 public:
  explicit MouseEventDispatchRecord(MouseEvent* event) : EventDispatchRecord(event) {}
  DispatchResult Dispatch(const EventDispatcherFrame& frame) override;
};

// The dblclick that follows a trusted click of detail 2.
MouseEvent* DoubleClickAfter(const MouseEvent& click) {
  static const InternedString* const kDoubleClick = new InternedString("dblclick");
  UIEventInit init;
  init.bubbles = click.bubbles();
  init.cancelable = click.cancelable();
  init.composed = click.composed();
  init.view = click.view();
  init.detail = click.detail();
  auto* event = MakeGarbageCollected<MouseEvent>(kDoubleClick->string(), init, click.time_stamp());
  event->set_source_capabilities(click.source_capabilities());
  event->CopyInputFrom(click);
  if (click.IsTrusted()) event->SetTrusted();
  if (click.HasFlag(kEventDefaultHandled)) event->SetFlag(kEventDefaultHandled);
  return event;
}

DispatchResult MouseEventDispatchRecord::Dispatch(const EventDispatcherFrame& frame) {
  auto* event = static_cast<MouseEvent*>(frame.event);
  // Each tree on the path sees the related target as retargeted into it, so that no listener
  // learns of a node inside a shadow tree it cannot see.
  if (EventPath* path = event->event_path())
    path->AdjustForRelatedTarget(frame.node, event->related_target());
  if (!event->IsTrusted()) return EventDispatcher::Dispatch(frame);
  if (frame.node->IsElementNode() && frame.node->IsDisabledFormControl()) {
    return kDispatchCanceledBeforeDispatch;
  }
  if (event->type().IsEmpty()) return kDispatchNotCanceled;
  DispatchResult result = EventDispatcher::Dispatch(frame);
  if (event->interned_type() != GetEventTypeNames().click || event->detail() != 2) return result;
  DispatchResult double_click = DispatchEventAtNode(
      frame.node, MakeGarbageCollected<MouseEventDispatchRecord>(DoubleClickAfter(*event)));
  return double_click != kDispatchNotCanceled ? double_click : result;
}

class PointerEventDispatchRecord final : public EventDispatchRecord {
 public:
  explicit PointerEventDispatchRecord(PointerEvent* event) : EventDispatchRecord(event) {}
  DispatchResult Dispatch(const EventDispatcherFrame& frame) override {
    auto* event = static_cast<PointerEvent*>(frame.event);
    // A pointer event the builder could not name (an unmapped mouse type or touch state) goes
    // nowhere.
    if (event->type().IsEmpty()) return kDispatchNotCanceled;
    if (EventPath* path = event->event_path())
      path->AdjustForRelatedTarget(frame.node, event->related_target());
    return EventDispatcher::Dispatch(frame);
  }
};

}  // namespace

EventDispatchRecord* CreatePointerEventDispatchRecord(PointerEvent* event) {
  return MakeGarbageCollected<PointerEventDispatchRecord>(event);
}

EventDispatchRecord* CreateMouseEventDispatchRecord(MouseEvent* event) {
  return MakeGarbageCollected<MouseEventDispatchRecord>(event);
}

}  // namespace engine
