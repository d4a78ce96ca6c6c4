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
// Owned by its InProcessFrame, which traces it. Moves, hover, drags, scrollbars, child frames,
// focus on press and selection come with their own input paths; until then a move only remembers
// the position. Main thread only.

#ifndef ENGINE_FRAME_INPUT_FRAME_EVENT_HANDLER_H_
#define ENGINE_FRAME_INPUT_FRAME_EVENT_HANDLER_H_

#include <stdint.h>

#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/input/key_input_handler.h"
#include "engine/frame/input/mouse_input_handler.h"
#include "engine/frame/input/pointer_input_handler.h"
#include "engine/frame/input/scroll_input_handler.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class InProcessFrame;
class Node;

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

  // Keys, access keys, pointer capture and touch (frame_event_handler_keys.cc).
 public:
  // One key record through the key handler (KeyInputHandler::HandleKeyEvent), and its access
  // key alone.
  InputEventResult KeyEvent(const HostKeyEvent& event);
  bool HandleAccessKey(const HostKeyEvent& event);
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
};

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_FRAME_EVENT_HANDLER_H_
