// PointerInputHandler: the pointer events of one frame. It remembers, per pointer id, the node
// under the pointer, the pointer's capture target and the capture a page asked for (applied at
// the pointer's next event); it dispatches pointer events with the boundary events (out, leave,
// over, enter) between old and new targets, applies capture changes with gotpointercapture and
// lostpointercapture, and turns mouse input into a pointer event followed, unless the page
// cancelled the primary pointerdown, by its compatibility mouse event.
//
//   PointerInputHandler& pointers = frame->event_handler().pointer();
//   pointers.SendMouseAsPointer(node, RefString(), mousedown, record, {});  // pointerdown,
//   mousedown pointers.SetPointerCapture(1, element);         // element.setPointerCapture(1)
//   pointers.SendMouseAsPointer(other, RefString(), mousemove, record, {});  // goes to element
//
// Pointer ids: 1 is the mouse; the builder hands out the others. Owned by the frame's event
// handler, which traces it; the targets it keeps are traced through it. Main thread only.

#ifndef ENGINE_FRAME_INPUT_POINTER_INPUT_HANDLER_H_
#define ENGINE_FRAME_INPUT_POINTER_INPUT_HANDLER_H_

#include <stdint.h>

#include <deque>
#include <map>
#include <vector>

#include "engine/frame/input/host_touch_event.h"
#include "engine/frame/input/mouse_input_handler.h"
#include "engine/frame/input/pointer_event_builder.h"
#include "engine/frame/input/touch_event_dispatcher.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class EventTarget;
class Frame;
class InProcessFrame;
class Node;
class PointerEvent;

// The features counted by pointer handling.
inline constexpr uint32_t kFeaturePointerEventDispatch = 1432;
inline constexpr uint32_t kFeaturePointerDownDispatch = 1454;
inline constexpr uint32_t kFeatureSetPointerCapture = 1431;
inline constexpr uint32_t kFeatureSetPointerCaptureOutsideDispatch = 1806;

class PointerInputHandler {
 public:
  PointerInputHandler(InProcessFrame* frame, MouseInputHandler* mouse);
  PointerInputHandler(const PointerInputHandler&) = delete;
  PointerInputHandler& operator=(const PointerInputHandler&) = delete;

  void Trace(runtime_base::GcTracer* tracer) const;
  // Nothing suppressed or cancelled, no pointer known but the mouse, no target or capture.
  void Clear();

  // Dispatches `event` (trusted) at `target`: 0 without a target, or with `check_for_listeners`
  // when the target has no listener of the type; else the mapped dispatch result. A pointerover
  // (pointerout) at the pointer's recorded target notes that it did (did not) receive the over.
  InputEventResult DispatchPointerEvent(EventTarget* target, PointerEvent* event,
                                        bool check_for_listeners);
  // The node under the event's pointer becomes `target` (null forgets it), with the boundary
  // events from the old target to the new one.
  void SetPointerTarget(PointerEvent* event, EventTarget* target);
  // The capture asked for the event's pointer takes effect: lostpointercapture at the old
  // capture target (at its document when it left it), gotpointercapture at the new one.
  void ApplyPendingCapture(PointerEvent* event);
  // The target of the event: the capture target after ApplyPendingCapture, else `hit_target`;
  // it becomes the node under the pointer and, with `send_mouse_boundary`, under the mouse.
  EventTarget* ResolveCaptureTarget(PointerEvent* event, EventTarget* hit_target,
                                    const RefString& region,
                                    const runtime_base::NativeMouseInput& mouse_event,
                                    bool send_mouse_boundary);
  // The element-level capture calls. Capture is asked only for a pointer whose buttons are held
  // (feature 1431 counted either way); a release only drops a pending capture of that target.
  void SetPointerCapture(int32_t pointer_id, EventTarget* target);
  void ReleasePointerCapture(int32_t pointer_id, EventTarget* target);
  // Whether `target` holds the capture of `pointer_id`.
  bool HasPointerCapture(int32_t pointer_id, const EventTarget* target) const;
  // Whether `pointer_id` names a touch pointer over a node of `frame`'s document.
  bool TouchPointerActiveInFrame(int32_t pointer_id, Frame* frame) const;
  // Forgets the event's pointer (never the mouse) with its targets and captures.
  void RemovePointer(PointerEvent* event);
  // A node left its document: pending capture for it is dropped.
  void ElementLeftDocument(EventTarget* target);

