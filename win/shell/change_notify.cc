#include "win/shell/change_notify.h"

#include <mutex>
#include <utility>

namespace win {

namespace {

std::mutex g_notifications_mutex;
std::vector<ShellChangeNotification>& Notifications() {
  static auto* notifications = new std::vector<ShellChangeNotification>();
  return *notifications;
}

}  // namespace

void SHChangeNotify(std::int32_t event, std::uint32_t flags, const void* item1, const void*) {
  ShellChangeNotification notification = {event, flags, {}};
  if ((flags & 0xFF) == kShcnfPathW && item1 != nullptr) {
    notification.path = static_cast<const char16_t*>(item1);
  }
  std::lock_guard<std::mutex> hold(g_notifications_mutex);
  Notifications().push_back(std::move(notification));
}

std::vector<ShellChangeNotification> TakeShellChangeNotifications() {
  std::lock_guard<std::mutex> hold(g_notifications_mutex);
  return std::exchange(Notifications(), {});
}

}  // namespace win
