// Desktop notifications: the process-wide NotificationHost that makes them, the DesktopNotification
// each concrete host shows (popups of our own or system toasts), the record a notification is
// shown from, and the NotificationEventSink it reports to.
//
//   app::NotificationHost* host = app::ServiceRegistry::Get()->GetNotificationHost();
//   base::WeakLink<app::DesktopNotification> link = host->CreateNotification(&sink);
//   app::NotificationPresentationRecord record;
//   record.title = u"Backup done";
//   if (link) link->Show(record);     // later reports reach `sink`: Displayed, Clicked, Closed...
//
// The host owns every notification it made until the notification ends (its Clicked, Closed or
// Failed report, or Destroy) or the host goes; callers hold notifications only through weak
// links, which go invalid at that moment. A notification reports Destroyed to its sink from its
// destructor, last. The sink is not owned unless handed over with TakeSink; a sink that goes
// first clears itself with set_sink(nullptr). Main thread only.

#ifndef APP_SERVICES_NOTIFICATIONS_DESKTOP_NOTIFICATION_H_
#define APP_SERVICES_NOTIFICATIONS_DESKTOP_NOTIFICATION_H_

#include <memory>
#include <string>
#include <vector>

#include "base/memory/weak_link.h"
#include "gfx2d/bitmap.h"

namespace app {

class NotificationHost;

// An action button offered with a notification: its kind and its label.
struct NotificationAction {
  std::u16string kind;
  std::u16string label;
};

// What a notification shows. Popups and toasts show the title, the body, the icon and honour the
// silent flag; the other fields are handed over for hosts that show them.
struct NotificationPresentationRecord {
  std::u16string title;
  std::u16string caption;
  std::u16string body;
  // Notifications with equal non-empty tags replace each other on screen.
  std::string tag;
  // The address the icon came from (pages' notifications); empty for scripts' own.
  std::string icon_url;
  // A 32-bit bitmap, or null for none.
  gfx2d::Bitmap icon;
  bool silent = false;
  bool accepts_input = false;
  std::u16string input_hint;
  std::u16string tone;
  std::vector<NotificationAction> actions;
};

// What a notification reports. Clicked, Closed and Failed each end the notification: at most one
// of them comes, followed by Destroyed.
class NotificationEventSink {
 public:
  virtual ~NotificationEventSink() = default;
  virtual void Displayed() {}
  virtual void Closed() {}
  virtual void Clicked() {}
  virtual void Destroyed() {}
  virtual void Failed() {}
};

class DesktopNotification {
 public:
  DesktopNotification(NotificationEventSink* sink, NotificationHost* host);
  DesktopNotification(const DesktopNotification&) = delete;
  DesktopNotification& operator=(const DesktopNotification&) = delete;
  // Reports Destroyed to the sink (when there is one), invalidates the weak links, then deletes
  // an owned sink.
  virtual ~DesktopNotification();

  // Shows the notification, or updates what it shows.
  virtual void Show(const NotificationPresentationRecord& record) = 0;
  // Takes the notification off the screen; it reports Closed when that is done.
  virtual void Close() = 0;

  // Valid until the notification is deleted.
  base::WeakLink<DesktopNotification> GetWeakLink() { return weak_links_.GetWeakLink(); }

  NotificationEventSink* sink() const { return sink_; }
  // A sink that goes before the notification clears itself here.
  void set_sink(NotificationEventSink* sink) { sink_ = sink; }
  // The notification reports to `sink` and deletes it with itself.
  void TakeSink(std::unique_ptr<NotificationEventSink> sink);
  // Null once the host has gone (a notification it no longer owns).
  NotificationHost* host() const { return host_; }

  // Each reports to the sink (Destroy reports nothing but Destroyed), takes the notification out
  // of its host's live set and deletes it: `this` is gone afterwards.
  void NotifyClicked();
  void NotifyClosed();
  void NotifyFailed();
  void Destroy();

 private:
  NotificationEventSink* sink_;
  NotificationHost* host_;
  std::unique_ptr<NotificationEventSink> owned_sink_;
  base::WeakLinkIssuerFor<DesktopNotification> weak_links_{this};
};

class NotificationHost {
 public:
  NotificationHost() = default;
  NotificationHost(const NotificationHost&) = delete;
  NotificationHost& operator=(const NotificationHost&) = delete;
  // Deletes every notification still live, oldest first.
  virtual ~NotificationHost();

  // A new notification reporting to `sink` (not owned), owned by this host. Never empty.
  base::WeakLink<DesktopNotification> CreateNotification(NotificationEventSink* sink);

  // The live notifications, oldest first.
  const std::vector<DesktopNotification*>& live_notifications() const { return live_; }
  // Takes `notification` out of the live set without deleting it; nothing when not there.
  void Forget(DesktopNotification* notification);

 protected:
  // Makes the concrete notification; never null.
  virtual std::unique_ptr<DesktopNotification> MakeNotification(NotificationEventSink* sink) = 0;

 private:
  std::vector<DesktopNotification*> live_;
};

}  // namespace app

#endif  // APP_SERVICES_NOTIFICATIONS_DESKTOP_NOTIFICATION_H_
