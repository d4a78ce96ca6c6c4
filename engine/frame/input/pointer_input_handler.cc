/*
 * Turns mouse and touch input into pointer events and keeps, for each pointer id, the target it is
 * over, the target that captures it and the capture asked for next. Both kinds of input take the
 * same path: the builder makes the event, a pending capture is applied, a capture replaces the hit
 * target, boundary events go out for a change of target, and then the event itself is dispatched.
 * Mouse input goes on to its mouse event unless a cancelled pointerdown holds it back; touch input
 * goes on to the touch dispatcher. Listeners run at nearly every step and may call back in, so
 * state is often read again after a dispatch.
 */
#include "engine/frame/input/pointer_input_handler.h"

#include <algorithm>
#include <optional>

#include "engine/dom/events/event_target.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/events/pointer_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/window_object.h"
#include "engine/layout/hit_test_result.h"

namespace engine {
namespace {

// Interned once, so that event types can be compared with these names without building strings for
// each event.
struct PointerHandlerNames {
  InternedString pointerdown{"pointerdown"};
  InternedString pointerup{"pointerup"};
  InternedString pointermove{"pointermove"};
  InternedString pointercancel{"pointercancel"};
  InternedString pointerover{"pointerover"};
  InternedString pointerout{"pointerout"};
  InternedString pointerenter{"pointerenter"};
  InternedString pointerleave{"pointerleave"};
  InternedString gotpointercapture{"gotpointercapture"};
  InternedString lostpointercapture{"lostpointercapture"};
  InternedString mousedown{"mousedown"};
};

// The object is allocated on first use and never freed, so no destructor runs at exit while
// something may still refer to the names.
const PointerHandlerNames& Names() {
  static const PointerHandlerNames* const kNames = new PointerHandlerNames();
  return *kNames;
}

// A touch point's hit test: a touch (0x80), read-only (0x2) and active (0x4).
constexpr uint32_t kTouchHitTestFlags = kHitTestTouch | kHitTestReadOnly | kHitTestActive;

// Gives null for a null target and for a target that is not a node, so callers need a single
// check.
Node* NodeOf(EventTarget* target) { return target != nullptr ? target->ToNode() : nullptr; }

// The node and its flat-tree ancestors, the node first.
std::vector<Node*> InclusiveAncestors(Node* node) {
  // A null node gives an empty chain, which the boundary code relies on when a pointer comes from
  // or goes to nothing.
  std::vector<Node*> chain;
  for (Node* walk = node; walk != nullptr; walk = FlatTreeParent(walk)) chain.push_back(walk);
  return chain;
}

}  // namespace

// One target may be held by several pointers, so the walk goes on after a match. erase returns the
// next entry, which keeps the iterator valid.
void RemoveTargetFromPointerIdMap(std::map<int32_t, EventTarget*>& map, const EventTarget* target) {
  for (auto it = map.begin(); it != map.end();) {
    it = it->second == target ? map.erase(it) : std::next(it);
  }
}

// Clear sets the starting state, so a new handler and a reset one are the same.
PointerInputHandler::PointerInputHandler(InProcessFrame* frame, MouseInputHandler* mouse)
    : frame_(frame), touch_dispatcher_(frame), mouse_(mouse) {
  Clear();
}

// The maps hold plain pointers inside standard containers, so the collector learns of the targets
// here. A new map of targets has to be added to this list and needs a Barrier call at each store.
void PointerInputHandler::Trace(runtime_base::GcTracer* tracer) const {
  for (const auto& [id, entry] : node_under_pointer_) tracer->TraceMember(entry.target);
  for (const auto& [id, target] : capture_target_) tracer->TraceMember(target);
  for (const auto& [id, target] : pending_capture_target_) tracer->TraceMember(target);
  touch_dispatcher_.Trace(tracer);
}

// Forgets every pointer without telling the page: no lostpointercapture, pointerout or
// pointerleave goes out. The maps have to be emptied together with the builder, because its ids
// start again from 2 and a new pointer would otherwise find the target of an old one.
void PointerInputHandler::Clear() {
  std::fill(std::begin(suppress_mouse_), std::end(suppress_mouse_), false);
  touch_cancelled_ = false;
  touch_dispatcher_.Clear();
  builder_.Clear();
  node_under_pointer_.clear();
  capture_target_.clear();
  pending_capture_target_.clear();
  cancelled_press_ids_.clear();
  dispatching_pointer_id_ = 0;
}

// Tells whether the page cancelled the primary pointerdown of this touch record, and uses the
// answer up. It relies on ids being queued and asked for in rising order. With 3, 5 and 8 queued,
// asking for 5 drops 3, takes 5 and returns true; asking for 6 then returns false and leaves 8 for
// later.
bool PointerInputHandler::OnPrimaryDownCancelled(uint32_t unique_touch_event_id) {
  while (!cancelled_press_ids_.empty()) {
    const uint32_t first = cancelled_press_ids_.front();
    if (first > unique_touch_event_id) return false;
    cancelled_press_ids_.pop_front();
    if (first == unique_touch_event_id) return true;
  }
  return false;
}

// Goes with each store of a target into one of the maps. The frame is named as the holder, since
// the maps are not heap members themselves.
void PointerInputHandler::Barrier(EventTarget* target) const { HeapWriteBarrier(frame_, target); }

// The capture in force, which changes only in ApplyPendingCapture, or when the pointer is removed
// or the handler cleared.
EventTarget* PointerInputHandler::capture_target(int32_t pointer_id) const {
  auto found = capture_target_.find(pointer_id);
  return found != capture_target_.end() ? found->second : nullptr;
}

// The capture asked for. It differs from the one in force until the pointer's next
// ApplyPendingCapture; null means that no capture is wanted.
EventTarget* PointerInputHandler::pending_capture_target(int32_t pointer_id) const {
  auto found = pending_capture_target_.find(pointer_id);
  return found != pending_capture_target_.end() ? found->second : nullptr;
}

EventTarget* PointerInputHandler::node_under_pointer(int32_t pointer_id) const {
  auto found = node_under_pointer_.find(pointer_id);
  return found != node_under_pointer_.end() ? found->second.target : nullptr;
}

InputEventResult PointerInputHandler::DispatchPointerEvent(EventTarget* target, PointerEvent* event,
                                                           bool check_for_listeners) {
  // 1.
  if (target == nullptr) return kInputNotHandled;
  const PointerHandlerNames& names = Names();
  const InternedString& type = event->interned_type();
  // 2. Whether the recorded target saw its pointerover.
  if (type == names.pointerover || type == names.pointerout) {
    auto found = node_under_pointer_.find(event->pointer_id());
    if (found != node_under_pointer_.end() && found->second.target == target) {
      // Recorded ahead of the listener check, so the flag follows the boundary events even when
      // nobody listens. For a target no longer recorded, as with the pointerout of the old one,
      // nothing changes.
      found->second.has_received_over = type == names.pointerover;
    }
  }
  // 3.
  if (check_for_listeners) {
    // Only listeners on the node itself count here, so a caller passing true skips an event that
    // just an ancestor listens for.
    Node* node = NodeOf(target);
    if (node == nullptr || !node->HasEventListeners(type)) return kInputNotHandled;
  }
  // 4.
  CountFeatureForFrame(frame_, kFeaturePointerEventDispatch);
  if (type == names.pointerdown) CountFeatureForFrame(frame_, kFeaturePointerDownDispatch);
  // 5. Capture asked for while this event runs counts as asked from its dispatch.
  const int32_t saved = dispatching_pointer_id_;
  // Saved and restored rather than reset to 0, because a listener may cause another dispatch. If
  // pointer 3 is handled inside an event of pointer 2, the value goes 2, 3, 2.
  dispatching_pointer_id_ = event->pointer_id();
  event->SetTrusted();
  DispatchResult result = target->DispatchTrustedEvent(event);
  dispatching_pointer_id_ = saved;
  return InputEventResultOfDispatch(result);
}

// Sends out, leave, over and enter for a move between two targets. From b to its sibling c under
// p, that is pointerout and pointerleave at b, then pointerover and pointerenter at c; p sees no
// leave or enter of its own. Both chains are taken before the first dispatch, so a listener that
// changes the tree does not alter who is told.
void PointerInputHandler::SendPointerBoundaryEvents(PointerEvent* source, EventTarget* from,
                                                    EventTarget* to) {
  const PointerHandlerNames& names = Names();
  std::vector<Node*> from_chain = InclusiveAncestors(NodeOf(from));
  std::vector<Node*> to_chain = InclusiveAncestors(NodeOf(to));
  // The common ancestor: the first node of the old chain that the new chain holds.
  auto common =
      std::find_first_of(from_chain.begin(), from_chain.end(), to_chain.begin(), to_chain.end());
  // Null when one side is missing or the trees share nothing; then the whole chain of each side
  // gets its leave or enter.
  Node* common_node = common != from_chain.end() ? *common : nullptr;
  // Out to the old target, leave from it up to (not including) the common ancestor.
  if (from != nullptr) {
    DispatchPointerEvent(from, builder_.CreateFromOther(*source, names.pointerout.string(), to),
                         false);
    for (Node* node : from_chain) {
      // Moving from a node to its own descendant makes that node the common ancestor, so it gets a
      // pointerout but no pointerleave.
      if (node == common_node) break;
      DispatchPointerEvent(node, builder_.CreateFromOther(*source, names.pointerleave.string(), to),
                           false);
    }
  }
  // Over to the new target, enter from below the common ancestor down to it.
  if (to != nullptr) {
    DispatchPointerEvent(to, builder_.CreateFromOther(*source, names.pointerover.string(), from),
                         false);
    auto end = std::find(to_chain.begin(), to_chain.end(), common_node);
    // A reverse iterator made from `end` points at the element before it, which is the child of
    // the common ancestor, and walks down to the target at index 0. Without a common ancestor
    // `end` is the end of the chain and the walk starts at the root. If the new target is itself
    // the common ancestor, nothing is entered.
    for (auto it = std::make_reverse_iterator(end); it != to_chain.rend(); ++it) {
      DispatchPointerEvent(
          *it, builder_.CreateFromOther(*source, names.pointerenter.string(), from), false);
    }
  }
}

// Records what the pointer is over and sends boundary events if that changed. The map is updated
// before the events go out, so listeners and nested calls see the new target, and the pointerover
// finds its entry to mark. A null target erases the entry; the same target again does nothing.
void PointerInputHandler::SetPointerTarget(PointerEvent* event, EventTarget* target) {
  const int32_t id = event->pointer_id();
  auto found = node_under_pointer_.find(id);
  if (found != node_under_pointer_.end()) {
    EventTarget* old = found->second.target;
    if (target == nullptr) {
      node_under_pointer_.erase(found);
    } else if (target != old) {
      // The new target starts unmarked; the pointerover sent below sets the flag.
      found->second = PointerTarget{target, false};
      Barrier(target);
    }
    if (target != old) SendPointerBoundaryEvents(event, old, target);
    return;
  }
  if (target == nullptr) return;
  node_under_pointer_[id] = PointerTarget{target, false};
  Barrier(target);
  SendPointerBoundaryEvents(event, nullptr, target);
}

// Brings the capture in force in line with the one asked for. With A in force and B pending, A
// gets lostpointercapture, the boundary events to B go out, and B gets gotpointercapture. Both are
// read once at the top, so a capture set or released by a listener during these events waits for
// the next call.
void PointerInputHandler::ApplyPendingCapture(PointerEvent* event) {
  const int32_t id = event->pointer_id();
  EventTarget* current = capture_target(id);
  EventTarget* pending = pending_capture_target(id);
  // 1.
  if (current == pending) return;
  const PointerHandlerNames& names = Names();
  // 2. The old capture ends; a target that left its document is told through the document.
  if (current != nullptr) {
    EventTarget* lost_target = current;
    Node* node = NodeOf(current);
    if (node != nullptr && !node->IsConnected()) {
      // A document that is itself disconnected has nobody to stand in for it, so its loss goes
      // unreported.
      lost_target = node->IsDocumentNode() ? nullptr : node->document();
    }
    if (lost_target != nullptr) {
      DispatchPointerEvent(
          lost_target, builder_.CreateFromOther(*event, names.lostpointercapture.string(), nullptr),
          false);
    }
  }
  // 3.
  if (pending != nullptr) {
    // The pointer moves to the capturing target first, so pointerover and pointerenter reach it
    // before gotpointercapture.
    SetPointerTarget(event, pending);
    DispatchPointerEvent(
        pending, builder_.CreateFromOther(*event, names.gotpointercapture.string(), nullptr),
        false);
    capture_target_[id] = pending;
    Barrier(pending);
  } else {
    capture_target_.erase(id);
  }
}

// Picks the target of a mouse event. The pending capture has to be applied first, or the event
// would still go by the old one. A capture also replaces the hit target for the boundary events
// and the mouse hover, so a captured pointer dragged over other elements does not enter them.
EventTarget* PointerInputHandler::ResolveCaptureTarget(
    PointerEvent* event, EventTarget* hit_target, const RefString& region,
    const runtime_base::NativeMouseInput& mouse_event, bool send_mouse_boundary) {
  ApplyPendingCapture(event);
  EventTarget* target = hit_target;
  if (EventTarget* capture = capture_target(event->pointer_id())) target = capture;
  SetPointerTarget(event, target);
  if (send_mouse_boundary) mouse_->SetHoveredNode(NodeOf(target), region, mouse_event);
  return target;
}

// Just notes the wish; the capture takes effect, and its events go out, at the pointer's next
// event. A pointer that is unknown or has no button held is ignored, though the call is still
// counted. A later call replaces an earlier one.
void PointerInputHandler::SetPointerCapture(int32_t pointer_id, EventTarget* target) {
  CountFeatureForFrame(frame_, kFeatureSetPointerCapture);
  if (!builder_.IsActiveWithButtons(pointer_id)) return;
  if (pointer_id != dispatching_pointer_id_) {
    CountFeatureForFrame(frame_, kFeatureSetPointerCaptureOutsideDispatch);
  }
  pending_capture_target_[pointer_id] = target;
  Barrier(target);
}

// Only the target that holds the pending capture can give it up. The capture in force stays until
// the next ApplyPendingCapture, which then sends lostpointercapture.
void PointerInputHandler::ReleasePointerCapture(int32_t pointer_id, EventTarget* target) {
  auto found = pending_capture_target_.find(pointer_id);
  if (found != pending_capture_target_.end() && found->second == target) {
    pending_capture_target_.erase(found);
  }
}

bool PointerInputHandler::HasPointerCapture(int32_t pointer_id, const EventTarget* target) const {
  // Without the null check, a null target would match a pointer that has no capture, since both
  // sides would be null.
  return target != nullptr && capture_target(pointer_id) == target;
}

// False for a pointer that is not a touch, for one that is over no node, and for one whose node
// belongs to the document of another frame.
bool PointerInputHandler::TouchPointerActiveInFrame(int32_t pointer_id, Frame* frame) const {
  uint32_t type = kPointerTypeUnknown;
  if (!builder_.PointerTypeOf(pointer_id, &type) || type != kPointerTypeTouch) return false;
  Node* node = NodeOf(node_under_pointer(pointer_id));
  return node != nullptr && node->document() != nullptr && node->document()->frame() == frame;
}

void PointerInputHandler::RemovePointer(PointerEvent* event) {
  const int32_t id = event->pointer_id();
  // The builder refuses the mouse and unknown ids, so the mouse keeps its target and capture
  // entries from one event to the next.
  if (!builder_.Remove(id)) return;
  pending_capture_target_.erase(id);
  capture_target_.erase(id);
  node_under_pointer_.erase(id);
}

// Only the pending capture is dropped. The one in force stays in the map, so that the next
// ApplyPendingCapture sees a difference and reports the loss through the document.
void PointerInputHandler::ElementLeftDocument(EventTarget* target) {
  RemoveTargetFromPointerIdMap(pending_capture_target_, target);
}

// Ends the capture at once, with its lostpointercapture, instead of waiting for the pointer's next
// event, and lets the type's mouse events through again if the pointer is primary.
void PointerInputHandler::ReleaseThenProcess(PointerEvent* event, uint32_t pointer_type) {
  pending_capture_target_.erase(event->pointer_id());
  ApplyPendingCapture(event);
  // The type comes from the native record and indexes an array. A negative kind has become a huge
  // unsigned value, -1 being 4294967295, so this one comparison covers both ends.
  if (event->is_primary() && pointer_type < kPointerTypeCount) {
    suppress_mouse_[pointer_type] = false;
  }
}

// Sends a mouse record as a pointer event and then as its mouse event. After a cancelled primary
// pointerdown the mousedown, the moves while buttons are held and the mouseup stay back; the
// release at the end then clears the flag, and the next press starts afresh.
InputEventResult PointerInputHandler::SendMouseAsPointer(
    EventTarget* target, const RefString& region, const RefString& mouse_type,
    const runtime_base::NativeMouseInput& mouse_event,
    const std::vector<runtime_base::NativeMouseInput>& coalesced) {
  const PointerHandlerNames& names = Names();
  // 1.
  PointerEvent* pointer =
      builder_.CreateFromMouseEvent(mouse_type, mouse_event, coalesced, frame_->window());
  const uint32_t pointer_type = static_cast<uint32_t>(mouse_event.pointer_kind);
  const InternedString& type = pointer->interned_type();
  // 2. A move without buttons ends any capture of its pointer.
  if (type == names.pointermove && pointer->buttons() == 0) {
    // Has to come before the target is chosen, so that this move goes to the node that was hit and
    // not to a capture left over from a lost release.
    ReleaseThenProcess(pointer, pointer_type);
  }
  // 3.
  EventTarget* pointer_target =
      ResolveCaptureTarget(pointer, target, region, mouse_event, /*send_mouse_boundary=*/true);
  // Boundary and hover handling has run since the target was picked, so the capture is read again.
  if (EventTarget* capture = capture_target(pointer->pointer_id())) pointer_target = capture;
  // The path the pointer event takes, for its mouse event when a listener removes its target.
  std::vector<Node*> path = InclusiveAncestors(NodeOf(pointer_target));
  // 4.
  InputEventResult result = DispatchPointerEvent(pointer_target, pointer, false);
  // 5. A cancelled primary pointerdown holds back the type's mouse events.
  if (result != kInputNotHandled && type == names.pointerdown && pointer->is_primary() &&
      pointer_type < kPointerTypeCount) {
    // Set before the mouse event is considered, so the mousedown of this very press is already
    // held back.
    suppress_mouse_[pointer_type] = true;
  }
  // 6.
  if (pointer->is_primary() && !mouse_suppressed(pointer_type)) {
    Node* mouse_target = nullptr;
    // Takes the nearest node of the path that is still in a document. If a pointerdown listener
    // removes b from the path b, p, body, the mousedown goes to p. A target that is not a node
    // leaves the path empty, and no mouse event is sent.
    for (Node* node : path) {
      if (node->IsConnected()) {
        mouse_target = node;
        break;
      }
    }
    if (mouse_target != nullptr) {
      // Keeps the larger of the two results, so a mouse event nobody handled does not hide that
      // the pointer event was handled.
      result = std::max(
          result, mouse_->DispatchMouseEvent(mouse_target, mouse_type, mouse_event, region, nullptr,
                                             /*check_for_listeners=*/false));
    }
  }
  // 7.
  if (type == names.pointerup || type == names.pointercancel) {
    // Comes after the mouse event, so a mouseup that belongs to a cancelled press is still held
    // back and the capture lasts through both events.
    ReleaseThenProcess(pointer, pointer_type);
  }
  return result;
}

// Brings the pointer's target and the mouse hover up to date without sending a pointer event of
// its own. A pending capture is applied on the way, so a captured pointer stays with its capture.
void PointerInputHandler::SendBoundaryEvents(EventTarget* entered, const RefString& region,
                                             const runtime_base::NativeMouseInput& mouse_event) {
  // Only the data of this event feeds the boundary events; its type is never dispatched.
  PointerEvent* pointer =
      builder_.CreateFromMouseEvent(Names().mousedown.string(), mouse_event, {}, frame_->window());
  const uint32_t pointer_type = static_cast<uint32_t>(mouse_event.pointer_kind);
  if (pointer->buttons() == 0 && pointer->is_primary() && pointer_type < kPointerTypeCount) {
    // With no button held no press is under way, so a suppression left from an earlier one ends
    // here.
    suppress_mouse_[pointer_type] = false;
  }
  ResolveCaptureTarget(pointer, entered, region, mouse_event, /*send_mouse_boundary=*/true);
}

// Gathers one finger's samples from the merged records, in their given order. Points that did not
// move carry nothing new and are left out; a finger without samples gives an empty list.
std::vector<HostTouchPoint> CollectCoalescedTouchPoints(
    const std::vector<HostTouchEvent>& coalesced, int32_t raw_id) {
  std::vector<HostTouchPoint> points;
  for (const HostTouchEvent& event : coalesced) {
    for (uint32_t i = 0; i < event.PointCount(); ++i) {
      const HostTouchPoint& point = event.touch_points[i];
      if (point.pointer.raw_id == raw_id && point.state != kTouchStateStationary) {
        points.push_back(point);
      }
    }
  }
  return points;
}

// Handles one touch record: it finds a target for each point, sends the pointer events, then
// offers the same targets to the touch dispatcher. The targets are all found before the first
// dispatch, so a listener for one finger cannot change where another finger hits.
InputEventResult PointerInputHandler::HandleTouchEvents(
    const HostTouchEvent& event, const std::vector<HostTouchEvent>& coalesced) {
  // 1.
  if (event.kind == kHostTouchScrollStarted) {
    // Once the engine scrolls, the page gets a pointercancel for each touch pointer, and this
    // record goes no further.
    StopTouchPointers();
    return kInputHandledByEngine;
  }
  // 2. Every point newly pressed: a new touch sequence.
  const uint32_t count = event.PointCount();
  // An empty record must not count as a new sequence, hence the start value. A second finger, with
  // states moved and pressed, gives false too, so a cancelled sequence stays cancelled until all
  // points are new.
  bool all_pressed = count > 0;
  bool all_lifted = true;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t state = event.touch_points[i].state;
    all_pressed = all_pressed && state == kTouchStatePressed;
    all_lifted = all_lifted && (state == kTouchStateReleased || state == kTouchStateCancelled);
  }
  if (all_pressed) touch_cancelled_ = false;
  // 3.
  std::vector<TouchTargetInfo> infos;
  FindTouchTargets(event, &infos);
  // 4. A touch end is the user's activation of the frame it lands in.
  std::optional<UserActivationScope> gesture;
  if (event.kind == kHostTouchEnd && !touch_cancelled_ && !infos.empty() &&
      infos.front().frame != nullptr) {
    // Held in an optional so that the scope lives to the end of the function and covers both the
    // pointer events and the touch event.
    gesture.emplace(infos.front().frame);
  }
  // 5.
  DispatchTouchPointers(event, coalesced, infos);
  // 6.
  if (!touch_dispatcher_.ShouldHandle(infos)) return kInputNotHandled;
  // Reached for a cancelled sequence as well: touch_cancelled_ stops the pointer events, not the
  // touch events.
  return touch_dispatcher_.HandleTouchEvent(event, infos, all_lifted);
}

