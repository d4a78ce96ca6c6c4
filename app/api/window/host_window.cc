#include "app/api/window/host_window.h"

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "app/host/application_object.h"
#include "app/host/color_string.h"
#include "app/host/window_list.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/ui/assistive_support_state.h"
#include "win/icons.h"
#include "win/message_queue.h"
#include "win/non_client_metrics.h"
#include "win/system_metrics.h"
#include "win/window_attributes.h"
#include "win/window_state.h"
#include "win/window_surface.h"

namespace app {
namespace {

const char* Text(bool value) { return value ? "true" : "false"; }

// The frame the desktop draws around a client area of `style` at `dpi`, as the four insets.
win::RECT FrameInsets(win::DWORD style, win::UINT dpi) {
  win::RECT rect = {0, 0, 0, 0};
  win::AdjustWindowRectExForDpi(&rect, style, 0, 0, dpi);
  return {-rect.left, -rect.top, rect.right, rect.bottom};
}

}  // namespace

HostWindow::HostWindow(PageContentsHolder* holder, const ScriptDictionary& options,
                       HostWindow* parent)
    : HostWindowPageLink(holder), WindowBase(this, options, parent) {
  static const win::ATOM atom = [] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &HostWindow::WindowProcedure;
    window_class.lpszClassName = kWindowClassName;
    return win::RegisterClassExW(&window_class);
  }();
  (void)atom;

  int32_t width = kDefaultWidth;
  int32_t height = kDefaultHeight;
  options.GetInteger(kWidthOption, &width);
  options.GetInteger(kHeightOption, &height);
  const win::DWORD style = framed() ? win::kWsOverlappedWindow : win::kWsPopup;
  const win::HWND owner = parent != nullptr ? parent->handle() : nullptr;
  handle_ =
      win::CreateWindowExW(0, kWindowClassName, u"", style, win::kCwUseDefault, win::kCwUseDefault,
                           std::max(width, 0), std::max(height, 0), owner, nullptr, nullptr, this);
}

HostWindow::~HostWindow() {
  DestroyDesktopWindow();
  if (small_icon_ != nullptr) win::DestroyIcon(small_icon_);
  if (big_icon_ != nullptr) win::DestroyIcon(big_icon_);
}

void HostWindow::SetIcons(win::HICON small_icon, win::HICON big_icon) {
  if (small_icon_ != nullptr) win::DestroyIcon(small_icon_);
  if (big_icon_ != nullptr) win::DestroyIcon(big_icon_);
  small_icon_ = small_icon != nullptr ? win::CopyIcon(small_icon) : nullptr;
  big_icon_ = big_icon != nullptr ? win::CopyIcon(big_icon) : nullptr;
  if (handle_ == nullptr) return;
  win::SendMessageW(handle_, win::kWmSetIcon, win::kIconSmall,
                    reinterpret_cast<win::LPARAM>(small_icon_));
  win::SendMessageW(handle_, win::kWmSetIcon, win::kIconBig,
                    reinterpret_cast<win::LPARAM>(big_icon_));
}

void HostWindow::Repaint() {
  runtime_base::HostedPageContents* contents = hosted_contents();
  if (handle_ == nullptr || contents == nullptr) return;
  win::RECT client = {};
  if (!win::GetClientRect(handle_, &client)) return;
  runtime_base::SizedPageView* view = contents->view();
  view->Resize(client.right - client.left, client.bottom - client.top);
  const std::vector<uint32_t> pixels = view->CopyBitmap();
  if (pixels.size() != static_cast<size_t>(view->width()) * static_cast<size_t>(view->height())) {
    return;
  }
  win::PresentWindowSurface(handle_, view->width(), view->height(), view->width() * 4,
                            pixels.data());
}

void HostWindow::Close() {
  if (hosted_contents() != nullptr) {
    RequestClose();
    return;
  }
  // Note: with no page to close first, the window core would ask and then wait for a page that
  // never goes; the window closes as soon as nobody refuses.
  bool prevent = false;
  observers().Notify(&WindowObserver::OnCloseRequested, &prevent);
  if (prevent) {
    WindowList::NotifyCloseCancelled(this);
    return;
  }
  CloseWithoutAsking();
}

void HostWindow::CloseWithoutAsking() {
  if (IsClosed()) return;
  DestroyDesktopWindow();
  NotifyClosed();
}

void HostWindow::ForceClose(bool ask_page) {
  runtime_base::PageContents* page = hosted_contents();
  if (ask_page && page != nullptr) {
    // The window follows when the page has gone (OnContentsDestroyed).
    page->Close();
    return;
  }
  CloseWithoutAsking();
}

void HostWindow::Show() {
  if (handle_ == nullptr) return;
  win::ShowWindow(handle_, win::kSwShow);
  RevealContents();
  Repaint();
  PostShownNotification();
}

void HostWindow::SetFullScreen(bool full_screen) {
  Record(std::string("SetFullScreen ") + Text(full_screen));
}

void HostWindow::SetBounds(const WindowRect& bounds, bool animate) {
  if (handle_ == nullptr) return;
  win::SetWindowPos(handle_, nullptr, bounds.x, bounds.y, bounds.width, bounds.height,
                    win::kSwpNoZOrder | win::kSwpNoActivate);
}

