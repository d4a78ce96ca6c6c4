// HostWindowWidget and HostWindowNativeHost: the platform parts a host window plugs into its
// top-level widget (WidgetInitParams::native_window_port and ::native_window_host).
//
//   params.native_window_port = std::make_unique<app::HostWindowWidget>();
//   params.native_window_host = std::make_unique<app::HostWindowNativeHost>(&message_handler);
//   widget->Init(std::move(params));
//
// HostWindowWidget re-creates the frame view on a frame-type change only while the widget still
// has its native window: a change that arrives while the window is being torn down (or before it
// exists) would build a frame for nothing. When activation passes away from a window, the
// suggestion popup serving that window (SuggestionPopup::ForNativeView) is cancelled: a list of
// suggestions never stays open over a window the user left. It has no state of its own.
//
// HostWindowNativeHost hands every message of the window to the host window's message handler
// before the widget sees it; a message the handler answers (a thumbnail toolbar button's command)
// goes no further and answers 0. The handler is borrowed and must outlive the widget's window (a
// null one handles nothing).
//
// Both are owned by the widget and used on its thread.

#ifndef APP_API_WINDOW_HOST_WINDOW_WIDGET_H_
#define APP_API_WINDOW_HOST_WINDOW_WIDGET_H_

#include <stdint.h>

#include "runtime_base/ui/views/widget.h"
#include "win/desktop/message_queue.h"

namespace app {

class HostWindowMessageHandler;

class HostWindowWidget final : public runtime_base::NativeWindowPort {
 public:
  HostWindowWidget();
  ~HostWindowWidget() override;

  // Whether the widget's native window exists.
  bool HasNativeWindow() const { return hwnd() != nullptr; }

  // Passed on only while HasNativeWindow().
  void FrameTypeChanged() override;
  // After the base handling: cancels the suggestion popup of `lost`, if it has one.
  void OnActivationChanged(int32_t reason, win::HWND gained, win::HWND lost) override;
};

class HostWindowNativeHost final : public runtime_base::NativeWindowHost {
 public:
  explicit HostWindowNativeHost(HostWindowMessageHandler* handler);
  ~HostWindowNativeHost() override;

  bool PreHandleMessage(win::UINT message, win::WPARAM wparam, win::LPARAM lparam,
                        win::LRESULT* result) override;

  HostWindowMessageHandler* handler() const { return handler_; }

 private:
  HostWindowMessageHandler* handler_;
};

}  // namespace app

#endif  // APP_API_WINDOW_HOST_WINDOW_WIDGET_H_
