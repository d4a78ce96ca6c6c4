// The dispatch entries and phases of events at nodes, and the plain record an event makes for
// its dispatch (see event_dispatcher.h).

#include "engine/dom/events/event_node_hooks.h"
#include "engine/dom/nodes/event_dispatch_records.h"
#include "engine/dom/nodes/event_dispatcher.h"

#include <unordered_set>

#include "base/trace/trace_scope.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_hooks.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_path.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

constexpr char kEventTraceCategory[] = "kiln.engine";

bool PropagationStopped(const Event& event) {
  return event.HasFlag(kEventPropagationStopped | kEventImmediatePropagationStopped);
}

// The node an event at `node` is targeted at: a pseudo-element's events go to its element.
Node* DispatchTargetNode(Node* node) {
  if (node->PseudoElementKind() == 0) return node;
  Node* element = node->parentElement();
  return element != nullptr ? element : node;
}

// Runs the window's listeners, the event seen from the window.
void FireAtWindow(const EventPath& path, Event* event) {
  event->SetTarget(path.window_target());
  event->SetCurrentTarget(path.window());
  path.window()->FireListeners(event);
}

}  // namespace

// EventDispatchRecord. --------------------------------------------------------------------------

EventDispatchRecord* EventDispatchRecord::Create(Event* event) {
  return MakeGarbageCollected<EventDispatchRecord>(event);
}

// The event classes make their dispatch records, and ask about node targets, through these.
[[maybe_unused]] const bool kEventNodeHooksFilledIn = [] {
  SetEventNodeHooks({.create_record = &EventDispatchRecord::Create,
                     .create_mouse_record = &CreateMouseEventDispatchRecord,
                     .create_pointer_record = &CreatePointerEventDispatchRecord,
                     .create_focus_record = &CreateFocusEventDispatchRecord,
                     .create_drag_record = &CreateDragEventDispatchRecord,
                     .create_touch_record = &CreateTouchEventDispatchRecord,
                     .is_document_level_target = &IsDocumentLevelTargetInTree,
                     .node_name_of = &NodeNameInTree,
                     .count_document_feature_use = &CountDocumentFeatureUseInTree,
                     .scroll_offset_in_css_pixels = &ScrollOffsetOfView,
                     .composed_path = &ComposedPathOfEvent,
                     .window_of_path = &WindowOfEventPath,
                     .view_zoom_factor = &ZoomFactorOfView,
                     .offset_in_target_box = &OffsetInTargetBox});
  return true;
}();

DispatchResult EventDispatchRecord::Dispatch(const EventDispatcherFrame& frame) {
  return EventDispatcher::Dispatch(frame);
}

void EventDispatchRecord::Trace(GcTracer* tracer) const { tracer->TraceMember(event_); }

// Entries. --------------------------------------------------------------------------------------

DispatchResult DispatchEventAtNode(Node* node, EventDispatchRecord* record) {
  KILN_TRACE_SCOPE(kEventTraceCategory, "DispatchEventAtNode");
  Document* document = node->document();
  FrameView* view = document != nullptr && document->frame() != nullptr
                        ? DomServices::Current().frame->ViewOf(document->frame())
                        : nullptr;
  EventDispatcherFrame frame{node, record->event(), view};
  record->event()->ResetEventPath(node);
  return record->Dispatch(frame);
}

namespace {

// The nodes whose simulated click is running (main thread only; each is held by its caller for
// the length of its click).
std::unordered_set<const Node*>& NodesInSimulatedClick() {
  static auto* nodes = new std::unordered_set<const Node*>();
  return *nodes;
}

}  // namespace

void DispatchSimulatedClick(Node* node, Event* underlying, SimulatedClickEvents events,
                            SimulatedClickCreation creation) {
  if (node->IsElementNode() && node->IsDisabledFormControl()) return;
  if (!NodesInSimulatedClick().insert(node).second) return;
  static const InternedString over("mouseover");
  static const InternedString press("mousedown");
  static const InternedString release("mouseup");
  Document* document = node->document();
  EventTarget* window = document != nullptr && DomServices::Current().html != nullptr
                            ? DomServices::Current().html->WindowOf(*document)
                            : nullptr;
  auto dispatch = [&](const InternedString& type) {
    MouseEvent* event = MouseEvent::CreateSimulated(
        type.string(), window, underlying,
        creation == SimulatedClickCreation::kFromUserAgent ? kSimulatedByUserAgent
                                                           : kSimulatedByScript);
    DispatchEventAtNode(node, EventDispatchRecord::Create(event));
  };
  auto set_active = [&](bool active) {
    if (node->IsElementNode()) static_cast<Element*>(node)->SetActive(active);
  };
  if (events == SimulatedClickEvents::kOverPressAndRelease) dispatch(over);
  if (events != SimulatedClickEvents::kClickOnly) {
    dispatch(press);
    set_active(true);
    dispatch(release);
  }
  set_active(false);
  dispatch(GetEventTypeNames().click);
  NodesInSimulatedClick().erase(node);
}

