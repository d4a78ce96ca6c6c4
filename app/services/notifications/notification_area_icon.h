// NotificationAreaIcon: one icon of this process in the taskbar's notification area, and the
// observer interface through which it reports clicks and balloon events.
//
//   app::NotificationAreaIconHost& host = app::NotificationAreaIconHost::Get();
//   std::unique_ptr<app::NotificationAreaIcon> icon = host.CreateIcon();   // ids 3, 4, ...
//   icon->observers().Add(&my_observer);
//   icon->SetIcon(image_icon);               // copied: the caller keeps its handle
//   icon->SetHoverText("Backups");           // cut to 127 UTF-16 units
//   icon->ShowBalloon(nullptr, u"Done", u"All files copied");
//   // later, through the host's window: my_observer.OnIconClicked(bounds, cursor, flags)
//
// The icon is in the shell from construction until its destructor, and again after each
// re-creation of the taskbar (without its hover text or balloon). Every shell request is one
// NOTIFYICONDATAW record (win/shell/notify_icon.h) for (host window, id); a failed add or change
// is logged as a warning with the OS error and the icon stays usable. The title text, the
// indicator mode and the alternate icon make no shell request: the icon keeps them and reports
// them to the desktop's record. Texts are cut to the shell's buffers; a cut that would split a
// surrogate pair ends before it. Bounds are in device-independent units of the screen; modifier
// flags are 2 Shift, 4 Control, 8 Alt, 16 either Windows key.
//
// Icons live on the host's thread: they are made, driven and destroyed there, and observers are
// called there. The menu model given to SetMenu or ShowMenu is not owned and must outlive its use.

#ifndef APP_SERVICES_NOTIFICATIONS_NOTIFICATION_AREA_ICON_H_
#define APP_SERVICES_NOTIFICATIONS_NOTIFICATION_AREA_ICON_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/host/listener_list.h"
#include "base/memory/weak_link.h"
#include "runtime_base/ui/menu_items_model.h"
#include "runtime_base/ui/menu_runner.h"
#include "runtime_base/ui/views/ui_geometry.h"
#include "win/shell/notify_icon.h"
#include "win/desktop/window.h"

namespace app {

class NotificationAreaIconHost;

// The modifier flags of a click.
inline constexpr int32_t kNotificationShiftDown = 2;
inline constexpr int32_t kNotificationControlDown = 4;
inline constexpr int32_t kNotificationAltDown = 8;
inline constexpr int32_t kNotificationCommandDown = 16;

class NotificationAreaIconObserver {
 public:
  virtual void OnIconClicked(const runtime_base::UiRect& bounds,
                             const runtime_base::UiPoint& cursor, int32_t flags) = 0;
  virtual void OnIconDoubleClicked(const runtime_base::UiRect& bounds, int32_t flags) = 0;
  virtual void OnBalloonShown() = 0;
  virtual void OnBalloonClicked() = 0;
  virtual void OnBalloonClosed() = 0;
  virtual void OnIconRightClicked(const runtime_base::UiRect& bounds, int32_t flags) = 0;

 protected:
  ~NotificationAreaIconObserver() = default;
};

// The interface part of an icon: its observers.
class NotificationAreaIconBase {
 public:
  NotificationAreaIconBase(const NotificationAreaIconBase&) = delete;
  NotificationAreaIconBase& operator=(const NotificationAreaIconBase&) = delete;
  virtual ~NotificationAreaIconBase();

  ListenerList<NotificationAreaIconObserver>& observers() { return observers_; }

 protected:
  NotificationAreaIconBase() = default;

 private:
  ListenerList<NotificationAreaIconObserver> observers_;
};

class NotificationAreaIcon : public NotificationAreaIconBase {
 public:
  // The callback message of every icon (WM_APP + 1).
  static constexpr uint32_t kCallbackMessage = 0x8001;
  // The run flags of the icon's menu (keyboard navigation, context menu).
  static constexpr int32_t kMenuRunFlags = 9;
  // The balloon's flags: a user icon, large.
  static constexpr win::DWORD kBalloonFlags = win::kNiifUser | win::kNiifLargeIcon;

  // Made by NotificationAreaIconHost::CreateIcon; adds the icon to the shell.
  NotificationAreaIcon(NotificationAreaIconHost* host, uint32_t id, win::HWND window);
  // Leaves the host's list, deletes the shell's icon and releases the icon copy and the runner.
  ~NotificationAreaIcon() override;

  // The interface the module calls, in this order.
  virtual void SetIcon(win::HICON icon);
  virtual void SetAlternateIcon(win::HICON icon);
  virtual void SetHoverText(std::string_view text);
  virtual void SetTitleText(std::string_view text);
  virtual void SetIndicatorMode(int32_t mode);
  // `icon` may be null; it is neither copied nor destroyed.
  virtual void ShowBalloon(win::HICON icon, std::u16string_view title, std::u16string_view text);
  // Shows `model` (null: the one SetMenu gave; neither: nothing) at `position`, or at the cursor
  // when the position is exactly (0, 0).
  virtual void ShowMenu(const runtime_base::UiPoint& position, runtime_base::MenuItemsModel* model);
  virtual void SetMenu(runtime_base::MenuItemsModel* model);
  // The icon's slot on the screen; all zero when the shell does not know it.
  virtual runtime_base::UiRect GetScreenBounds();

  // Called by the host's window procedure.
  void HandleClick(int32_t flags, bool left, bool double_click);
  void RestoreAfterTaskbarRestart();
  void NotifyClicked(const runtime_base::UiRect& bounds, const runtime_base::UiPoint& cursor,
                     int32_t flags);
  void NotifyDoubleClicked(const runtime_base::UiRect& bounds, int32_t flags);
  void NotifyBalloonShown();
  void NotifyBalloonClicked();
  void NotifyBalloonClosed();
  void NotifyRightClicked(const runtime_base::UiRect& bounds, int32_t flags);

  uint32_t id() const { return id_; }
  win::HWND window() const { return window_; }
  win::HICON icon_handle() const { return icon_; }
  runtime_base::MenuItemsModel* menu_model() const { return menu_model_; }
  runtime_base::MenuRunner* menu_runner() const { return menu_runner_.get(); }
  const std::u16string& title_text() const { return title_text_; }
  int32_t indicator_mode() const { return indicator_mode_; }
  base::WeakLink<NotificationAreaIcon> GetWeakLink() { return weak_links_.GetWeakLink(); }

 private:
  // A zero-filled record for this icon with the callback message set.
  win::NOTIFYICONDATAW NewRecord(win::UINT flags) const;
  // Sends a request; a failure is logged with `what` and the OS error.
  void Request(win::DWORD message, win::NOTIFYICONDATAW* record, const char* what);
  // Tells the desktop's record the parts the shell is never told of.
  void ReportNotes();

  NotificationAreaIconHost* host_;
  uint32_t id_;
  win::HWND window_;
  uint32_t callback_message_ = kCallbackMessage;
  win::HICON icon_ = nullptr;
  runtime_base::MenuItemsModel* menu_model_ = nullptr;
  std::unique_ptr<runtime_base::MenuRunner> menu_runner_;
  // Kept for the desktop's record only.
  win::HICON alternate_icon_ = nullptr;
  std::u16string title_text_;
  int32_t indicator_mode_ = 0;
  base::WeakLinkIssuerFor<NotificationAreaIcon> weak_links_{this};
};

}  // namespace app

#endif  // APP_SERVICES_NOTIFICATIONS_NOTIFICATION_AREA_ICON_H_
