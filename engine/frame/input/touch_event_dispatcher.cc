/*
 * Turns one touch record into script touch events, using a map kept between records from raw touch
 * id to the node and frame the finger went down on. HandleTouchEvent first stores the targets of
 * new presses, then builds a touch for each point that has a stored target, then dispatches, and
 * only afterwards forgets lifted fingers, so that their last event still finds its target.
 * Positions arrive in root-frame pixels and are converted for the remembered frame, not for the
 * one now under the finger. The stored nodes are garbage collected, so the map has to be traced
 * and writes to it announced to the collector.
 */
#include "engine/frame/input/touch_event_dispatcher.h"

#include <math.h>

#include <algorithm>

#include "engine/dom/events/touch_event.h"
#include "engine/dom/events/touch_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// HandleTouchEvent asks for four states only, so the default case stands for a moved finger. The
// strings are never freed, which keeps the returned references valid.
const RefString& TouchTypeOfState(int32_t state) {
  static const InternedString* const kStart = new InternedString("touchstart");
  static const InternedString* const kMove = new InternedString("touchmove");
  static const InternedString* const kEnd = new InternedString("touchend");
  static const InternedString* const kCancel = new InternedString("touchcancel");
  switch (state) {
    case kTouchStatePressed:
      return kStart->string();
    case kTouchStateReleased:
      return kEnd->string();
    case kTouchStateCancelled:
      return kCancel->string();
    default:
      return kMove->string();
  }
}

// NaN, the one value unequal to itself, gives 0. Out-of-range values are pinned before the cast,
// which would be undefined for them. Flooring differs from truncation below zero: -0.5 becomes -1.
int32_t FloorSaturated(float value) {
  if (!(value == value)) return 0;
  double floored = floor(static_cast<double>(value));
  if (floored >= 2147483647.0) return 2147483647;
  if (floored <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(floored);
}

// The script's touch for `point` at `target`: client points in the view of `frame`, page points
// with its scroll offset added.
Touch* MakeTouch(const HostTouchPoint& point, Node* target, InProcessFrame* frame) {
  Touch::Init init;
  init.identifier = point.pointer.raw_id;
  init.screen = {point.screen_x, point.screen_y};
  init.client = {point.widget_x, point.widget_y};
  // Without a view the client point stays at the root-frame position and the page point equals it.
  if (frame != nullptr && frame->view() != nullptr) {
    IntPoint local = frame->view()->ConvertFromRootFrame(
        IntPoint{FloorSaturated(point.widget_x), FloorSaturated(point.widget_y)});
    init.client = {static_cast<float>(local.x), static_cast<float>(local.y)};
  }
  // With a client y of 20 in a view scrolled down by 300, the page y becomes 320.
  init.page = init.client;
  if (frame != nullptr && frame->view() != nullptr) {
    init.page.x += frame->view()->scroll_offset_x();
    init.page.y += frame->view()->scroll_offset_y();
  }
  init.radius = {point.radius_x, point.radius_y};
  // A rotation that is NaN or infinite reaches the script as 0, as does a force that is NaN.
  init.rotation_angle = isfinite(point.rotation_angle) ? point.rotation_angle : 0;
  init.force = isnan(point.pointer.force) ? 0 : point.pointer.force;
  return MakeGarbageCollected<Touch>(target, init);
}

// Decides both which touches are left out of the lists of fingers still down and which fingers are
// forgotten after the dispatch.
bool Lifted(int32_t state) { return state == kTouchStateReleased || state == kTouchStateCancelled; }

}  // namespace

void TouchEventDispatcher::Trace(runtime_base::GcTracer* tracer) const {
  for (const auto& [id, target] : targets_) tracer->TraceMember(target.node);
}

