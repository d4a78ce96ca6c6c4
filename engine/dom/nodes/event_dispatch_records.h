// What the node tree fills the event classes' hooks with (engine/dom/events/event_node_hooks.h):
// the dispatch records of the kinds of events whose dispatch through a tree does more than the
// plain one, and the answers about node targets. Main thread only.

#ifndef ENGINE_DOM_NODES_EVENT_DISPATCH_RECORDS_H_
#define ENGINE_DOM_NODES_EVENT_DISPATCH_RECORDS_H_

#include <stdint.h>

#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Event;
class EventDispatchRecord;
class EventPath;
class EventTarget;
class ExecutionContext;
class DragEvent;
class FocusEvent;
class MouseEvent;
class Node;
class PointerEvent;
class TouchEvent;

// New records on the collected heap, for MouseEvent::CreateDispatchRecord and the others.
EventDispatchRecord* CreateMouseEventDispatchRecord(MouseEvent* event);
EventDispatchRecord* CreatePointerEventDispatchRecord(PointerEvent* event);
EventDispatchRecord* CreateFocusEventDispatchRecord(FocusEvent* event);
EventDispatchRecord* CreateDragEventDispatchRecord(DragEvent* event);
EventDispatchRecord* CreateTouchEventDispatchRecord(TouchEvent* event);

// IsDocumentLevelTarget, NodeNameOf and CountDocumentFeatureUse of
// engine/dom/events/node_target_queries.h.
bool IsDocumentLevelTargetInTree(const EventTarget* target);
RefString NodeNameInTree(const Node& node);
void CountDocumentFeatureUseInTree(ExecutionContext* context, uint16_t feature_id);
// ScrollOffsetInCssPixels of engine/dom/events/mouse_event.h.
void ScrollOffsetOfView(EventTarget* view, double* x, double* y);
// Event::ComposedPath and Event::WindowOfPath (event_path.cc).
BufferVector<EventTarget*> ComposedPathOfEvent(const Event* event, bool keep_after_dispatch);
EventTarget* WindowOfEventPath(const EventPath* path);
// MouseEvent::ViewZoomFactor and the offset position of MouseEvent (mouse_event_positions.cc).
float ZoomFactorOfView(EventTarget* view);
bool OffsetInTargetBox(const MouseEvent* event, Node* node, double* x, double* y);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_EVENT_DISPATCH_RECORDS_H_
