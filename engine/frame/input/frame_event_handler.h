// FrameEventHandler: where platform mouse input enters the document engine for one in-process
// frame: a press hit-tests the frame and dispatches mousedown at the node under it, a release
// dispatches mouseup and, when it ends a press on the same element (or under a common
// ancestor), click. Each entry point answers an input result (0 not handled, 1 handled and
// suppressed, 2 handled by script, 3 handled by the engine).
//
//   runtime_base::NativeMouseInput press = runtime_base::MakeNativeMouseInput(
//       runtime_base::kInputButtonDown, 40, 30, 40, 30, runtime_base::kMouseButtonLeft, 1,
//       runtime_base::kModifierLeftButton, runtime_base::CurrentInputTimeStamp());
//   frame->event_handler().HandleMouseInput(press);     // mousedown at the box under (40, 30)
//
// A key record (KeyEvent) goes through the key handler: keydown, keypress and keyup at the
// keyboard event target, then the engine's own key handling (focus steps, scrolling).
//
// A move updates the hover chain and the node under the mouse (mouseover, mouseenter, mouseout,
// mouseleave) and dispatches mousemove; presses, moves and releases over an iframe go on in its
// frame's handler; a press that script does not cancel moves the focus.
//
// A press on a scrollbar of the frame's view goes to the scrollbar (its thumb drags with the
// moves that follow, its track pages), and mousedown still reaches the node under it; the
// release sends mouseup but no click.
//
// Owned by its InProcessFrame, which traces it. Drags and selection come with their own input
// paths. Main thread only.

#ifndef ENGINE_FRAME_INPUT_FRAME_EVENT_HANDLER_H_
#define ENGINE_FRAME_INPUT_FRAME_EVENT_HANDLER_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/nodes/document_timer.h"
#include "engine/frame/cursor_choice.h"
#include "engine/frame/frame_input.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/input/gesture_input_handler.h"
#include "engine/frame/input/key_input_handler.h"
#include "engine/frame/input/mouse_input_handler.h"
#include "engine/frame/input/pointer_input_handler.h"
#include "engine/frame/input/scroll_input_handler.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class InProcessFrame;
class Node;
class Scrollbar;

class FrameEventHandler final : public FrameInput {
 public:
  explicit FrameEventHandler(InProcessFrame* frame);

  void Trace(runtime_base::GcTracer* tracer) const override;
  // Back to the state of a new frame (before and after a view is replaced, and at detach).
  void Clear() override;
  void ScheduleSyntheticMouseMove() override { mouse_.ScheduleSyntheticMove(); }
  bool KnowsMousePosition() const override { return (mouse_.flags() & kMouseNoKnownPosition) == 0; }
  HitTestResult HitTestAtContentPoint(const SubpixelPair& point, uint32_t request_flags) override {
    return HitTestFrameAtContentPoint(*frame_, point, request_flags);
  }

  // One mouse record: a button down is a press, a button up a release, a move only updates the
  // known position (0); other kinds are not handled (0).
  InputEventResult HandleMouseInput(const runtime_base::NativeMouseInput& event);
  InputEventResult HandleMousePressEvent(const runtime_base::NativeMouseInput& event);
  InputEventResult HandleMouseReleaseEvent(const runtime_base::NativeMouseInput& event);

  MouseInputHandler& mouse() { return mouse_; }
  // Scrolling by keys, editing commands and scroll gestures, and resize-corner drags.
  ScrollInputHandler& scroll() { return scroll_; }
  Node* capture_node() const { return capture_node_; }

 private:
  // The capture node when set, else `target` (a text node's flat-tree parent in its place).
  EventTarget* CaptureOrTarget(Node* target) const;

  InProcessFrame* frame_;
  Node* capture_node_ = nullptr;
  bool capture_from_subframe_ = false;
  MouseInputHandler mouse_;
  ScrollInputHandler scroll_;