void DispatchEventOrQueue(Node* node, EventDispatchRecord* record) {
  node = DispatchTargetNode(node);
  record->event()->SetTarget(node);
  DeferredEventQueue* queue = DeferredEventQueue::Get();
  if (queue->depth() == 0) {
    DispatchEventAtNode(node, record);
    return;
  }
  queue->Append(record);
}

// Phases. ---------------------------------------------------------------------------------------

DispatchResult EventDispatcher::Dispatch(const EventDispatcherFrame& frame) {
  KILN_TRACE_SCOPE(kEventTraceCategory, "EventDispatcher::Dispatch");
  Event* event = frame.event;
  EventPath* path = event->event_path();
  if (path == nullptr || path->empty()) return kDispatchNotCanceled;
  path->EnsureWindowContext();
  Node* node = frame.node;
  event->SetTarget(DispatchTargetNode(node));
  void* pre_dispatch_value = node->PreDispatchEventHandler(event);
  // Capturing, the target, bubbling; a stop ends the phases.
  if (!PropagationStopped(*event) && !DispatchAtCapturing(frame)) {
    event->set_event_phase(kEventPhaseAtTarget);
    path->at(0).HandleLocalEvents(event);
    if (!PropagationStopped(*event)) DispatchAtBubbling(frame);
  }
  PostProcess(frame, pre_dispatch_value);
  // Scripts see the target the window saw once the dispatch is over.
  event->SetTarget(path->window_target());
  event->SetCurrentTarget(nullptr);
  return DispatchResultOf(*event);
}

bool EventDispatcher::DispatchAtCapturing(const EventDispatcherFrame& frame) {
  Event* event = frame.event;
  const EventPath& path = *event->event_path();
  event->set_event_phase(kEventPhaseCapturing);
  if (path.window() != nullptr) {
    FireAtWindow(path, event);
    if (PropagationStopped(*event)) return true;
  }
  // Outermost first; entries where their scope's target is wait for phase 2 in bubbling.
  for (uint32_t i = path.size() - 1; i > 0; --i) {
    const EventPathEntry& entry = path.at(i);
    if (entry.IsAtScopeTarget()) continue;
    entry.HandleLocalEvents(event);
    if (PropagationStopped(*event)) return true;
  }
  return false;
}

void EventDispatcher::DispatchAtBubbling(const EventDispatcherFrame& frame) {
  Event* event = frame.event;
  const EventPath& path = *event->event_path();
  for (uint32_t i = 1; i < path.size(); ++i) {
    const EventPathEntry& entry = path.at(i);
    if (entry.IsAtScopeTarget()) {
      // A retargeted target in an enclosing tree hears the event at phase 2, bubbling or not.
      event->set_event_phase(kEventPhaseAtTarget);
    } else if (event->bubbles() && !PropagationStopped(*event)) {
      event->set_event_phase(kEventPhaseBubbling);
    } else {
      continue;
    }
    entry.HandleLocalEvents(event);
    if (PropagationStopped(*event)) return;
  }
  if (event->bubbles() && !PropagationStopped(*event) && path.window() != nullptr) {
    event->set_event_phase(kEventPhaseBubbling);
    FireAtWindow(path, event);
  }
}

void EventDispatcher::PostProcess(const EventDispatcherFrame& frame, void* pre_dispatch_value) {
  Event* event = frame.event;
  Node* node = frame.node;
  event->SetTarget(DispatchTargetNode(node));
  event->ClearFlag(kEventPropagationStopped | kEventImmediatePropagationStopped);
  event->set_event_phase(kEventPhaseNone);
  event->SetCurrentTarget(nullptr);
  // FIXME: a click also tells the document's node-observer cache which node was clicked, once
  // that cache exists.
  bool is_click = event->IsMouseEvent() && event->interned_type() == GetEventTypeNames().click;
  node->PostDispatchEventHandler(event, pre_dispatch_value);
  // FIXME: an untrusted press on the one element kind whose frame setting allows it also runs
  // default handlers (and is counted), once mouse events and frame settings exist.
  bool defaults_allowed = !CurrentEventHooks().only_trusted_events_run_default_handlers ||
                          event->IsTrusted() || is_click;
  if (!defaults_allowed || event->HasFlag(kEventCanceled | kEventDefaultHandled)) return;
  // Default handlers run from the target outward, whatever the propagation flags say.
  node->WillCallDefaultEventHandler(event);
  node->DefaultEventHandler(event);
  if (event->HasFlag(kEventDefaultHandled) || !event->bubbles()) return;
  const EventPath& path = *event->event_path();
  for (uint32_t i = 1; i < path.size(); ++i) {
    Node* outer = path.at(i).node;
    outer->WillCallDefaultEventHandler(event);
    outer->DefaultEventHandler(event);
    if (event->HasFlag(kEventDefaultHandled)) return;
  }
}

}  // namespace engine
