// PopupNotificationHost: the notification host of older systems (its popup windows follow).
#ifndef APP_SERVICES_NOTIFICATIONS_POPUP_NOTIFICATION_HOST_H_
#define APP_SERVICES_NOTIFICATIONS_POPUP_NOTIFICATION_HOST_H_

#include "app/services/notifications/desktop_notification.h"

namespace app {

class PopupNotificationHost final : public NotificationHost {
 protected:
  std::unique_ptr<DesktopNotification> MakeNotification(NotificationEventSink*) override {
    return nullptr;
  }
};

}  // namespace app

#endif  // APP_SERVICES_NOTIFICATIONS_POPUP_NOTIFICATION_HOST_H_