// Adds one entry for each point, in order, even when no node is found; such an entry has no node
// or frame set and is skipped by DispatchTouchPointers.
void PointerInputHandler::FindTouchTargets(const HostTouchEvent& event,
                                           std::vector<TouchTargetInfo>* infos) {
  for (uint32_t i = 0; i < event.PointCount(); ++i) {
    const HostTouchPoint& point = event.touch_points[i];
    TouchTargetInfo info;
    info.point = point;
    // 1.
    int32_t id = 0;
    if (point.pointer.pointer_type == kPointerTypeMouse) {
      id = kMousePointerId;
    } else if (!builder_.IdForRawPointer({point.pointer.pointer_type, point.pointer.raw_id}, &id)) {
      // No pointer has id 0, as the mouse is 1 and the others start at 2, so the capture lookup
      // finds nothing and the point is hit tested.
      id = 0;
    }
    // 2. A captured pointer keeps its capture's target.
    EventTarget* pending = point.state != kTouchStatePressed ? pending_capture_target(id) : nullptr;
    // The pending capture is used rather than the one in force, because it is what will apply when
    // this point's event is sent. A newly pressed point has none and is hit tested.
    if (Node* node = NodeOf(pending)) {
      info.node = node;
      info.frame = node->document() != nullptr ? node->document()->frame() : nullptr;
    } else if (frame_->view() != nullptr) {
      // 3. Hit testing at the point.
      SubpixelPair content =
          ContentPointOfRootFramePosition(*frame_, point.widget_x, point.widget_y);
      HitTestResult result = HitTestFrameAtContentPoint(*frame_, content, kTouchHitTestFlags);
      Node* node = result.inner_node();
      if (node != nullptr) {
        // FIXME: a canvas hit region's control takes the point once canvases keep hit regions;
        // the region id is kept.
        info.region = result.canvas_region_id();
        // A text node cannot be the target, so its flat-tree parent takes the point. That parent
        // may be null, which is why the node is checked once more.
        if (node->IsTextNode()) node = FlatTreeParent(node);
      }
      if (node != nullptr) {
        info.node = node;
        info.frame = node->document() != nullptr ? node->document()->frame() : nullptr;
      }
    }
    // 4.
    infos->push_back(info);
  }
}