WindowRect HostWindow::GetBounds() const {
  win::RECT rect = {};
  if (handle_ == nullptr || !win::GetWindowRect(handle_, &rect)) return {};
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void HostWindow::SetMovable(bool movable) { Record(std::string("SetMovable ") + Text(movable)); }

void HostWindow::SetFullScreenAllowed(bool allowed) {
  Record(std::string("SetFullScreenAllowed ") + Text(allowed));
}

void HostWindow::SetClosable(bool closable) {
  Record(std::string("SetClosable ") + Text(closable));
}

void HostWindow::SetTopmost(bool on_top, const std::string& level, int32_t relative_level,
                            std::string* error) {
  Record(std::string("SetTopmost ") + Text(on_top) + " " + level + " " +
         std::to_string(relative_level));
}

void HostWindow::Center() { Record("Center"); }

void HostWindow::SetTitle(const std::string& title) {
  if (handle_ == nullptr) return;
  win::SetWindowTextW(handle_, base::ConvertUtf8ToWide(title).c_str());
}

void HostWindow::SetHiddenFromTaskbar(bool hidden) {
  Record(std::string("SetHiddenFromTaskbar ") + Text(hidden));
}

void HostWindow::SetLockedFullScreen(bool locked) {
  Record(std::string("SetLockedFullScreen ") + Text(locked));
}

void HostWindow::SetBackgroundColor(const std::string& color) {
  background_color_ = ParseColorString(color);
  Record("SetBackgroundColor " + color);
}

void HostWindow::SetShadowEnabled(bool enabled) {
  Record(std::string("SetShadowEnabled ") + Text(enabled));
}

void HostWindow::SetOpacity(double opacity) { Record("SetOpacity " + std::to_string(opacity)); }

WindowRect HostWindow::ContentBoundsToWindowBounds(const WindowRect& bounds) const {
  const win::RECT insets = FrameInsets(framed() ? win::kWsOverlappedWindow : win::kWsPopup,
                                       handle_ != nullptr ? win::GetDpiForWindow(handle_) : 96);
  return {bounds.x - insets.left, bounds.y - insets.top, bounds.width + insets.left + insets.right,
          bounds.height + insets.top + insets.bottom};
}

WindowRect HostWindow::WindowBoundsToContentBounds(const WindowRect& bounds) const {
  const win::RECT insets = FrameInsets(framed() ? win::kWsOverlappedWindow : win::kWsPopup,
                                       handle_ != nullptr ? win::GetDpiForWindow(handle_) : 96);
  return {bounds.x + insets.left, bounds.y + insets.top,
          std::max(bounds.width - insets.left - insets.right, 0),
          std::max(bounds.height - insets.top - insets.bottom, 0)};
}

void HostWindow::DestroyDesktopWindow() {
  const win::HWND handle = handle_;
  if (handle == nullptr) return;
  handle_ = nullptr;
  // The procedure no longer reaches this window: destroying it raises nothing here.
  win::SetWindowLongPtrW(handle, win::kGwlpUserData, 0);
  win::DestroyWindow(handle);
}

void HostWindow::OnClientObjectRequested() {
  // Only a screen reader asks for the client area's object: support goes on, and the application
  // hears of it unless support was already switched on.
  win::BOOL running = 0;
  if (!win::SystemParametersInfoW(win::kSpiGetScreenReader, 0, &running, 0) || running == 0) {
    return;
  }
  runtime_base::AssistiveSupportState* state = runtime_base::AssistiveSupportState::Get();
  if (state->IsChosen() && state->IsEnabled()) return;
  state->SetEnabled(true);
  if (ApplicationObject* application = ApplicationObject::Current()) {
    application->NotifyAccessibilitySupportChanged();
  }
}

win::LRESULT HostWindow::WindowProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                                         win::LPARAM lparam) {
  if (message == win::kWmNcCreate) {
    const auto* create = reinterpret_cast<const win::CREATESTRUCTW*>(lparam);
    win::SetWindowLongPtrW(window, win::kGwlpUserData,
                           reinterpret_cast<win::LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<HostWindow*>(win::GetWindowLongPtrW(window, win::kGwlpUserData));
  if (self == nullptr || (self->handle_ != nullptr && self->handle_ != window)) {
    return win::DefWindowProcW(window, message, wparam, lparam);
  }
  if (self->handle_ == nullptr) self->handle_ = window;  // messages sent during creation
  return self->HandleMessage(message, wparam, lparam);
}

win::LRESULT HostWindow::HandleMessage(win::UINT message, win::WPARAM wparam, win::LPARAM lparam) {
  const win::HWND window = handle_;
  switch (message) {
    case win::kWmClose:
      // The user's close: a request that observers and the page may refuse.
      Close();
      return 0;
    case win::kWmDestroy:
      // Destroyed from outside: the window is gone.
      handle_ = nullptr;
      win::SetWindowLongPtrW(window, win::kGwlpUserData, 0);
      NotifyClosed();
      return 0;
    case win::kWmMove:
      NotifyMove();
      break;
    case win::kWmSize:
      if (wparam == win::kSizeMinimized) {
        NotifyMinimize();
      } else {
        if (wparam == win::kSizeMaximized) NotifyMaximize();
        Repaint();
        NotifyResize();
      }
      break;
    case win::kWmGetObject:
      if (static_cast<int32_t>(lparam) == win::kObjidClient) OnClientObjectRequested();
      break;
    case win::kWmActivate:
      if (wparam == win::kWaInactive) {
        NotifyBlur();
      } else {
        NotifyFocus();
      }
      break;
    default:
      break;
  }
  return win::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace app
