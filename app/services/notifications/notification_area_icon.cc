/*
 * Drives one taskbar icon through Shell_NotifyIconW. A setter gets a record from NewRecord, fills
 * in the fields its flag announces and sends it through Request, while the parts the shell has no
 * field for go out through ReportNotes. In the other direction HandleClick sorts clicks into
 * observer calls or the menu. The image, title, mode and alternate icon are kept as members, which
 * lets RestoreAfterTaskbarRestart present them again.
 */
#include "app/services/notifications/notification_area_icon.h"

#include "app/services/notifications/notification_area_icon_host.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/ui/views/dip_conversion.h"
#include "win/desktop/icons.h"
#include "win/last_error.h"
#include "win/desktop/monitors.h"
#include "win/desktop/notification_area_state.h"
#include "win/desktop/window_state.h"

namespace app {

NotificationAreaIconBase::~NotificationAreaIconBase() = default;

NotificationAreaIcon::NotificationAreaIcon(NotificationAreaIconHost* host, uint32_t id,
                                           win::HWND window)
    : host_(host), id_(id), window_(window) {
  // Registers just the callback message. The icon has no image until SetIcon sends one.
  win::NOTIFYICONDATAW record = NewRecord(win::kNifMessage);
  Request(win::kNimAdd, &record, "added");
}

// Leaves the host's list first, so the host no longer finds an icon that is being torn down. The
// shell's entry is deleted before the image handles are destroyed.
NotificationAreaIcon::~NotificationAreaIcon() {
  host_->RemoveIcon(this);
  win::NOTIFYICONDATAW record = NewRecord(0);
  // The result is not checked: an icon the shell lost is gone either way.
  (void)win::Shell_NotifyIconW(win::kNimDelete, &record);
  menu_runner_.reset();
  if (icon_ != nullptr) win::DestroyIcon(icon_);
  if (alternate_icon_ != nullptr) win::DestroyIcon(alternate_icon_);
  weak_links_.Invalidate();
}

// The flags tell the shell which fields to read, so a setter has to pass the flag matching the
// field it fills. With flags of 0 the record only identifies the icon, which is all a delete
// needs.
win::NOTIFYICONDATAW NotificationAreaIcon::NewRecord(win::UINT flags) const {
  win::NOTIFYICONDATAW record = {};
  record.cbSize = sizeof(record);
  record.hWnd = window_;
  record.uID = id_;
  record.uFlags = flags;
  if (flags & win::kNifMessage) record.uCallbackMessage = callback_message_;
  return record;
}

// The text in what completes the logged sentence: for id 3 and "given its image" it reads "the
// notification-area icon 3 could not be given its image", followed by the error number.
void NotificationAreaIcon::Request(win::DWORD message, win::NOTIFYICONDATAW* record,
                                   const char* what) {
  if (win::Shell_NotifyIconW(message, record)) return;
  KILN_LOG(base::kLogWarning) << "the notification-area icon " << id_ << " could not be " << what
                              << " (error " << win::GetLastError() << ")";
}

void NotificationAreaIcon::ReportNotes() {
  (void)win::SetNotificationAreaIconNotes(window_, id_, title_text_, indicator_mode_,
                                          alternate_icon_);
}

void NotificationAreaIcon::SetIcon(win::HICON icon) {
  // The copy is made before the old one is destroyed, so passing icon_handle() back in still
  // copies a live handle.
  win::HICON copy = win::CopyIcon(icon);
  if (icon_ != nullptr) win::DestroyIcon(icon_);
  icon_ = copy;
  win::NOTIFYICONDATAW record = NewRecord(win::kNifIcon);
  record.hIcon = icon_;
  Request(win::kNimModify, &record, "given its image");
}

void NotificationAreaIcon::SetAlternateIcon(win::HICON icon) {
  win::HICON copy = win::CopyIcon(icon);
  if (alternate_icon_ != nullptr) win::DestroyIcon(alternate_icon_);
  alternate_icon_ = copy;
  ReportNotes();
}

void NotificationAreaIcon::SetHoverText(std::string_view text) {
  win::NOTIFYICONDATAW record = NewRecord(win::kNifTip);
  win::CopyIntoNotifyText(base::ConvertUtf8ToWide(text), record.szTip, win::kNotifyTipUnits);
  Request(win::kNimModify, &record, "given its hover text");
}

void NotificationAreaIcon::SetTitleText(std::string_view text) {
  title_text_ = base::ConvertUtf8ToWide(text);
  ReportNotes();
}

void NotificationAreaIcon::SetIndicatorMode(int32_t mode) {
  indicator_mode_ = mode;
  ReportNotes();
}

void NotificationAreaIcon::ShowBalloon(win::HICON icon, std::u16string_view title,
                                       std::u16string_view text) {
  // With NIF_INFO set, an empty text makes the shell take down a balloon that is showing instead
  // of opening one.
  win::NOTIFYICONDATAW record = NewRecord(win::kNifInfo);
  win::CopyIntoNotifyText(title, record.szInfoTitle, win::kNotifyInfoTitleUnits);
  win::CopyIntoNotifyText(text, record.szInfo, win::kNotifyInfoUnits);
  record.uTimeout = 0;
  record.dwInfoFlags = kBalloonFlags;
  record.hBalloonIcon = icon;
  Request(win::kNimModify, &record, "given its balloon");
}

void NotificationAreaIcon::ShowMenu(const runtime_base::UiPoint& position,
                                    runtime_base::MenuItemsModel* model) {
  if (model == nullptr) model = menu_model_;
  if (model == nullptr) return;
  // The menu closes when the foreground moves on, so the host's window takes it first.
  if (!win::SetForegroundWindow(window_)) return;
  // The anchor is a point written as an empty rectangle: position (200, 900) becomes {200, 900,
  // 200, 900}.
  win::RECT anchor = {position.x, position.y, position.x, position.y};
  if (position.x == 0 && position.y == 0) {
    win::POINT cursor = {0, 0};
    win::GetCursorPos(&cursor);
    anchor = {cursor.x, cursor.y, cursor.x, cursor.y};
  }
  // The previous runner goes only once the new one exists.
  auto runner =
      std::make_unique<runtime_base::MenuRunner>(model, kMenuRunFlags, base::Callback<void()>());
  menu_runner_ = std::move(runner);
  menu_runner_->RunMenuAt(nullptr, nullptr, anchor, 0, 1);
}

void NotificationAreaIcon::SetMenu(runtime_base::MenuItemsModel* model) { menu_model_ = model; }

runtime_base::UiRect NotificationAreaIcon::GetScreenBounds() {
  win::NOTIFYICONIDENTIFIER identifier = {};
  identifier.cbSize = sizeof(identifier);
  identifier.hWnd = window_;
  identifier.uID = id_;
  win::RECT rect = {0, 0, 0, 0};
  // A failure leaves the rectangle all zero, which is the answer then.
  (void)win::Shell_NotifyIconGetRect(&identifier, &rect);
  // Turns corners into origin and size: left 1800, top 1040, right 1824, bottom 1080 becomes x
  // 1800, y 1040, width 24, height 40. Only then is it converted to device-independent units.
  const runtime_base::UiRect pixels = {rect.left, rect.top, rect.right - rect.left,
                                       rect.bottom - rect.top};
  return runtime_base::ScreenToDipRect(window_, pixels);
}

// A left double click and a left click each go to the observers. A right double click is dropped,
// and a right click opens the menu if SetMenu gave one, in which case the observers do not hear of
// it.
void NotificationAreaIcon::HandleClick(int32_t flags, bool left, bool double_click) {
  const runtime_base::UiRect bounds = GetScreenBounds();
  if (left && double_click) {
    NotifyDoubleClicked(bounds, flags);
    return;
  }
  if (left) {
    win::POINT cursor = {0, 0};
    win::GetCursorPos(&cursor);
    NotifyClicked(bounds, {cursor.x, cursor.y}, flags);
    return;
  }
  if (double_click) return;
  if (menu_model_ != nullptr) {
    // The position (0, 0) makes ShowMenu use the cursor's place.
    ShowMenu({0, 0}, menu_model_);
    return;
  }
  NotifyRightClicked(bounds, flags);
}

void NotificationAreaIcon::RestoreAfterTaskbarRestart() {
  // Clears any entry still registered for this window and id, because adding a second one under
  // the same pair would fail. Usually there is none, so the result is ignored.
  win::NOTIFYICONDATAW gone = NewRecord(0);
  (void)win::Shell_NotifyIconW(win::kNimDelete, &gone);
  // The image flag is set only when there is an image: before the first SetIcon the icon is added
  // back with its callback message alone, as in the constructor.
  win::NOTIFYICONDATAW record =
      NewRecord(win::kNifMessage | (icon_ != nullptr ? win::kNifIcon : 0));
  record.hIcon = icon_;
  Request(win::kNimAdd, &record, "added again after the taskbar restarted");
  // The desktop's notes went with the old taskbar.
  ReportNotes();
}

void NotificationAreaIcon::NotifyClicked(const runtime_base::UiRect& bounds,
                                         const runtime_base::UiPoint& cursor, int32_t flags) {
  observers().Notify(&NotificationAreaIconObserver::OnIconClicked, bounds, cursor, flags);
}

void NotificationAreaIcon::NotifyDoubleClicked(const runtime_base::UiRect& bounds, int32_t flags) {
  observers().Notify(&NotificationAreaIconObserver::OnIconDoubleClicked, bounds, flags);
}

// ShowBalloon does not call this itself: the balloon reports wait until the host's window
// procedure passes on what the shell says happened.
void NotificationAreaIcon::NotifyBalloonShown() {
  observers().Notify(&NotificationAreaIconObserver::OnBalloonShown);
}

void NotificationAreaIcon::NotifyBalloonClicked() {
  observers().Notify(&NotificationAreaIconObserver::OnBalloonClicked);
}

void NotificationAreaIcon::NotifyBalloonClosed() {
  observers().Notify(&NotificationAreaIconObserver::OnBalloonClosed);
}

void NotificationAreaIcon::NotifyRightClicked(const runtime_base::UiRect& bounds, int32_t flags) {
  observers().Notify(&NotificationAreaIconObserver::OnIconRightClicked, bounds, flags);
}

}  // namespace app