  // Moves, leaves and hover, presses and releases in child frames, the hover and cursor timers,
  // and the press's user gesture.
 public:
  // A mouse move: remembers the position, updates the hover chain, the node under the mouse
  // (boundary events) and the child frame under the mouse, and dispatches mousemove at the
  // capture node or the node hit (in a child frame when the point is over one). `last_node`,
  // when given, receives the node mousemove went to.
  InputEventResult HandleMouseMoveEvent(const runtime_base::NativeMouseInput& event,
                                        Node** last_node = nullptr);
  // The mouse left the frame's view: the hover chain is cleared (a child frame under the mouse
  // is left too); no event result.
  void HandleMouseLeave(const runtime_base::NativeMouseInput& event);
  // The shared move: `result_out` (may be null) receives the hit test; with `only_update_hover`
  // nothing is hit-tested and the hover chain is cleared.
  InputEventResult HandleMouseMoveOrLeave(const runtime_base::NativeMouseInput& event,
                                          Node** last_node, HitTestResult* result_out,
                                          bool only_update_hover);
  // Mouse event `type` at the capture node when set, else at `target` (a text node's flat-tree
  // parent in its place); the node under the mouse follows it first.
  InputEventResult DispatchMouseEventToCaptureOrTarget(const RefString& type, Node* target,
                                                       const RefString& region,
                                                       const runtime_base::NativeMouseInput& event,
                                                       Node** last_node);
  // The in-process frame shown by `node` when it is a frame owner with a box and its frame has a
  // view; else null (also for null).
  static InProcessFrame* ChildFrameOfTarget(Node* node);
  // Re-runs the hover part of a move at the last known position in a task of its own, unless one
  // is pending or no position is known yet (element state changes call it).
  void ScheduleHoverRefresh();
  // Chooses the cursor again after a short delay (after a layout under a still mouse), unless
  // that is already pending.
  void ScheduleCursorRefresh() override;
  bool hover_refresh_pending() const { return hover_timer_.IsActive(); }
  bool cursor_refresh_pending() const { return cursor_timer_.IsActive(); }
  // The hover timer's work: a move hit test at the last known position that updates the hover
  // chain and dispatches nothing.
  void OnHoverTimer();
  // A list-based test over frame owners lists what an area test of the same box finds in their
  // in-process child frames too (deepest frames nested up to a fixed depth).
  static void ListChildFrameNodes(InProcessFrame& frame, HitTestResult& result, int32_t depth);
  // What lies under `point` (this frame's content, layout units), tested from the local root;
  // `padding` (layout units, truncated to whole pixels) makes it an area test. Unless the request
  // is read-only, the hover and active chains follow.
  HitTestResult HitTestAtPoint(const SubpixelPair& point, uint32_t request_flags,
                               const SubpixelPair& padding);
  // The child frame that received the last move, through its owner element; null when none.
  InProcessFrame* last_subframe_under_mouse() const;
  // On a local root: the gesture token of the last press in its frame tree, reused by the
  // matching release.
  UserGestureToken* press_gesture_token() const { return press_gesture_token_.get(); }

 private:
  // The press's child frame road: the child's result (3 for 0), with the owner element as the
  // capture node while the child captures dragging.
  InputEventResult PassPressToSubframe(const runtime_base::NativeMouseInput& event, Node* owner,
                                       InProcessFrame* child);
  // The mouse event `type` at `target` through the pointer handler: the pointer event first (at
  // the pointer's capture target when one is set), then the mouse event unless the page held
  // mouse events back; `last_node` (may be null) receives the node under the mouse after it.
  InputEventResult SendMouseAsPointer(const RefString& type, Node* target, const RefString& region,
                                      const runtime_base::NativeMouseInput& event,
                                      Node** last_node);

  DocumentTimer hover_timer_;
  DocumentTimer cursor_timer_;
  // The owner element of the child frame that received the last move (the frame is found
  // through it, so a frame gone meanwhile is never reached).
  Element* last_subframe_owner_ = nullptr;
  Node* move_release_capture_node_ = nullptr;
  base::RefPtr<UserGestureToken> press_gesture_token_;

