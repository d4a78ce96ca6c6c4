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
// A key record (HandleKeyInput) is dispatched as a KeyboardEvent at the document's default event
// target: the focused element, else the body, else the document element.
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
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/input/mouse_input_handler.h"
#include "engine/frame/input/scroll_input_handler.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class InProcessFrame;
class Node;
class Scrollbar;

class FrameEventHandler {
 public:
  explicit FrameEventHandler(InProcessFrame* frame);

  void Trace(runtime_base::GcTracer* tracer) const;
  // Back to the state of a new frame (before and after a view is replaced, and at detach).
  void Clear();

  // One mouse record: a button down is a press, a button up a release, a move only updates the
  // known position (0); other kinds are not handled (0).
  InputEventResult HandleMouseInput(const runtime_base::NativeMouseInput& event);
  InputEventResult HandleMousePressEvent(const runtime_base::NativeMouseInput& event);
  InputEventResult HandleMouseReleaseEvent(const runtime_base::NativeMouseInput& event);

  // One key record: a key down, a key up or a character becomes keydown, keyup or keypress at
  // the default event target; handled by script (2) when a listener cancelled it, else not
  // handled (0, also without a document or a target). A key down or a character is a user
  // gesture.
  InputEventResult HandleKeyInput(const runtime_base::KeyEventRecord& event);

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
  // Chooses the cursor again after a short delay, unless that is already pending.
  void ScheduleCursorRefresh();
  bool hover_refresh_pending() const { return hover_timer_.IsActive(); }
  bool cursor_refresh_pending() const { return cursor_timer_.IsActive(); }
  // The hover timer's work: a move hit test at the last known position that updates the hover
  // chain and dispatches nothing.
  void OnHoverTimer();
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
  // FIXME(merge): built by the pointer/keys road. Until then: the node under the mouse follows
  // the target and the mouse event goes out (with its pointer event first for move, down, up).
  InputEventResult SendMouseAsPointer(const RefString& type, Node* target, const RefString& region,
                                      const runtime_base::NativeMouseInput& event,
                                      Node** last_node);
  // FIXME(merge): built by the gestures road (the cursor). Until then the timer chooses nothing.
  void OnCursorTimer() {}

  DocumentTimer hover_timer_;
  DocumentTimer cursor_timer_;
  // The owner element of the child frame that received the last move (the frame is found
  // through it, so a frame gone meanwhile is never reached).
  Element* last_subframe_owner_ = nullptr;
  Node* move_release_capture_node_ = nullptr;
  base::RefPtr<UserGestureToken> press_gesture_token_;

  // Scrollbars under the mouse (frame_event_handler_scrollbars.cc): a press on one goes to it, a
  // move while it is pressed drags it, and the release ends the drag; the last one the mouse came
  // over hears when the mouse leaves it.
 public:
  // The scrollbar last told that the mouse entered it, or null (also once it is gone).
  Scrollbar* last_scrollbar_under_mouse() const { return last_scrollbar_under_mouse_.get(); }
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
  // `event`'s position in `scrollbar`'s own space.
  IntPoint PointInScrollbar(const Scrollbar& scrollbar,
                            const runtime_base::NativeMouseInput& event) const;

  base::WeakLink<Scrollbar> last_scrollbar_under_mouse_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_FRAME_EVENT_HANDLER_H_
