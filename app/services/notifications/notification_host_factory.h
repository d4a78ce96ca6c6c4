// CreateNotificationHost: chooses the notification host of this process from the system's
// version class: system toasts above Windows 7's class, the application's own popup windows
// otherwise.
//
//   std::unique_ptr<app::NotificationHost> host = app::CreateNotificationHost();
//   if (host == nullptr) ...;   // the toast system could not start: no notifications at all
//
// A toast system that cannot start gives no host, never popups in its place. Main thread only.

#ifndef APP_SERVICES_NOTIFICATIONS_NOTIFICATION_HOST_FACTORY_H_
#define APP_SERVICES_NOTIFICATIONS_NOTIFICATION_HOST_FACTORY_H_

#include <memory>

#include "app/services/notifications/desktop_notification.h"

namespace app {

// The highest version class that shows popups.
inline constexpr int kLastPopupVersionClass = 4;

// A new host, or null when the toast notifier or the icon folder cannot be made.
std::unique_ptr<NotificationHost> CreateNotificationHost();

}  // namespace app

#endif  // APP_SERVICES_NOTIFICATIONS_NOTIFICATION_HOST_FACTORY_H_