  // Keys, access keys, pointer capture and touch (frame_event_handler_keys.cc).
 public:
  // One key record through the key handler (KeyInputHandler::HandleKeyEvent), and its access
  // key alone.
  InputEventResult KeyEvent(const HostKeyEvent& event);
  bool HandleAccessKey(const HostKeyEvent& event);
  // Text from typing or an input method: a trusted textInput event of `input_kind` (0 typed or
  // committed text, 1 a line break, 2 composed text, 3 a paste) for the frame's window, coming
  // from `underlying_event` (may be null), dispatched at the document's keyboard event target
  // (the focused element, else the body or the document element). `before_input_sent` says the
  // caller told the page of the text already, so its default handling asks nothing more. True
  // when the event's default action handled it; false without a document or a target.
  bool HandleTextInput(const RefString& text, Event* underlying_event, int32_t input_kind,
                       bool before_input_sent);
  KeyInputHandler& keys() { return keys_; }
  PointerInputHandler& pointer() { return pointer_; }
  // Whether `pointer_id` is a touch pointer active on this frame that the local root's pointer
  // handler tracks (never for the local root itself).
  bool PointerActiveInLocalRoot(int32_t pointer_id);
  // An element's pointer capture, at the pointer handler that tracks the pointer: this frame's,
  // or its local root's while the pointer is active there.
  void SetPointerCapture(int32_t pointer_id, EventTarget* element);
  void ReleasePointerCapture(int32_t pointer_id, EventTarget* element);
  bool HasPointerCapture(int32_t pointer_id, const EventTarget* element);
  // One touch record (with the records it stands for) through the pointer handler.
  InputEventResult HandleTouchEvent(const HostTouchEvent& event,
                                    const std::vector<HostTouchEvent>& coalesced);
  // The key handler's and the pointer handler's part of Trace and Clear.
  void TraceKeysAndPointers(runtime_base::GcTracer* tracer) const;
  void ClearKeysAndPointers();

 private:
  KeyInputHandler keys_{frame_, &scroll_};
  PointerInputHandler pointer_{frame_, &mouse_};
  // The handler that tracks `pointer_id`: this one, or its local root's.
  FrameEventHandler& PointerTrackingHandler(int32_t pointer_id);

  // --- Cursors, gestures, wheel, context menus and drags (cursor_selection.cc) ---
 public:
  // The cursor for what `result` hit: no change during a resize-corner drag or a middle-button
  // autoscroll, or when the frame has no page; else the layout object's, the style's first usable
  // custom image (at most 128 x 128 pixels at its scale), the style's keyword, or for auto the
  // context rules of ChooseAutoCursor.
  CursorChoice ChooseCursor(const HitTestResult& result);
  // The auto rules: the hand over a link or an image button that is not editable, unless a
  // selection drag may start; the given I-beam over editable content or text that can start a
  // selection, and while a selection is being dragged; else the arrow.
  CursorChoice ChooseAutoCursor(const HitTestResult& result, Node* node, PlatformCursor i_beam);
  bool WantsHandCursor(Node* node, bool over_link) const;
  bool WantsTextCursor(Node* node, const HitTestResult& result) const;
  // The timer's work: hit-tests the last known mouse position read-only and sets the cursor the
  // hit frame's handler chooses on this frame's view.
  void OnCursorTimer();
  // Stand-in for the selection controller's may-start-select flag (set by a press in selectable
  // content, cleared by the release), which the editing work replaces with the controller's own.
  // FIXME: nothing sets it until the selection controller exists; tests set it by hand.
  bool selection_may_start() const { return selection_may_start_; }
  void set_selection_may_start(bool may_start) { selection_may_start_ = may_start; }

