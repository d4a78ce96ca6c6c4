#include "engine/frame/input/mouse_input_handler.h"

#include <math.h>

#include <limits>

#include "engine/dom/events/event_target.h"
#include "engine/dom/events/pointer_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

struct ClickTypeNames {
  InternedString mousedown{"mousedown"};
  InternedString mouseup{"mouseup"};
  InternedString click{"click"};
  InternedString auxclick{"auxclick"};
  InternedString dblclick{"dblclick"};
};

const ClickTypeNames& ClickTypes() {
  static const ClickTypeNames* names = new ClickTypeNames();
  return *names;
}

int32_t FloorToInt(float value) {
  if (!(value == value)) return 0;
  float floored = floorf(value);
  if (floored >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (floored <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(floored);
}

int64_t MicrosecondsFromSeconds(double seconds) {
  double micros = seconds * 1e6;
  if (!(micros < 9.2233720368547748e18)) return std::numeric_limits<int64_t>::max();
  if (micros < -9.2233720368547748e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(micros);
}

// A target no click may start from or end at: a shadow root or another scope root fragment,
// or a slot that distributes.
bool BarsClick(const Node* node) {
  return node->IsDocumentFragment() || node->IsActiveSlotOrInsertionPoint();
}

}  // namespace

InputEventResult InputEventResultOfDispatch(int32_t dispatch_result) {
  switch (dispatch_result) {
    case 1:
      return kInputHandledByScript;
    case 2:
      return kInputHandledByEngine;
    case 3:
      return kInputHandledSuppressed;
    default:
      return kInputNotHandled;
  }
}

MouseInputHandler::MouseInputHandler(InProcessFrame* frame) : frame_(frame) { Clear(); }

void MouseInputHandler::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(drag_source_);
  tracer->TraceMember(node_under_mouse_);
  tracer->TraceMember(press_node_);
  tracer->TraceMember(click_element_);
}

void MouseInputHandler::Clear() {
  drag_source_ = nullptr;
  drag_data_access_ = kDragDataNoAccess;
  node_under_mouse_ = nullptr;
  last_known_x_ = last_known_y_ = 0;
  last_known_screen_x_ = last_known_screen_y_ = 0;
  press_node_ = nullptr;
  click_count_ = 0;
  click_element_ = nullptr;
  mouse_down_x_ = mouse_down_y_ = 0;
  mouse_down_time_ = 0;
  flags_ &= ~(kMousePressed | kMouseMayStartAutoscroll | kMouseCapturesDragging |
              kMouseMayStartDrag | kMouseSvgPan);
  flags_ |= kMouseNoKnownPosition;
  mouse_down_event_ = runtime_base::MakeMouseEventRecord();
  mouse_down_layout_position_ = SubpixelPair();
}

void MouseInputHandler::RememberMousePosition(const runtime_base::NativeMouseInput& event) {
  flags_ &= ~kMouseNoKnownPosition;
  last_known_x_ = FloorToInt(event.x);
  last_known_y_ = FloorToInt(event.y);
  last_known_screen_x_ = event.screen_x;
  last_known_screen_y_ = event.screen_y;
}

void MouseInputHandler::HandleMousePressBookkeeping(const runtime_base::NativeMouseInput& event) {
  flags_ |= kMousePressed | kMouseCapturesDragging;
  RememberMousePosition(event);
  flags_ &= ~(kMouseMayStartAutoscroll | kMouseMayStartDrag);
  mouse_down_time_ = MicrosecondsFromSeconds(event.header.time_stamp);
  if (frame_->view() == nullptr) {
    InvalidateClick();
    return;
  }
  // The press point stays in root-frame coordinates: nothing reads it until drags can start,
  // which come with editing and take it into the view's content coordinates (its scroll offset)
  // then.
  mouse_down_x_ = last_known_x_;
  mouse_down_y_ = last_known_y_;
}

void MouseInputHandler::SetClickTarget(Element* element) {
  click_element_ = element;
  HeapWriteBarrier(frame_, element);
}

void MouseInputHandler::set_press_node(Node* node) {
  press_node_ = node;
  HeapWriteBarrier(frame_, node);
}

InputEventResult MouseInputHandler::DispatchMouseEvent(EventTarget* target, const RefString& type,
                                                       const runtime_base::NativeMouseInput& event,
                                                       const RefString& region,
                                                       Node* related_target,
                                                       bool check_for_listeners) {
  Node* node = target != nullptr ? target->ToNode() : nullptr;
  if (node == nullptr) return kInputNotHandled;
  InternedString interned(type);
  if (check_for_listeners && !node->HasEventListeners(interned)) return kInputNotHandled;
  const ClickTypeNames& names = ClickTypes();
  bool counts_clicks = interned == names.mousedown || interned == names.mouseup ||
                       interned == names.click || interned == names.auxclick ||
                       interned == names.dblclick;
  DispatchResult result = node->DispatchMouseEvent(
      event, interned, counts_clicks ? click_count_ : 0, related_target, region);
  return InputEventResultOfDispatch(result);
}

InputEventResult MouseInputHandler::DispatchClickAfterRelease(const MouseEventHitRecord& record,
                                                              Element* release_target) {
  // FIXME: a right-button release gives auxclick once its feature switch exists; it is off.
  if (record.event.button == runtime_base::kMouseButtonRight) return kInputNotHandled;
  if (click_count_ <= 0 || click_element_ == nullptr) return kInputNotHandled;
  // A click element taken out of its document since the press clicks nothing.
  if (!click_element_->IsConnected()) return kInputNotHandled;
  if (BarsClick(release_target) || BarsClick(click_element_)) return kInputNotHandled;
  Node* click_target = click_element_;
  if (click_element_ != release_target) {
    if (click_element_->document() != release_target->document()) return kInputNotHandled;
    click_target =
        CommonAncestorByParentFunction(release_target, click_element_, &ClickAncestryParent);
  }
  if (click_target == nullptr) return kInputNotHandled;
  return DispatchMouseEvent(click_target, ClickTypes().click.string(), record.event,
                            record.result.canvas_region_id(), nullptr,
                            /*check_for_listeners=*/false);
}

InputEventResult MouseInputHandler::HandleMousePressEvent(const MouseEventHitRecord& record) {
  if (Document* document = frame_->document()) {
    document->RunStyleAndLayoutUpdate();
  }
  bool over_link = record.result.url_element() != nullptr;
  bool may_start_drag =
      record.event.click_count <= 1 &&
      !((record.event.header.modifiers & runtime_base::kModifierAlt) != 0 && over_link);
  SetFlags(kMouseMayStartDrag, may_start_drag);
  mouse_down_event_ = record.event;
  set_press_node(record.result.inner_node());
  mouse_down_layout_position_ = {LayoutOfPixel(FloorToInt(record.event.x)),
                                 LayoutOfPixel(FloorToInt(record.event.y))};
  flags_ |= kMousePressed;
  // FIXME: single, double and triple clicks select through the selection controller, and a
  // box that autoscrolls allows it, once editing brings them; nothing is selected yet.
  return kInputNotHandled;
}

}  // namespace engine
