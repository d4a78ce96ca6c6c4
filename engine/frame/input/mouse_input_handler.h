// MouseInputHandler: the mouse state of one frame between input events: where the mouse was
// last, whether a button is pressed and what the press may start, the press's node, click count
// and click element, and the press record; it dispatches the DOM mouse events with the right
// detail and decides whether a release becomes a click.
//
//   handler.HandleMousePressBookkeeping(input);        // from the frame's press path
//   handler.SetClickTarget(element);
//   handler.DispatchMouseEvent(node, mousedown, input, RefString(), nullptr, false);
//
// Flags: 0x1 no known position, 0x2 a button is pressed, 0x4 may start autoscroll, 0x8 SVG pan in
// progress, 0x10 captures dragging, 0x20 may start a drag. Owned by the frame's event handler;
// its nodes are traced through it. Main thread only.

#ifndef ENGINE_FRAME_INPUT_MOUSE_INPUT_HANDLER_H_
#define ENGINE_FRAME_INPUT_MOUSE_INPUT_HANDLER_H_

#include <stdint.h>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/nodes/document_timer.h"
#include "engine/dom/nodes/tree_change_notifier.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;
class EventTarget;
class InputDeviceCapabilities;
class InProcessFrame;
class Node;
class WrappableObject;

inline constexpr uint32_t kMouseNoKnownPosition = 0x1;
inline constexpr uint32_t kMousePressed = 0x2;
inline constexpr uint32_t kMouseMayStartAutoscroll = 0x4;
inline constexpr uint32_t kMouseSvgPan = 0x8;
inline constexpr uint32_t kMouseCapturesDragging = 0x10;
inline constexpr uint32_t kMouseMayStartDrag = 0x20;

// What an input entry point answers.
enum InputEventResult : int32_t {
  kInputNotHandled = 0,
  kInputHandledSuppressed = 1,
  kInputHandledByScript = 2,
  kInputHandledByEngine = 3,
};

// The input result of an event target's dispatch result (0, 1, 2, 3 give 0, 2, 3, 1).
InputEventResult InputEventResultOfDispatch(int32_t dispatch_result);

class MouseInputHandler;

// The boundary events of one change of the node under the mouse, from the node left to the node
// entered: mouseout and mouseleave on the left side (with the canvas region the left node stood
// for, when it was a region's control inside a canvas), mouseover and mouseenter on the entered
// side (with the region given). Made for the one change and dropped.
class MouseBoundaryNotifier {
 public:
  MouseBoundaryNotifier(MouseInputHandler* handler, const HostMouseEvent& event, Node* exited_node,
                        const RefString& exited_region, const RefString& region);
  // The whole change: out at the left node, leave at each of its flat-tree ancestors the
  // entered node does not share (innermost first), over at the entered node and enter at each
  // of its own ancestors (outermost first). Nodes no longer in a document hear nothing.
  void SendBoundaryEvents(Node* entered_node);
  void SendOut(EventTarget* target, Node* related_target);
  void SendOver(EventTarget* target, Node* related_target);
  void SendLeave(EventTarget* target, Node* related_target, bool check_for_listeners);
  void SendEnter(EventTarget* target, Node* related_target, bool check_for_listeners);
  const RefString& LeaveEventType() const;
  const RefString& EnterEventType() const;

 private:
  MouseInputHandler* handler_;
  const HostMouseEvent& event_;
  Node* exited_node_;
  RefString exited_region_;
  RefString region_;
};

class MouseInputHandler final : public TreeChangeObserver {
 public:
  explicit MouseInputHandler(InProcessFrame* frame);

  void Trace(runtime_base::GcTracer* tracer) const;