  // Wheel, gestures and context menus (frame_event_handler_gestures.cc).
  // A wheel record: dispatched as wheel at the node under it (a text node's parent; the child
  // frame's handler when that node shows one, which marks this frame's loader record as having
  // handled input); when no listener cancelled it, it scrolls as a scroll gesture would.
  InputEventResult HandleWheelEvent(const runtime_base::WheelEventRecord& event);
  // A gesture record: scroll gestures go to the scroll handler, others are targeted and handled
  // by the gesture handler of the target's frame.
  InputEventResult HandleGestureEvent(const runtime_base::GestureEventRecord& event);
  // The gesture with the hit test of its target; unless `read_only`, hover and active follow the
  // target, except that a tap too soon after its show press defers the active state.
  TargetedGestureEvent TargetGesture(const runtime_base::GestureEventRecord& event, bool read_only);
  InputEventResult HandleGestureEventInFrame(const TargetedGestureEvent& gesture);
  // Touch adjustment: whether the page's settings ask for it and the gesture's contact area has
  // a size.
  bool WantsTouchAdjustment(const runtime_base::GestureEventRecord& event) const;
  // The gesture hit-tested with `request_flags` (always read-only): with touch adjustment, an
  // area test around the finger, the gesture moved onto the node it most likely meant and that
  // point tested again in the node's frame; else a point test.
  TargetedGestureEvent HitForGesture(const runtime_base::GestureEventRecord& event,
                                     uint32_t request_flags);
  // With touch adjustment, moves `gesture` onto the clickable node (taps) or the node with a
  // menu (long presses, long and two-finger taps) nearest the finger among those `result`'s
  // area test listed, and makes `result` a point result on that node; other kinds stay.
  void AdjustTouchTarget(TargetedGestureEvent& gesture, HitTestResult& result);
  // The searches: `touch_centre` is the finger's root-frame position; `node_out` and
  // `adjusted_point` (root frame) receive the node and the point on it. A clickable node is not
  // looked for over a scrollbar.
  bool ClickableNodeNearHit(const HitTestResult& result, IntPoint touch_centre, Node** node_out,
                            IntPoint* adjusted_point);
  bool ContextMenuNodeNearHit(const HitTestResult& result, IntPoint touch_centre, Node** node_out,
                              IntPoint* adjusted_point);
  InputEventResult HandleGestureScrollEvent(const runtime_base::GestureEventRecord& event);
  bool IsScrollGestureInProgress() const;
  // Dispatches contextmenu for `event` at the capture node, else `override_target`, else the node
  // under the event; the press is over.
  InputEventResult SendContextMenuEvent(const runtime_base::NativeMouseInput& event,
                                        Element* override_target);
  // The context-menu key: contextmenu at `override_target` or the focused element (at its
  // centre), else at the document one pixel inside the visible area's top-left corner.
  InputEventResult ShowKeyboardContextMenu(Element* override_target);
  // The deferred active state of a quick tap: the element becomes active now.
  void OnActiveIntervalTimer();
  GestureInputHandler& gesture() { return gesture_; }
  Element* deferred_active_element() const { return deferred_active_element_; }
  // Drag and drop (mouse_drag.cc): whether a long press on `gesture`'s target starts a drag.
  bool HandleLongPressDragStart(const TargetedGestureEvent& gesture);
  // The drag moved to `event`'s position: dragenter at a new target (after drag at the source),
  // dragleave at the old one, dragover at the same one; into child frames through their owners.
  InputEventResult UpdateDragTarget(const runtime_base::NativeMouseInput& event);
  // The drag left the page: dragleave at the target. Either way the target and capture go.
  void CancelDrop(const runtime_base::NativeMouseInput& event);
  // drop at the target.
  InputEventResult PerformDrop(const runtime_base::NativeMouseInput& event);
  // The drag ended: dragend at its source, in whichever frame under `event` holds it.
  void EndDragSource(const runtime_base::NativeMouseInput& event);
  Node* drag_target() const { return drag_target_; }
  // After a drop into editable content moved the dragged selection, a drag source that left the
  // document with it is replaced by `root_editable`, the element the content went into, so that
  // dragend still reaches the page.
  void ResetDragAfterEditDrag(Element* root_editable);

