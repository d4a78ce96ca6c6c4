#include "app/services/notifications/notification_area_icon_host.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "base/check/check.h"
#include "base/memory/lazy_instance.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "win/desktop/input.h"
#include "win/last_error.h"
#include "win/desktop/modules.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window_attributes.h"

namespace app {
namespace {

constinit base::LazyInstance<NotificationAreaIconHost, base::LazyExit::kDestroyAtExit> g_host;

// Each host registers a class of its own name, so a host made for a test never meets the
// process's one.
std::atomic<uint32_t> g_class_serial{0};

win::LRESULT NotificationAreaClassProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                                       win::LPARAM lparam) {
  return NotificationAreaIconHost::StaticWindowProc(window, message, wparam, lparam);
}

bool KeyDown(int key) { return win::GetKeyState(key) < 0; }

// The modifier flags of a click, read from the key states as the click's message left them.
int32_t ClickFlags() {
  int32_t flags = 0;
  if (KeyDown(win::kVkShift)) flags |= kNotificationShiftDown;
  if (KeyDown(win::kVkControl)) flags |= kNotificationControlDown;
  if (KeyDown(win::kVkMenu)) flags |= kNotificationAltDown;
  // The right key is asked only when the left one is up.
  if (KeyDown(win::kVkLWin) || KeyDown(win::kVkRWin)) flags |= kNotificationCommandDown;
  return flags;
}

}  // namespace

NotificationAreaIconHost::NotificationAreaIconHost() {
  class_name_ =
      base::ConvertUtf8ToWide("KilnNotificationAreaHost_" + std::to_string(++g_class_serial));
  win::HMODULE module = nullptr;
  if (!win::GetModuleHandleExW(
          win::kGetModuleHandleExFlagFromAddress | win::kGetModuleHandleExFlagUnchangedRefcount,
          reinterpret_cast<const void*>(&NotificationAreaClassProc), &module)) {
    module = nullptr;
  }
  instance_ = module;
  win::WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &NotificationAreaClassProc;
  window_class.hInstance = instance_;
  window_class.lpszClassName = class_name_.c_str();
  atom_ = win::RegisterClassExW(&window_class);
  if (atom_ == 0) {
    KILN_LOG(base::kLogFatal) << "the notification area's window class cannot be registered (error "
                              << win::GetLastError() << ")";
  }
  taskbar_created_message_ = win::RegisterWindowMessageW(win::kTaskbarCreatedMessageName);
  window_ = win::CreateWindowExW(0, win::MakeIntAtom(atom_), nullptr, win::kWsPopup, 0, 0, 0, 0,
                                 nullptr, nullptr, instance_, nullptr);
  KILN_CHECK(win::IsWindow(window_), "the notification area's window was not made");
  win::SetWindowLongPtrW(window_, win::kGwlpUserData, reinterpret_cast<win::LONG_PTR>(this));
}

NotificationAreaIconHost::~NotificationAreaIconHost() {
  if (window_ != nullptr) win::DestroyWindow(window_);
  if (atom_ != 0) win::UnregisterClassW(win::MakeIntAtom(atom_), instance_);
  // Each icon's destructor takes it out of the list.
  while (!icons_.empty()) delete icons_.front();
}

NotificationAreaIconHost& NotificationAreaIconHost::Get() { return *g_host.Get(); }

std::unique_ptr<NotificationAreaIcon> NotificationAreaIconHost::CreateIcon() {
  const uint32_t id = next_id_ + 2;
  ++next_id_;
  auto icon = std::make_unique<NotificationAreaIcon>(this, id, window_);
  icons_.push_back(icon.get());
  return icon;
}

void NotificationAreaIconHost::RemoveIcon(NotificationAreaIcon* icon) {
  auto found = std::find(icons_.begin(), icons_.end(), icon);
  if (found != icons_.end()) icons_.erase(found);
}

win::LRESULT NotificationAreaIconHost::StaticWindowProc(win::HWND window, win::UINT message,
                                                        win::WPARAM wparam, win::LPARAM lparam) {
  auto* host = reinterpret_cast<NotificationAreaIconHost*>(
      win::GetWindowLongPtrW(window, win::kGwlpUserData));
  // Messages of the window's creation come before the host is stored.
  if (host == nullptr) return win::DefWindowProcW(window, message, wparam, lparam);
  return host->WindowProc(window, message, wparam, lparam);
}

win::LRESULT NotificationAreaIconHost::WindowProc(win::HWND window, win::UINT message,
                                                  win::WPARAM wparam, win::LPARAM lparam) {
  if (message == taskbar_created_message_) {
    // A restore never adds or removes icons, so the list may be walked as it stands.
    for (NotificationAreaIcon* icon : icons_) icon->RestoreAfterTaskbarRestart();
    return 1;
  }
  if (message != NotificationAreaIcon::kCallbackMessage) {
    return win::DefWindowProcW(window, message, wparam, lparam);
  }
  NotificationAreaIcon* icon = nullptr;
  for (NotificationAreaIcon* candidate : icons_) {
    if (static_cast<win::WPARAM>(candidate->id()) == wparam) {
      icon = candidate;
      break;
    }
  }
  if (icon == nullptr) return 1;
  switch (lparam) {
    case win::kWmLButtonDown:
      icon->HandleClick(ClickFlags(), /*left=*/true, /*double_click=*/false);
      return 1;
    case win::kWmLButtonDblClk:
      icon->HandleClick(ClickFlags(), /*left=*/true, /*double_click=*/true);
      return 1;
    case win::kWmRButtonDown:
    case win::kWmContextMenu:
      icon->HandleClick(ClickFlags(), /*left=*/false, /*double_click=*/false);
      return 1;
    case win::kWmRButtonDblClk:
      icon->HandleClick(ClickFlags(), /*left=*/false, /*double_click=*/true);
      return 1;
    case win::kNinBalloonShow:
      icon->NotifyBalloonShown();
      return 1;
    case win::kNinBalloonTimeout:
      icon->NotifyBalloonClosed();
      return 1;
    case win::kNinBalloonUserClick:
      icon->NotifyBalloonClicked();
      return 1;
    default:
      return win::DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace app
