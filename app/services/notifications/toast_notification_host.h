// ToastNotificationHost: the notification host of newer systems, which shows desktop
// notifications as the system's toasts (toast_notification.h), with a temporary folder for the
// icons the toasts show.
//
//   auto host = std::make_unique<app::ToastNotificationHost>();
//   if (!host->Init()) ...;                       // no folder: no host
//   std::u16string path = host->SaveIconToFile(icon, "https://example.test/");
//
// The folder is made by Init and deleted, with what it holds, with the host. Icons are written
// as PNG files named by the digest of their origin and their encoded bytes, so equal icons of
// one origin share a file and a changed icon gets a new one. Main thread only.

#ifndef APP_SERVICES_NOTIFICATIONS_TOAST_NOTIFICATION_HOST_H_
#define APP_SERVICES_NOTIFICATIONS_TOAST_NOTIFICATION_HOST_H_

#include <string>

#include "app/services/notifications/desktop_notification.h"
#include "base/path/file_path.h"
#include "gfx2d/bitmap.h"

namespace app {

class ToastNotificationHost final : public NotificationHost {
 public:
  // The icon files' name ending.
  static constexpr char16_t kIconSuffix[] = u".png";

  ToastNotificationHost() = default;
  // Deletes the notifications (their toasts are hidden), then the icon folder.
  ~ToastNotificationHost() override;

  // Makes the icon folder; false when it cannot be made.
  bool Init();
  // Empty until Init succeeds.
  const base::FilePath& icon_folder() const { return icon_folder_; }

  // The path of a file holding `icon` for a notification of `origin`. A valid origin gives a
  // name from the digest of the origin and the image; another origin a name from the monotonic
  // clock. When the icon cannot be encoded or written, the origin's text is answered instead.
  std::u16string SaveIconToFile(const gfx2d::Bitmap& icon, const std::string& origin);
  // Writes `bitmap` as PNG at `path`; true only when every byte was written.
  static bool SaveIconToPath(const gfx2d::Bitmap& bitmap, const base::FilePath& path);

 protected:
  std::unique_ptr<DesktopNotification> MakeNotification(NotificationEventSink* sink) override;

 private:
  base::FilePath icon_folder_;
};

}  // namespace app

#endif  // APP_SERVICES_NOTIFICATIONS_TOAST_NOTIFICATION_HOST_H_
