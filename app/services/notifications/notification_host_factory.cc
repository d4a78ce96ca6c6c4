#include "app/services/notifications/notification_host_factory.h"

#include "app/services/notifications/popup_notification_host.h"
#include "app/services/notifications/toast_notification.h"
#include "app/services/notifications/toast_notification_host.h"
#include "base/os/os_description.h"

namespace app {

std::unique_ptr<NotificationHost> CreateNotificationHost() {
  if (base::GetOsVersionClass() <= kLastPopupVersionClass) {
    return std::make_unique<PopupNotificationHost>();
  }
  if (!InitializeToastNotifier()) return nullptr;
  auto host = std::make_unique<ToastNotificationHost>();
  if (!host->Init()) return nullptr;
  return host;
}

}  // namespace app
