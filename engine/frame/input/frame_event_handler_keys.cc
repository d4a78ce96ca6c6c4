// The frame event handler's entry points that hand work to its key and pointer handlers: key
// records and access keys, and pointer capture asked for by elements (forwarded to the local
// root when the pointer is active there).

#include "engine/frame/input/frame_event_handler.h"

#include "engine/frame/in_process_frame.h"

namespace engine {

InputEventResult FrameEventHandler::KeyEvent(const HostKeyEvent& event) {
  return keys_.HandleKeyEvent(event);
}

bool FrameEventHandler::HandleAccessKey(const HostKeyEvent& event) {
  return keys_.HandleAccessKey(event);
}

void FrameEventHandler::TraceKeysAndPointers(runtime_base::GcTracer* tracer) const {
  pointer_.Trace(tracer);
}

void FrameEventHandler::ClearKeysAndPointers() { pointer_.Clear(); }

bool FrameEventHandler::PointerActiveInLocalRoot(int32_t pointer_id) {
  InProcessFrame* root = frame_->LocalRoot();
  if (root == nullptr || root == frame_) return false;
  return root->event_handler().pointer().TouchPointerActiveInFrame(pointer_id, frame_);
}

FrameEventHandler& FrameEventHandler::PointerTrackingHandler(int32_t pointer_id) {
  FrameEventHandler* handler = this;
  while (handler->PointerActiveInLocalRoot(pointer_id)) {
    handler = &handler->frame_->LocalRoot()->event_handler();
  }
  return *handler;
}

void FrameEventHandler::SetPointerCapture(int32_t pointer_id, EventTarget* element) {
  PointerTrackingHandler(pointer_id).pointer_.SetPointerCapture(pointer_id, element);
}

void FrameEventHandler::ReleasePointerCapture(int32_t pointer_id, EventTarget* element) {
  PointerTrackingHandler(pointer_id).pointer_.ReleasePointerCapture(pointer_id, element);
}

bool FrameEventHandler::HasPointerCapture(int32_t pointer_id, const EventTarget* element) {
  return PointerTrackingHandler(pointer_id).pointer_.HasPointerCapture(pointer_id, element);
}

}  // namespace engine