  // Back to the start: no known position, nothing pressed, no click possible.
  void Clear();
  // The record's root-frame position (floored) and screen position become the last known.
  void RememberMousePosition(const runtime_base::NativeMouseInput& event);
  // The start of a press: pressed and captures-dragging set, the position and time remembered,
  // drag and autoscroll not yet allowed; without a view, no click follows.
  void HandleMousePressBookkeeping(const runtime_base::NativeMouseInput& event);
  // The element that took the press (a click may follow at it). Its document is watched until
  // the click is settled: taking the element's subtree out of the tree forgets it, so no click
  // follows even when it is put back before the release.
  void SetClickTarget(Element* element);
  // Forgets the click: no click follows the next release.
  void InvalidateClick() {
    click_count_ = 0;
    click_element_ = nullptr;
    StopWatchingClickDocument();
  }
  // The watched document's removals: children of `node` leaving forget a click element below
  // it; `node` leaving forgets a click element it is or holds (answering whether it did).
  void OnChildrenRemoval(Node* node);
  bool OnNodeRemoval(Node* node);
  // TreeChangeObserver:
  void ChildrenWillBeRemoved(ParentNode* container) override;
  void NodeWillBeRemoved(Node* node) override;
  void DocumentGone(Document* document) override;
  // The mouse event of `type` at `target` (the pointer event first for move, down and up), its
  // detail the click count for the press, release and click types and 0 for others; nothing and
  // 0 when the target is no node, or, with `check_for_listeners`, has no listener for `type`.
  InputEventResult DispatchMouseEvent(EventTarget* target, const RefString& type,
                                      const runtime_base::NativeMouseInput& event,
                                      const RefString& region, Node* related_target,
                                      bool check_for_listeners);
  // The click after a release at `release_target`: at the click element when the release is on
  // it, else at the nearest common ancestor of both in one document; none without a click
  // count, a click element still in the document, or for a right-button release while the
  // auxiliary-click switch is off (with it on, any button but the left gives auxclick).
  InputEventResult DispatchClickAfterRelease(const MouseEventHitRecord& record,
                                             Element* release_target);
  // The engine's own press handling after mousedown was not cancelled: nothing in the view's
  // scroll corner; else whether a drag and an autoscroll may start, the press node and its
  // layout position remembered, and the press handed to the frame's selection, which selects by
  // the click count. 3 when the selection acted on it, else 0.
  InputEventResult HandleMousePressEvent(const MouseEventHitRecord& record);
  // A pan of the shown image document under way: continued by a move, finished by a release
  // (`ending`). False when none is under way.
  bool HandleSvgPan(bool ending);
  // The engine's own release handling: the frame's selection hears of it (a release at the press
  // point inside a range collapses it); handled by the engine when the selection took it.
  InputEventResult HandleMouseReleaseEvent(const MouseEventHitRecord& record);
  // Where the press was, in whole pixels of the frame's contents.
  IntPoint PressPointInContents() const;

  uint32_t flags() const { return flags_; }
  void SetFlags(uint32_t flags, bool on) { flags_ = on ? (flags_ | flags) : (flags_ & ~flags); }
  int32_t click_count() const { return click_count_; }
  void set_click_count(int32_t count) { click_count_ = count; }
  Element* click_element() const { return click_element_; }
  Node* press_node() const { return press_node_; }
  void set_press_node(Node* node);
  int32_t last_known_x() const { return last_known_x_; }
  int32_t last_known_y() const { return last_known_y_; }

 private:
  void StopWatchingClickDocument();
  InProcessFrame* frame_;
  Node* node_under_mouse_ = nullptr;
  int32_t last_known_x_ = 0;
  int32_t last_known_y_ = 0;
  float last_known_screen_x_ = 0;
  float last_known_screen_y_ = 0;
  uint32_t flags_ = kMouseNoKnownPosition;
  Node* press_node_ = nullptr;
  int32_t click_count_ = 0;
  Element* click_element_ = nullptr;
  // The document watched for the click element's removal (null: none).
  Document* click_document_ = nullptr;
  int32_t mouse_down_x_ = 0;
  int32_t mouse_down_y_ = 0;
  int64_t mouse_down_time_ = 0;
  runtime_base::NativeMouseInput mouse_down_event_ = runtime_base::MakeMouseEventRecord();
  SubpixelPair mouse_down_layout_position_;

