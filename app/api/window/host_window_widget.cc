#include "app/api/window/host_window_widget.h"

#include "app/api/window/host_window_message_handler.h"

namespace app {

HostWindowWidget::HostWindowWidget() = default;
HostWindowWidget::~HostWindowWidget() = default;

void HostWindowWidget::FrameTypeChanged() {
  if (HasNativeWindow()) runtime_base::NativeWidget::FrameTypeChanged();
}

HostWindowNativeHost::HostWindowNativeHost(HostWindowMessageHandler* handler) : handler_(handler) {}

HostWindowNativeHost::~HostWindowNativeHost() = default;

bool HostWindowNativeHost::PreHandleMessage(win::UINT message, win::WPARAM wparam,
                                            win::LPARAM lparam, win::LRESULT* result) {
  if (handler_ == nullptr || !handler_->HandleWindowMessage(message, wparam, lparam)) return false;
  if (result != nullptr) *result = 0;
  return true;
}

}  // namespace app
