// ToastNotification: a desktop notification shown as a system toast, with the process-wide toast
// notifier it is shown through and the toast XML it is built from.
//
//   if (!app::InitializeToastNotifier()) ...;        // no notifier: no toast host at all
//   ...the toast host's CreateNotification makes ToastNotification objects; Show builds the XML
//   from the record's title, body, icon and silent flag and shows the toast.
//
// The toast's Activated, Dismissed and Failed events come on the system's threads; they only post
// a task to the thread that showed the toast, which reports Clicked, Closed or Failed through a
// weak link, so an event for a notification deleted meanwhile does nothing. Deleting the
// notification hides its toast and unregisters its handlers. Main thread only, but for the event
// handlers.

#ifndef APP_SERVICES_NOTIFICATIONS_TOAST_NOTIFICATION_H_
#define APP_SERVICES_NOTIFICATIONS_TOAST_NOTIFICATION_H_

#include <cstdint>
#include <string>

#include "app/services/notifications/desktop_notification.h"
#include "win/services/toast_runtime.h"

namespace app {

class ToastEventHandler;

// Makes (or makes again, replacing the old ones) the toast manager's statics and the notifier
// for this application's id. False when either cannot be made.
bool InitializeToastNotifier();
// Releases the statics and the notifier (at exit and between tests).
void ShutdownToastNotifier();
// The application's id: the process's explicit id, else the executable's product name. `id` is
// deleted first when it holds a string. False when no id could be made.
bool GetAppUserModelId(win::HSTRING* id);

// Fills `document` (released first when set) with the template for the texts and image: two
// texts when title and body are both given, else one (the title, or the body when the title is
// empty); the image variants when `image_path` is not empty. Silent adds the audio element with
// silent="true". False when the template or a text could not be set; the document is kept.
bool BuildToastXml(win::IToastNotificationManagerStatics* statics, const std::u16string& title,
                   const std::u16string& body, const std::u16string& image_path, bool silent,
                   win::IXmlDocument** document);

class ToastNotification final : public DesktopNotification {
 public:
  ToastNotification(NotificationEventSink* sink, NotificationHost* host);
  // Unregisters the handlers and hides the toast.
  ~ToastNotification() override;

  // Shows the toast: Displayed on success; on any failure Failed, and `this` is gone.
  void Show(const NotificationPresentationRecord& record) override;
  // Hides the toast.
  void Close() override;

  bool AddEventHandlers(win::IToastNotification* toast);
  bool RemoveEventHandlers(win::IToastNotification* toast);

 private:
  std::int64_t activated_token_ = 0;
  std::int64_t dismissed_token_ = 0;
  std::int64_t failed_token_ = 0;
  ToastEventHandler* handler_ = nullptr;
  win::IToastNotification* toast_ = nullptr;
};

}  // namespace app

#endif  // APP_SERVICES_NOTIFICATIONS_TOAST_NOTIFICATION_H_
