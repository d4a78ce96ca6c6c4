// The notification area's records, shared by the shell's calls (win/shell/notify_icon.cc) and the
// desktop's side (win/desktop/notification_area_state.cc). Everything here is guarded by `mutex`; no
// window procedure or other lock is entered while it is held.

#ifndef WIN_DESKTOP_INTERNAL_NOTIFICATION_AREA_H_
#define WIN_DESKTOP_INTERNAL_NOTIFICATION_AREA_H_

#include <mutex>
#include <vector>

#include "win/desktop/notification_area_state.h"

namespace win::internal {

struct NotificationArea {
  std::mutex mutex;
  std::vector<NotificationAreaIconRecord> icons;  // in the order added
  bool fail_next_add = false;
};

NotificationArea& GetNotificationArea();

// The icon keyed by (window, id) in `area`, or null; `area.mutex` must be held.
NotificationAreaIconRecord* FindIconLocked(NotificationArea& area, HWND window, UINT id);

}  // namespace win::internal

#endif  // WIN_DESKTOP_INTERNAL_NOTIFICATION_AREA_H_