  // The mouse as pointer: the pointer event of `mouse_type` at the capture target or `target`,
  // then, unless its pointer type is suppressed, the mouse event at that target (or the nearest
  // connected node of the pointer event's path). A cancelled primary pointerdown suppresses the
  // pointer type's mouse events until a primary pointerup, pointercancel or button-less move.
  // The larger of the two results.
  InputEventResult SendMouseAsPointer(EventTarget* target, const RefString& region,
                                      const RefString& mouse_type,
                                      const runtime_base::NativeMouseInput& mouse_event,
                                      const std::vector<runtime_base::NativeMouseInput>& coalesced);
  // The mouse entered `entered`: the pointer boundary events (and the mouse's) from the old
  // node under the mouse pointer.
  void SendBoundaryEvents(EventTarget* entered, const RefString& region,
                          const runtime_base::NativeMouseInput& mouse_event);

  // Touch input: a touch-scroll start cancels every touch pointer (3); otherwise each changed
  // point becomes a pointer event at its target (the capture target while captured), then the
  // touch events follow. The touch events' result.
  InputEventResult HandleTouchEvents(const HostTouchEvent& event,
                                     const std::vector<HostTouchEvent>& coalesced);
  // The target of each point: a lifted or moved point whose pointer has pending capture takes
  // that target; any other is hit-tested (a canvas hit region's control, a text node's
  // flat-tree parent in its place).
  void FindTouchTargets(const HostTouchEvent& event, std::vector<TouchTargetInfo>* infos);
  // The pointer events of the points that moved, pressed, lifted or were cancelled.
  void DispatchTouchPointers(const HostTouchEvent& event,
                             const std::vector<HostTouchEvent>& coalesced,
                             const std::vector<TouchTargetInfo>& infos);
  // One touch pointer's event: implicit capture at pointerdown, the capture target else
  // `target` receives it, and a lifted pointer is forgotten. 0 while touch pointers are
  // cancelled.
  InputEventResult SendTouchAsPointer(EventTarget* target, PointerEvent* event);
  // Cancels every touch pointer once (pointercancel, the capture dropped, the pointer
  // forgotten); again only after a new touch sequence began.
  void StopTouchPointers();
  bool touch_cancelled() const { return touch_cancelled_; }
  // Whether the page cancelled the primary pointerdown of touch event `unique_touch_event_id`:
  // the kept ids up to it are dropped (ids grow and never wrap), true when it was among them.
  bool OnPrimaryDownCancelled(uint32_t unique_touch_event_id);
  const std::deque<uint32_t>& cancelled_press_ids() const { return cancelled_press_ids_; }

  PointerEventBuilder& builder() { return builder_; }
  bool mouse_suppressed(uint32_t pointer_type) const {
    return pointer_type < kPointerTypeCount && suppress_mouse_[pointer_type];
  }
  EventTarget* capture_target(int32_t pointer_id) const;
  EventTarget* pending_capture_target(int32_t pointer_id) const;
  EventTarget* node_under_pointer(int32_t pointer_id) const;

 private:
  struct PointerTarget {
    EventTarget* target = nullptr;
    bool has_received_over = false;
  };

  // The pointer events of leaving `from` and entering `to` (either may be null).
  void SendPointerBoundaryEvents(PointerEvent* source, EventTarget* from, EventTarget* to);
  // Drops the pending capture of the event's pointer, applies it (the capture ends with its
  // lostpointercapture) and, for a primary pointer, lifts the suppression of its type.
  void ReleaseThenProcess(PointerEvent* event, uint32_t pointer_type);
  void Barrier(EventTarget* target) const;

  InProcessFrame* frame_;
  bool suppress_mouse_[kPointerTypeCount] = {};
  bool touch_cancelled_ = false;
  // Touch-event ids whose primary pointerdown the page cancelled.
  std::deque<uint32_t> cancelled_press_ids_;
  std::map<int32_t, PointerTarget> node_under_pointer_;
  std::map<int32_t, EventTarget*> capture_target_;
  std::map<int32_t, EventTarget*> pending_capture_target_;
  PointerEventBuilder builder_;
  TouchEventDispatcher touch_dispatcher_;
  MouseInputHandler* mouse_;
  int32_t dispatching_pointer_id_ = 0;
};

// The samples of raw touch id `raw_id` in `coalesced` that are not stationary, in order.
std::vector<HostTouchPoint> CollectCoalescedTouchPoints(
    const std::vector<HostTouchEvent>& coalesced, int32_t raw_id);

// Removes every entry of `map` whose target is `target`.
void RemoveTargetFromPointerIdMap(std::map<int32_t, EventTarget*>& map, const EventTarget* target);

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_POINTER_INPUT_HANDLER_H_
