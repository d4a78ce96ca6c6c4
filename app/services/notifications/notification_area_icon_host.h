// NotificationAreaIconHost: the one hidden window of the process that receives the shell's
// callbacks for every notification-area icon, and the maker of the icons.
//
//   app::NotificationAreaIconHost& host = app::NotificationAreaIconHost::Get();
//   std::unique_ptr<app::NotificationAreaIcon> icon = host.CreateIcon();   // id 3
//   ...the thread's message loop runs: clicks on the icon reach its observers...
//   icon.reset();                                                          // leaves the area
//
// The host registers its window class and makes a never-shown popup window on construction (a
// class that cannot be registered is a fatal error with the OS error). Its window procedure turns
// the callback message (0x8001, wparam the icon's id, lparam the mouse or balloon message) into
// calls on the icon and, on the shell's "TaskbarCreated" broadcast, adds every icon again; every
// other message, and callback messages of no meaning here, get default processing. A callback
// for an id that no longer exists is swallowed. Ids start at 3 and only grow. The caller of
// CreateIcon owns the icon; a host destroyed first deletes the icons still alive.
//
// Get() gives the process-wide host, made on first use and destroyed by the exit callbacks. The
// host and its icons belong to the thread that made it, whose message loop serves the window.

#ifndef APP_SERVICES_NOTIFICATIONS_NOTIFICATION_AREA_ICON_HOST_H_
#define APP_SERVICES_NOTIFICATIONS_NOTIFICATION_AREA_ICON_HOST_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/notifications/notification_area_icon.h"
#include "win/desktop/window.h"

namespace app {

class NotificationAreaIconHost {
 public:
  NotificationAreaIconHost();
  NotificationAreaIconHost(const NotificationAreaIconHost&) = delete;
  NotificationAreaIconHost& operator=(const NotificationAreaIconHost&) = delete;
  ~NotificationAreaIconHost();

  static NotificationAreaIconHost& Get();

  std::unique_ptr<NotificationAreaIcon> CreateIcon();

  // The window procedure of the host's class.
  static win::LRESULT StaticWindowProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                                       win::LPARAM lparam);

  win::HWND window() const { return window_; }
  win::UINT taskbar_created_message() const { return taskbar_created_message_; }
  const std::vector<NotificationAreaIcon*>& icons() const { return icons_; }

 private:
  friend class NotificationAreaIcon;

  win::LRESULT WindowProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                          win::LPARAM lparam);
  // The icon's destructor: takes it out of the list.
  void RemoveIcon(NotificationAreaIcon* icon);

  uint32_t next_id_ = 1;
  std::vector<NotificationAreaIcon*> icons_;
  win::ATOM atom_ = 0;
  win::HINSTANCE instance_ = nullptr;
  win::HWND window_ = nullptr;
  win::UINT taskbar_created_message_ = 0;
  std::u16string class_name_;
};

}  // namespace app

#endif  // APP_SERVICES_NOTIFICATIONS_NOTIFICATION_AREA_ICON_HOST_H_
