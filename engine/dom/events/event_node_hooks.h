// EventNodeHooks: what the event classes ask of the node tree, which lies above them: the dispatch
// record each kind of event makes for its dispatch through a tree, the questions about node
// targets of node_target_queries.h, an event's composed path and the window its path ends at, and
// a view's scroll offset and zoom and a mouse event's position in its target's box. The node tree
// fills the record in while the program starts (engine/dom/nodes/event_dispatcher.cc), so that no
// unit of the events' folder names its code.
//
//   EventDispatchRecord* record = engine::GetEventNodeHooks().create_mouse_record(event);
//
// Written once during static initialisation and only read after it, so any thread may read it.

#ifndef ENGINE_DOM_EVENTS_EVENT_NODE_HOOKS_H_
#define ENGINE_DOM_EVENTS_EVENT_NODE_HOOKS_H_

#include <stdint.h>

#include "base/check/check.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class DragEvent;
class Event;
class EventPath;
class EventDispatchRecord;
class EventTarget;
class ExecutionContext;
class FocusEvent;
class MouseEvent;
class Node;
class PointerEvent;
class TouchEvent;

struct EventNodeHooks {
  // The dispatch records of Event::CreateDispatchRecord and of its overrides.
  EventDispatchRecord* (*create_record)(Event* event) = nullptr;
  EventDispatchRecord* (*create_mouse_record)(MouseEvent* event) = nullptr;
  EventDispatchRecord* (*create_pointer_record)(PointerEvent* event) = nullptr;
  EventDispatchRecord* (*create_focus_record)(FocusEvent* event) = nullptr;
  EventDispatchRecord* (*create_drag_record)(DragEvent* event) = nullptr;
  EventDispatchRecord* (*create_touch_record)(TouchEvent* event) = nullptr;
  // IsDocumentLevelTarget, NodeNameOf and CountDocumentFeatureUse of node_target_queries.h.
  bool (*is_document_level_target)(const EventTarget* target) = nullptr;
  RefString (*node_name_of)(const Node& node) = nullptr;
  void (*count_document_feature_use)(ExecutionContext* context, uint16_t feature_id) = nullptr;
  // ScrollOffsetInCssPixels of mouse_event.h.
  void (*scroll_offset_in_css_pixels)(EventTarget* view, double* x, double* y) = nullptr;
  // The work of Event::ComposedPath and Event::WindowOfPath over the event's path.
  BufferVector<EventTarget*> (*composed_path)(const Event* event,
                                              bool keep_after_dispatch) = nullptr;
  EventTarget* (*window_of_path)(const EventPath* path) = nullptr;
  // MouseEvent::ViewZoomFactor of `view`; and the position of `event` in the box of `node`, the
  // target, in CSS pixels (false when the node has no box), for MouseEvent's offset position.
  float (*view_zoom_factor)(EventTarget* view) = nullptr;
  bool (*offset_in_target_box)(const MouseEvent* event, Node* node, double* x,
                               double* y) = nullptr;
};

namespace event_node_hooks_internal {
extern constinit EventNodeHooks g_hooks;
}  // namespace event_node_hooks_internal

// The record; a program without the node tree has none filled in, a fatal trap at its first use.
inline const EventNodeHooks& GetEventNodeHooks() {
  KILN_CHECK(event_node_hooks_internal::g_hooks.create_record != nullptr,
             "the node tree has not filled in the event classes' hooks");
  return event_node_hooks_internal::g_hooks;
}

// Fills the record in; called once, by the node tree, while the program starts.
inline void SetEventNodeHooks(const EventNodeHooks& hooks) {
  event_node_hooks_internal::g_hooks = hooks;
}

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_EVENT_NODE_HOOKS_H_
