#include "app/api/window/host_window_widget.h"

#include "app/api/window/host_window_message_handler.h"
#include "app/api/window/suggestion_popup.h"

namespace app {

HostWindowWidget::HostWindowWidget() = default;
HostWindowWidget::~HostWindowWidget() = default;

void HostWindowWidget::FrameTypeChanged() {
  if (HasNativeWindow()) runtime_base::NativeWindowPort::FrameTypeChanged();
}

void HostWindowWidget::OnActivationChanged(int32_t reason, win::HWND gained, win::HWND lost) {
  runtime_base::NativeWindowPort::OnActivationChanged(reason, gained, lost);
  if (lost == nullptr) return;
  if (SuggestionPopup* popup = SuggestionPopup::ForNativeView(lost)) popup->Cancel();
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
