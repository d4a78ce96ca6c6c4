// PageNotificationService: shows the desktop notifications pages ask for, through the main
// process's notification host, once the application has let the page show them.
//
//   app::PageNotificationService service(registry);
//   service.CheckPermission(partition, origin, process_id);      // answers 0: granted
//   base::Callback<void()> cancel;
//   service.DisplayNotification(partition, "id-1", origin, data, resources,
//                               std::make_unique<MyPageDelegate>(), &cancel);
//   cancel.Run();                                                // takes it off the screen
//
// Before a notification is shown the application is asked (SetQuestion; by default the page
// permission handler of app/host/page_permissions.h decides, for the desktop-alert kind): a
// refused notification is destroyed unshown; a muted page's notification is shown silent. The
// page's delegate hears clicks and closes through a NotificationEventSinkAdapter the
// notification owns. Without a notification host nothing is shown. Main thread only.

#ifndef APP_SERVICES_NOTIFICATIONS_PAGE_NOTIFICATION_SERVICE_H_
#define APP_SERVICES_NOTIFICATIONS_PAGE_NOTIFICATION_SERVICE_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>

#include "app/services/notifications/desktop_notification.h"
#include "base/callback/callback.h"
#include "gfx2d/bitmap.h"

namespace app {

class ServiceRegistry;

// What a page gives for one notification.
struct PageNotificationData {
  std::u16string title;
  std::u16string body;
  std::string tag;
  std::string icon_url;
  bool silent = false;
};

// The resources the page's notification loaded: its icon (null when none).
struct PageNotificationResources {
  gfx2d::Bitmap icon;
};

// The page side's listener of one notification.
class PageNotificationDelegate {
 public:
  virtual ~PageNotificationDelegate() = default;
  virtual void OnClick() = 0;
  virtual void OnClose() = 0;
};

// Hands a notification's Clicked and Closed to the page's delegate, which it owns.
class NotificationEventSinkAdapter final : public NotificationEventSink {
 public:
  explicit NotificationEventSinkAdapter(std::unique_ptr<PageNotificationDelegate> delegate)
      : delegate_(std::move(delegate)) {}
  void Closed() override { delegate_->OnClose(); }
  void Clicked() override { delegate_->OnClick(); }

 private:
  std::unique_ptr<PageNotificationDelegate> delegate_;
};

class PageNotificationService {
 public:
  // The application's answer for the page of `process_id`: `answer` (muted, allowed), now or
  // later, on this thread.
  using Question = std::function<void(int32_t process_id, const std::string& origin,
                                      base::Callback<void(bool muted, bool allowed)> answer)>;

  // `registry` (not owned) gives the notification host; it outlives the service.
  explicit PageNotificationService(ServiceRegistry* registry);

  void SetQuestion(Question question) { question_ = std::move(question); }

  // Remembers the asking page's process; answers 0 (granted).
  int32_t CheckPermission(const std::string& partition, const std::string& origin,
                          int32_t process_id);
  // Creates the notification, asks the application, then shows or destroys it. `cancel`, when
  // the notification was made, takes it off the screen while it lives.
  void DisplayNotification(const std::string& partition, const std::string& id,
                           const std::string& origin, const PageNotificationData& data,
                           const PageNotificationResources& resources,
                           std::unique_ptr<PageNotificationDelegate> delegate,
                           base::Callback<void()>* cancel);

  int32_t last_process_id() const { return process_id_; }

 private:
  ServiceRegistry* registry_;
  int32_t process_id_ = 0;
  Question question_;
};

}  // namespace app

#endif  // APP_SERVICES_NOTIFICATIONS_PAGE_NOTIFICATION_SERVICE_H_