 private:
  // Before a tap: the mouse's node under it is moved along the frames from this one to the
  // tapped node's, so the frames left hear leave events and the ones entered enter events (at
  // their owner elements).
  void RetargetMouseToGestureNode(const TargetedGestureEvent& gesture);
  void ApplyGestureHoverAndActive(uint32_t request_flags, Element* element);

  GestureInputHandler gesture_{frame_};
  Node* drag_target_ = nullptr;
  bool drag_target_entered_ = false;
  Element* deferred_active_element_ = nullptr;
  DocumentTimer active_interval_timer_;
  bool active_interval_timer_bound_ = false;
  bool selection_may_start_ = false;
  // Scrollbars under the mouse (frame_event_handler_scrollbars.cc): a press on one goes to it, a
  // move while it is pressed drags it, and the release ends the drag; the last one the mouse came
  // over hears when the mouse leaves it.
 public:
  // The scrollbar last told that the mouse entered it, or null (also once it is gone).
  Scrollbar* last_scrollbar_under_mouse() const { return last_scrollbar_under_mouse_.get(); }
  // A root-frame position, or `event`'s, in `scrollbar`'s own space.
  IntPoint PointInScrollbar(const Scrollbar& scrollbar, float x, float y) const;
  IntPoint PointInScrollbar(const Scrollbar& scrollbar,
                            const runtime_base::NativeMouseInput& event) const {
    return PointInScrollbar(scrollbar, event.x, event.y);
  }
  // A move over `scrollbar` (null: none): when it differs from the last one, the last one hears
  // that the mouse left and, with `set_last`, the new one that it entered. The last one becomes
  // `scrollbar` with `set_last`, else none.
  void TrackScrollbarUnderMouse(Scrollbar* scrollbar, bool set_last);
  // A press: the record's scrollbar becomes the last one under the mouse; when it takes the press
  // (an enabled scrollbar, the left button), the frame notes a user's scroll and the scrollbar is
  // pressed at the event's point. Whether the scrollbar took it.
  bool PressOnScrollbar(const MouseEventHitRecord& record);
  // The node under the mouse went from `old_node` to `new_node` (either may be null): where the
  // mouse crossed from one document into another (or out of all), the view of each side's
  // document hears whether the mouse is over its contents now.
  void NoteHoverChangeInScrollableAreas(Node* old_node, Node* new_node);

 private:
  // A move while a button is pressed over the last scrollbar: the scrollbar takes it (dragging
  // its thumb) and true; else false and nothing happens.
  bool MoveOnPressedScrollbar(const runtime_base::NativeMouseInput& event);
  // A button-less move over the record's scrollbar: its hovered part follows.
  void MoveOverScrollbar(const MouseEventHitRecord& record);
  // A release while a scrollbar is the last under the mouse: no click follows, the scrollbar is
  // let go, and mouseup goes to the capture node or the node under the mouse.
  InputEventResult ReleaseOnScrollbar(const runtime_base::NativeMouseInput& event);
  // The press path after focus: a press that hit a scrollbar is tested again (active, read-only)
  // into `record`, as the listeners may have moved things.
  void RetestPressOnScrollbar(MouseEventHitRecord& record);
  // The same (active, read-only) for a press whose target is gone from the tree meanwhile (or
  // was a fragment or none), before the scrollbar and the engine's own press handling read it.
  void RetestPressWithoutTarget(MouseEventHitRecord& record);
  // The scrollable areas under a move hear that the mouse moved over their contents: the view's
  // own.
  void NoteMouseMoveInContentAreas(const HitTestResult& result);

  base::WeakLink<Scrollbar> last_scrollbar_under_mouse_;
};

// Every in-process frame's input side is its event handler (the maker frame_event_handler.cc
// installs).
inline FrameEventHandler& InProcessFrame::event_handler() const {
  return static_cast<FrameEventHandler&>(*event_handler_);
}

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_FRAME_EVENT_HANDLER_H_