void PointerInputHandler::DispatchTouchPointers(const HostTouchEvent& event,
                                                const std::vector<HostTouchEvent>& coalesced,
                                                const std::vector<TouchTargetInfo>& infos) {
  const PointerHandlerNames& names = Names();
  for (const TouchTargetInfo& info : infos) {
    // Checked for each point and not just once, because a listener for an earlier finger may lead
    // to StopTouchPointers.
    if (touch_cancelled_) return;
    if (info.node == nullptr || info.frame == nullptr) continue;
    // A finger that did not move gets no pointer event, but its entry stays in the list for the
    // touch dispatcher.
    if (info.point.state == kTouchStateStationary) continue;
    // 1.
    Document* document = info.node->document();
    EventTarget* window = document != nullptr && document->frame() != nullptr
                              ? static_cast<EventTarget*>(document->frame()->window())
                              : nullptr;
    PointerEvent* pointer = builder_.CreateFromTouchPoint(
        info.point, CollectCoalescedTouchPoints(coalesced, info.point.pointer.raw_id),
        event.modifiers, info.frame, window);
    // 2.
    InputEventResult result = SendTouchAsPointer(info.node, pointer);
    // 3. The page cancelled the primary pointerdown of this record.
    if (result != kInputNotHandled && pointer->interned_type() == names.pointerdown &&
        pointer->is_primary()) {
      // Kept for OnPrimaryDownCancelled, which is asked by record id later.
      cancelled_press_ids_.push_back(event.unique_touch_event_id);
    }
  }
}

