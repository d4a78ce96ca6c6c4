// PopupNotificationHost: the notification host of older systems, which shows each desktop
// notification as a popup window of its own (popup_window.h) in a stack at the
// bottom right of the primary monitor's work area.
//
//   auto host = std::make_unique<app::PopupNotificationHost>();
//   base::WeakLink<app::DesktopNotification> link = host->CreateNotification(&sink);
//   link->Show(record);    // queued, then shown: at most three popups at once, the rest wait
//
// A PopupStack owns the queue and the visible list, an invisible host window whose 15 ms timer
// drives every animation and which hears work-area and display changes, and the two fonts. Each
// notification shares a PopupNotificationRecord (its texts and image) with its queue entry or
// visible slot and its window; the record's stack pointer is cleared once the popup is finished.
// A notification whose tag equals a live one's takes over that one's popup and changes it in
// place. Clicks report Clicked (Closed on the close glyph); a popup that ends otherwise reports
// Closed; one whose window cannot be made reports Failed. Each notification reports at most one
// of them. Main (user-interface) thread only.

#ifndef APP_SERVICES_NOTIFICATIONS_POPUP_NOTIFICATION_HOST_H_
#define APP_SERVICES_NOTIFICATIONS_POPUP_NOTIFICATION_HOST_H_

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/services/notifications/desktop_notification.h"
#include "win/desktop/gdi.h"
#include "win/desktop/window.h"

namespace app {

class PopupStack;

// What one popup shows, shared by its notification, its queue entry or slot and its window.
struct PopupNotificationRecord {
  PopupNotificationRecord() = default;
  PopupNotificationRecord(const PopupNotificationRecord&) = delete;
  PopupNotificationRecord& operator=(const PopupNotificationRecord&) = delete;
  ~PopupNotificationRecord();

  // Null once the popup is finished or the record was dropped.
  PopupStack* stack = nullptr;
  std::u16string title;
  std::u16string body;
  // A private copy (CopyBitmap); null when there is none.
  win::HBITMAP image = nullptr;
};

// A reference to a record; empty when the notification has no popup.
using PopupHandle = std::shared_ptr<PopupNotificationRecord>;

// The one queue or visible entry of a record. Moving transfers it; destroying a link that still
// holds its record clears the record's stack pointer.
class PopupLink {
 public:
  PopupLink() = default;
  explicit PopupLink(PopupHandle record) : record_(std::move(record)) {}
  PopupLink(PopupLink&& other) noexcept : record_(std::move(other.record_)) {}
  PopupLink& operator=(PopupLink&& other) noexcept;
  ~PopupLink();

  const PopupHandle& record() const { return record_; }

 private:
  void Release();
  PopupHandle record_;
};

// A visible entry: its window (null once destroyed) and its link.
struct PopupSlot {
  win::HWND window = nullptr;
  PopupLink link;
};

class PopupStack {
 public:
  // The most popups on screen at once.
  static constexpr size_t kMaxVisible = 3;
  // The gap between popups and below the lowest, in pixels at 96 DPI.
  static constexpr int kGap = 20;
  // The font heights relative to the system's message font.
  static constexpr double kTitleFontFactor = 1.2;
  static constexpr double kBodyFontFactor = 1.0;

  PopupStack();
  PopupStack(const PopupStack&) = delete;
  PopupStack& operator=(const PopupStack&) = delete;
  // Destroys every popup (reporting nothing), the host window and the fonts, and clears the
  // queue.
  virtual ~PopupStack();

  // The client operations; the stack itself reports nothing.
  virtual void OnPopupDestroyed(const PopupHandle& handle) {}
  virtual void OnPopupClicked(const PopupHandle& handle) {}
  virtual void OnPopupCloseClicked(const PopupHandle& handle) {}
  virtual void OnPopupFailed(const PopupHandle& handle) {}

  // Queues a popup (the image is copied; the caller keeps its own) and shows what fits.
  PopupHandle Add(const std::u16string& title, const std::u16string& body, win::HBITMAP image);
  // Add without showing: the caller runs ShowPending.
  PopupHandle Queue(const std::u16string& title, const std::u16string& body, win::HBITMAP image);
  // Replaces a live popup's content; nothing for a finished one.
  void Update(const PopupHandle& handle, const std::u16string& title, const std::u16string& body,
              win::HBITMAP image);
  // A queued popup is dropped (reporting Closed); a visible one fades out.
  void Remove(const PopupHandle& handle);
  void ShowPending();
  // Places, animates, cleans up and restacks the popups (on the timer and on changes).
  void Relayout();
  void DestroyPopup(PopupSlot& slot);
  void EnsureFonts();
  // Drops both fonts (a display change): they are made again at the next measuring.
  void DeleteFonts();
  // Starts the 15 ms animation timer when it is not running.
  void StartAnimationTimer();

  win::HWND host_window() const { return host_window_; }
  win::HFONT title_font() const { return title_font_; }
  win::HFONT body_font() const { return body_font_; }
  const std::vector<PopupSlot>& visible() const { return visible_; }
  const std::deque<PopupLink>& pending() const { return pending_; }
  bool timer_running() const { return timer_running_; }

 private:
  friend void CreatePopupWindow(PopupStack* stack, PopupLink&& link);

  win::HWND host_window_ = nullptr;
  win::HFONT title_font_ = nullptr;
  win::HFONT body_font_ = nullptr;
  std::vector<PopupSlot> visible_;
  std::deque<PopupLink> pending_;
  bool timer_running_ = false;
};

// The screen's DPI: the primary monitor's through the DPI function found by name, else the
// screen context's.
void GetScreenDpi(unsigned* dpi_x, unsigned* dpi_y);
// A copy of a bitmap; null when it cannot be described.
win::HBITMAP CopyBitmap(win::HBITMAP bitmap);
// Registers the popup and host window classes once; the module handle.
win::HINSTANCE RegisterPopupWindowClasses();
// Makes the popup window of `link` and moves the link to the end of the visible list; when the
// window cannot be made the link is dropped and the stack's client hears OnPopupFailed.
void CreatePopupWindow(PopupStack* stack, PopupLink&& link);
win::LRESULT PopupHostWindowProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                                 win::LPARAM lparam);

class PopupNotificationHost;

class PopupNotification final : public DesktopNotification {
 public:
  PopupNotification(NotificationEventSink* sink, NotificationHost* host);
  ~PopupNotification() override;

  void Show(const NotificationPresentationRecord& record) override;
  void Close() override;

  const PopupHandle& handle() const { return handle_; }
  const std::string& tag() const { return tag_; }

 private:
  friend class PopupNotificationHost;
  PopupHandle handle_;
  std::string tag_;
};

class PopupNotificationHost final : public NotificationHost {
 public:
  PopupNotificationHost();
  // Destroys the popups first (reporting nothing), then the notifications.
  ~PopupNotificationHost() override;

  PopupStack& stack();

  // The live notification whose handle holds `record`, or null.
  PopupNotification* FindByRecord(const PopupNotificationRecord* record);
  // The first live notification with that tag, or null.
  PopupNotification* FindByTag(const std::string& tag);

 protected:
  std::unique_ptr<DesktopNotification> MakeNotification(NotificationEventSink* sink) override;

 private:
  class HostStack;
  std::unique_ptr<HostStack> stack_;
};

}  // namespace app

#endif  // APP_SERVICES_NOTIFICATIONS_POPUP_NOTIFICATION_HOST_H_