// The map lookup matters for a finger that has moved to where nothing is hit: its events still go
// to the node it was pressed on.
bool TouchEventDispatcher::ShouldHandle(const std::vector<TouchTargetInfo>& infos) const {
  for (const TouchTargetInfo& info : infos) {
    if (info.node != nullptr || targets_.count(info.point.pointer.raw_id) != 0) return true;
  }
  return false;
}

InputEventResult TouchEventDispatcher::HandleTouchEvent(const HostTouchEvent& event,
                                                        const std::vector<TouchTargetInfo>& infos,
                                                        bool all_released) {
  // 1. A finger's target is the node it went down on.
  for (const TouchTargetInfo& info : infos) {
    // Only a press sets a target, so a moving finger keeps its node whatever the hit test finds
    // now. A new press replaces an entry left under the same id.
    if (info.point.state != kTouchStatePressed || info.node == nullptr) continue;
    targets_[info.point.pointer.raw_id] = FingerTarget{info.node, info.frame};
    HeapWriteBarrier(frame_, info.node);
  }
  // 2. Every point with a target becomes a touch; the fingers still down are the touches.
  struct PointTouch {
    int32_t state;
    Node* target;
    Touch* touch;
  };
  std::vector<PointTouch> points;
  for (const TouchTargetInfo& info : infos) {
    auto found = targets_.find(info.point.pointer.raw_id);
    // A finger that went down on nothing has no entry and appears in none of the lists.
    if (found == targets_.end()) continue;
    points.push_back({info.point.state, found->second.node,
                      MakeTouch(info.point, found->second.node, found->second.frame)});
  }
  NativeTouchInput native;
  native.timestamp_seconds = event.time_stamp;
  native.modifiers = event.modifiers;
  native.dispatch_type = event.dispatch_type;
  InputEventResult result = kInputNotHandled;
  // 3. One event per changed state and target, in the order the states first appear.
  for (int32_t state :
       {kTouchStatePressed, kTouchStateMoved, kTouchStateReleased, kTouchStateCancelled}) {
    std::vector<Node*> targets;
    for (const PointTouch& point : points) {
      // Targets are collected without repeats, so two fingers moving on one node cause a single
      // touchmove with both in its changed list.
      if (point.state == state &&
          std::find(targets.begin(), targets.end(), point.target) == targets.end()) {
        targets.push_back(point.target);
      }
    }
    for (Node* target : targets) {
      TouchList* touches = MakeGarbageCollected<TouchList>();
      TouchList* target_touches = MakeGarbageCollected<TouchList>();
      TouchList* changed = MakeGarbageCollected<TouchList>();
      for (const PointTouch& point : points) {
        // A lifted finger is listed only as changed. If finger A stays down on a node while B
        // lifts from it, the touchend there has A in both the touches and the target touches, and
        // B in the changed ones.
        if (!Lifted(point.state)) {
          touches->Append(point.touch);
          if (point.target == target) target_touches->Append(point.touch);
        }
        if (point.state == state && point.target == target) changed->Append(point.touch);
      }
      Document* document = target->document();
      // Looked up anew for each event, since listeners of an earlier one may have changed the
      // document's frame. A document without a frame gives a null window.
      EventTarget* window = document != nullptr && document->frame() != nullptr
                                ? static_cast<EventTarget*>(document->frame()->window())
                                : nullptr;
      TouchEvent* touch_event =
          TouchEvent::ConstructFromNative(native, touches, target_touches, changed,
                                          TouchTypeOfState(state), window, kTouchActionAuto);
      touch_event->SetTrusted();
      result =
          std::max(result, InputEventResultOfDispatch(target->DispatchTrustedEvent(touch_event)));
    }
  }
  // 4. Lifted fingers are forgotten.
  for (const TouchTargetInfo& info : infos) {
    if (Lifted(info.point.state)) targets_.erase(info.point.pointer.raw_id);
  }
  // Also drops fingers whose lift was not among this record's points, which the loop above leaves
  // in place.
  if (all_released) targets_.clear();
  return result;
}

}  // namespace engine
