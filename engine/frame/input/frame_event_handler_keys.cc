// The frame event handler's entry points that hand work to its key and pointer handlers: key
// records and access keys, text input as textInput events, and pointer capture asked for by
// elements (forwarded to the local root when the pointer is active there).

#include "engine/frame/input/frame_event_handler.h"

#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/events/input_event.h"
#include "engine/html/events/text_event.h"
#include "engine/html/window_object.h"

namespace engine {

InputEventResult FrameEventHandler::KeyEvent(const HostKeyEvent& event) {
  return keys_.HandleKeyEvent(event);
}

bool FrameEventHandler::HandleAccessKey(const HostKeyEvent& event) {
  return keys_.HandleAccessKey(event);
}

bool FrameEventHandler::HandleTextInput(const RefString& text, Event* underlying_event,
                                        int32_t input_kind, bool before_input_sent) {
  Document* document = frame_->document();
  Node* target = document != nullptr ? document->KeyboardEventTarget() : nullptr;
  if (target == nullptr) return false;
  TextEvent* event = TextEvent::Create(frame_->window(), text, input_kind);
  event->SetUnderlyingEvent(underlying_event);
  if (before_input_sent) event->set_before_input_sent();
  event->SetTrusted();
  target->DispatchTrustedEvent(event);
  return event->HasFlag(kEventDefaultHandled);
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

InputEventResult FrameEventHandler::HandleTouchEvent(const HostTouchEvent& event,
                                                     const std::vector<HostTouchEvent>& coalesced) {
  // FIXME: a trace scope of the input category wraps this once the frame layer records traces.
  return pointer_.HandleTouchEvents(event, coalesced);
}

bool DispatchBeforeInputEvent(InProcessFrame* frame, const RefString& data, Event* underlying,
                              int32_t input_kind) {
  if (frame == nullptr) return false;
  EventTarget* target = underlying != nullptr ? underlying->target() : nullptr;
  if (underlying == nullptr && frame->document() != nullptr) {
    target = frame->document()->KeyboardEventTarget();
  }
  if (target == nullptr) return false;
  InputEvent* event = InputEvent::CreateBeforeInputWithData(input_kind, data, /*cancelable=*/1,
                                                            /*is_composing=*/0, nullptr);
  // The underlying event stays below the new one, unless that would make a loop.
  if (underlying != nullptr) {
    bool on_chain = false;
    for (Event* link = underlying; link != nullptr; link = link->underlying_event()) {
      if (link == event) on_chain = true;
    }
    if (!on_chain) event->SetUnderlyingEvent(underlying);
  }
  event->SetTrusted();
  target->DispatchTrustedEvent(event);
  return event->HasFlag(kEventCanceled) || event->HasFlag(kEventDefaultHandled);
}

}  // namespace engine
