// What the headless desktop's notification area holds: every icon added with Shell_NotifyIconW
// (win/shell/notify_icon.h), in the order added, with its hover text, balloon, image and where it
// sits; and the desktop's stand-ins for a user clicking an icon or its balloon, and for the
// taskbar being created again.
//
//   std::vector<win::NotificationAreaIconRecord> icons = win::GetNotificationAreaIcons();
//   icons[0].tip;                                          // u"Backups"
//   win::PlayNotificationAreaEvent(icons[0].window, icons[0].id,
//                                  win::NotificationAreaEvent::kClick);
//   // posts the icon's callback message: wparam the id, lparam WM_LBUTTONDOWN, then WM_LBUTTONUP
//   win::RestartTaskbar();   // empties the area, then posts "TaskbarCreated" to every top-level
//                            // window, hidden ones included
//
// The area lies at the right end of the taskbar band of the primary monitor (below its work
// area): one slot of 16 pixels (scaled with the monitor) per icon, 4 scaled pixels apart, the last
// icon 8 scaled pixels from the band's right edge, vertically centred. Icons are copied when the
// shell is told of them (the caller may destroy its handle at once). The desktop also keeps, per
// icon, notes the shell is never told of (a title text, an indicator mode, an alternate image),
// which the application reports with SetNotificationAreaIconNotes for the dump. An icon stays
// until it is deleted or the taskbar restarts, also when its window is destroyed. Any thread; the
// records live under one lock.

#ifndef WIN_DESKTOP_NOTIFICATION_AREA_STATE_H_
#define WIN_DESKTOP_NOTIFICATION_AREA_STATE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win/geometry.h"
#include "win/desktop/icons.h"
#include "win/desktop/taskbar_state.h"
#include "win/desktop/window.h"

namespace win {

// The side of a notification-area slot at 96 DPI, the gap between slots, and the margin from the
// band's right edge.
inline constexpr int kNotificationSlotSide = 16;
inline constexpr int kNotificationSlotGap = 4;
inline constexpr int kNotificationAreaMargin = 8;

// The name of the message the shell broadcasts (RegisterWindowMessageW) when the taskbar is
// created again: every icon must then be added again.
inline constexpr char16_t kTaskbarCreatedMessageName[] = u"TaskbarCreated";

// What the shell posts as the callback message's lparam beside the mouse messages.
inline constexpr UINT kNinBalloonShow = 0x0402;       // NIN_BALLOONSHOW
inline constexpr UINT kNinBalloonTimeout = 0x0404;    // NIN_BALLOONTIMEOUT
inline constexpr UINT kNinBalloonUserClick = 0x0405;  // NIN_BALLOONUSERCLICK

// The balloon as the shell was last told of it; `state` follows the user's answer.
struct NotificationBalloonRecord {
  std::u16string title;
  std::u16string text;
  DWORD flags = 0;
  std::optional<TaskbarIconRecord> icon;
  // "set" until the shell showed it, then "shown", "clicked" or "timedOut".
  std::string state = "set";
};

struct NotificationAreaIconRecord {
  HWND window = nullptr;
  UINT id = 0;
  // 0: the icon has no callback message (no NIF_MESSAGE yet).
  UINT callback_message = 0;
  std::u16string tip;
  std::optional<TaskbarIconRecord> icon;
  // The pixels the desktop paints; null without an icon.
  std::shared_ptr<const std::vector<std::uint32_t>> icon_pixels;
  std::optional<NotificationBalloonRecord> balloon;
  // The application's notes (SetNotificationAreaIconNotes).
  std::u16string title_text;
  int indicator_mode = 0;
  std::optional<TaskbarIconRecord> alternate_icon;
};

// Every icon in the area, in the order added.
std::vector<NotificationAreaIconRecord> GetNotificationAreaIcons();

// The slot of the icon (screen pixels); false for an unknown icon or a desktop without a taskbar.
bool GetNotificationAreaIconRect(HWND window, UINT id, RECT* rect);

// Records the application's notes of an icon; false (nothing kept) for an unknown icon.
bool SetNotificationAreaIconNotes(HWND window, UINT id, const std::u16string& title_text,
                                  int indicator_mode, HICON alternate_icon);

// What a user does to an icon or its balloon.
enum class NotificationAreaEvent {
  kClick,           // WM_LBUTTONDOWN, WM_LBUTTONUP
  kDoubleClick,     // WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP
  kRightClick,      // WM_RBUTTONDOWN, WM_RBUTTONUP
  kContextMenu,     // WM_CONTEXTMENU (the menu key while the icon has the focus)
  kBalloonShown,    // NIN_BALLOONSHOW
  kBalloonClicked,  // NIN_BALLOONUSERCLICK
  kBalloonTimedOut  // NIN_BALLOONTIMEOUT
};

// Posts the event's messages to the icon's window as its callback message (wparam the id, lparam
// each message); a balloon event also moves the balloon's state. False (nothing posted) for an
// unknown icon or one without a callback message.
bool PlayNotificationAreaEvent(HWND window, UINT id, NotificationAreaEvent event);
// The first icon (in the order added) with the id; false when none has it.
bool FindNotificationAreaIcon(UINT id, HWND* window);

// The taskbar is created again: the area empties, then the registered "TaskbarCreated" message is
// posted to every top-level window (hidden ones included), wparam and lparam 0.
void RestartTaskbar();

// Makes the next NIM_ADD fail with ERROR_TIMEOUT (the scenario's "notificationAreaFailNextAdd");
// later adds work again.
void FailNextNotificationAreaAdd();

// Empties the area and forgets a pending failure, for tests.
void ResetNotificationAreaForTesting();

}  // namespace win

#endif  // WIN_DESKTOP_NOTIFICATION_AREA_STATE_H_