  // The node under the mouse with its boundary events, synthetic moves, and focus on press.
 public:
  // The target of the last mouse event; boundary events are computed against it.
  Node* node_under_mouse() const { return node_under_mouse_; }
  // Makes `node` the node under the mouse; when it differs from the old one, sends mouseout and
  // mouseleave on the old side and mouseover and mouseenter on the new one (the enter and leave
  // events at each flat-tree ancestor the two do not share, the leaves innermost first and the
  // enters outermost first). A node of another document is left or entered as a whole chain.
  void SetHoveredNode(Node* node, const RefString& region, const HostMouseEvent& event);
  // A mouse move at the last known position after content moved under a still mouse: its timer
  // starts unless no position is known yet or a button is pressed (a running timer is kept).
  void ScheduleSyntheticMove();
  void StopSyntheticMoveTimer() { synthetic_move_timer_.Stop(); }
  bool synthetic_move_pending() const { return synthetic_move_timer_.IsActive(); }
  // The timer's move: a button-less move record at the last known position given to the frame's
  // move path (its result dropped); nothing without a known position or a view.
  void OnSyntheticMoveTimer();
  // Focus after a press that script did not cancel: moves the focus to the nearest element on the
  // press target's ancestor chain (crossing shadow roots to their hosts) that can take it, or
  // clears it. Answers 0 when default handling may go on and 3 when it stops: the focus change
  // failed, a delegating host settled it, or a scrollbar other than the root scroller's was
  // pressed with nothing to focus. `result` is the read-only hit test at the press point.
  InputEventResult FocusOnPress(const HitTestResult& result, InputDeviceCapabilities* capabilities);
  // For a host whose shadow root delegates focus: true when the focus is already on the host or
  // inside it, or when the element it delegates to (inside it) was focused; else false.
  bool DelegateFocusToShadowHost(Element* element);

 private:
  // The canvas region the node under the mouse was entered with (null: none).
  RefString node_under_mouse_region_;
  DocumentTimer synthetic_move_timer_;
  // --- Drags of draggable content (mouse_drag.cc) ---
 public:
  // A move with a button pressed: 3 when it was used for a drag (or would extend a selection),
  // 0 otherwise; a move without the left button ends the press.
  InputEventResult HandlePressedMove(const MouseEventHitRecord& record);
  // Finds the drag source at the press, waits for the threshold and starts the drag; true when
  // the move was used for dragging.
  bool HandleDrag(const MouseEventHitRecord& record, bool initiated_by_gesture);
  // dragstart at the source; false (data access revoked) when a listener cancelled it or the
  // source went away.
  bool StartDragIfAllowed(const MouseEventHitRecord& record);
  // Whether the root-frame point is 4 pixels or more from the press along either axis.
  bool PastDragThreshold(int32_t x, int32_t y) const;
  // The drag ended (dropped or cancelled): dragend at the source, then no source.
  void EndDragSource(const runtime_base::NativeMouseInput& event);
  InputEventResult DispatchDragSourceEvent(const RefString& type,
                                           const runtime_base::NativeMouseInput& event);
  // A drag event of `type` at `target` carrying `data_transfer` (may be null).
  InputEventResult DispatchDragEvent(const RefString& type, Node* target,
                                     const runtime_base::NativeMouseInput& event,
                                     WrappableObject* data_transfer);
  // Withdraws the drag's data access (and its drag image while one could still be set).
  void RevokeDragDataAccess();
  void ClearDragState() {
    drag_source_ = nullptr;
    drag_source_kind_ = kDragSourceNode;
  }
  Node* drag_source() const { return drag_source_; }
  // What the drag carries: a draggable node (an element, a link, an image) or the selection,
  // whose source is the node the press hit inside it.
  static constexpr int32_t kDragSourceNode = 0;
  static constexpr int32_t kDragSourceSelection = 1;
  int32_t drag_source_kind() const { return drag_source_kind_; }
  // After an edit moved the dragged content, the source (a node that went with it) is replaced.
  void ReplaceDragSource(Node* source);
  // Whether a drag this frame tree started runs inside the page (no platform drag loop took it):
  // kept by the top in-process frame's handler, whose mouse input then moves and drops it.
  bool page_drag_running() const { return page_drag_running_; }
  void set_page_drag_running(bool running) { page_drag_running_ = running; }
  // The drag's data transfer (null before a drag or without the editing layer).
  WrappableObject* drag_data_transfer() const { return drag_data_transfer_; }
  // The drag's data access: writable (2) while dragstart runs, read-only (1) afterwards, none (0)
  // once withdrawn.
  static constexpr int32_t kDragDataNoAccess = 0;
  static constexpr int32_t kDragDataReadOnly = 1;
  static constexpr int32_t kDragDataWritable = 2;
  int32_t drag_data_access() const { return drag_data_access_; }

 private:
  Node* drag_source_ = nullptr;
  int32_t drag_source_kind_ = kDragSourceNode;
  int32_t drag_data_access_ = kDragDataNoAccess;
  WrappableObject* drag_data_transfer_ = nullptr;
  bool page_drag_running_ = false;
};

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_MOUSE_INPUT_HANDLER_H_