// Sends one touch event, with the implicit capture set just before a pointerdown is dispatched, so
// that a listener can already release it. For a tap on A the order is pointerover, pointerenter,
// pointerdown, then gotpointercapture and pointerup, then lostpointercapture, pointerout and
// pointerleave. A target that captures takes the event in place of the one hit.
InputEventResult PointerInputHandler::SendTouchAsPointer(EventTarget* target, PointerEvent* event) {
  // 1.
  if (touch_cancelled_) return kInputNotHandled;
  const PointerHandlerNames& names = Names();
  const int32_t id = event->pointer_id();
  // 2.
  ApplyPendingCapture(event);
  EventTarget* capture = capture_target(id);
  SetPointerTarget(event, capture != nullptr ? capture : target);
  // 3. A touch captures implicitly where it went down.
  if (event->interned_type() == names.pointerdown) SetPointerCapture(id, target);
  // 4.
  capture = capture_target(id);
  InputEventResult result =
      DispatchPointerEvent(capture != nullptr ? capture : target, event, false);
  // 5. A lifted pointer lets go of its capture and leaves.
  if (event->interned_type() == names.pointerup || event->interned_type() == names.pointercancel) {
    // The order matters. The capture has to go first so that no target is left, which lets
    // SetPointerTarget send pointerout and pointerleave; RemovePointer erases the entries silently
    // and so comes last.
    pending_capture_target_.erase(id);
    ApplyPendingCapture(event);
    SetPointerTarget(event, capture_target(id));
    RemovePointer(event);
  }
  return result;
}

// Cancels each touch pointer and holds back further pointer events until a new sequence begins.
// The events are sent from here because SendTouchAsPointer returns at once while the flag is set.
void PointerInputHandler::StopTouchPointers() {
  if (touch_cancelled_) return;
  // Set before the first dispatch, so a listener that leads back here returns at once and no
  // pointer is cancelled twice.
  touch_cancelled_ = true;
  for (int32_t id : builder_.TouchPointerIds()) {
    PointerEvent* cancel = builder_.CreatePointerCancelEvent(id);
    ApplyPendingCapture(cancel);
    EventTarget* capture = capture_target(id);
    // Without a capture this passes the current target, so no boundary events go out before the
    // cancel.
    SetPointerTarget(cancel, capture != nullptr ? capture : node_under_pointer(id));
    capture = capture_target(id);
    // The target is looked up again after the boundary events. If the pointer is over nothing it
    // is null, and DispatchPointerEvent does nothing.
    DispatchPointerEvent(capture != nullptr ? capture : node_under_pointer(id), cancel, false);
    pending_capture_target_.erase(id);
    ApplyPendingCapture(cancel);
    SetPointerTarget(cancel, capture_target(id));
    RemovePointer(cancel);
  }
}

}  // namespace engine
