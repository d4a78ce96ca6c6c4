/*
 * Turns the four input message kinds into calls on the engine view and sends the view's result
 * back for mouse records and for key presses and releases. The frame calls OnMessageReceived,
 * which picks the handler by message type.
 */
#include "runtime_base/page/page_input_router.h"

#include <memory>

#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/page/page_messages.h"

namespace runtime_base {

PageInputRouter::PageInputRouter(PageFrame* frame, EngineView* view)
    : FrameObserver(frame), view_(view) {}

bool PageInputRouter::OnMessageReceived(const HostMessage& message) {
  if (message.type() == KeyInputMessage::kType) {
    KILN_DISPATCH_HOST_MESSAGE(KeyInputMessage, message, this, &PageInputRouter::OnKeyInput);
    // Returned whether or not the record could be read, so the frame does not offer a bad input
    // message to the next observer.
    return true;
  }
  if (message.type() == WheelInputMessage::kType) {
    KILN_DISPATCH_HOST_MESSAGE(WheelInputMessage, message, this, &PageInputRouter::OnWheelInput);
    return true;
  }
  if (message.type() == TouchInputMessage::kType) {
    KILN_DISPATCH_HOST_MESSAGE(TouchInputMessage, message, this, &PageInputRouter::OnTouchInput);
    return true;
  }
  // False lets the frame go on to its other observers.
  if (message.type() != MouseInputMessage::kType) return false;
  KILN_DISPATCH_HOST_MESSAGE(MouseInputMessage, message, this, &PageInputRouter::OnMouseInput);
  return true;
}

void PageInputRouter::OnMouseInput(const MouseEventRecord& record) {
  int32_t result = view_->HandleMouseInput(record);
  (void)Send(std::make_unique<MouseInputHandledMessage>(routing_id(), record.header.kind, result));
}

void PageInputRouter::OnKeyInput(const KeyEventRecord& record) {
  const int32_t result = view_->HandleKeyInput(record);
  const int32_t kind = record.header.kind;
  // The view has had the record by now; a key record of another kind ends here without an answer.
  if (kind != kInputRawKeyDown && kind != kInputKeyRelease) return;
  (void)Send(
      std::make_unique<KeyInputHandledMessage>(routing_id(), kind, record.key_code, result));
}

void PageInputRouter::OnWheelInput(const WheelEventRecord& record) {
  (void)view_->HandleWheelInput(record);
}

void PageInputRouter::OnTouchInput(const TouchEventRecord& record) {
  (void)view_->HandleTouchInput(record);
}

}  // namespace runtime_base
