// The shell's notification-area calls in our Windows layer: adding, changing and deleting an icon
// of the taskbar's notification area, and asking where an icon is on the screen.
//
//   win::NOTIFYICONDATAW data = {};
//   data.cbSize = sizeof(data);                 // 976: the only size this shell takes
//   data.hWnd = window;
//   data.uID = 3;
//   data.uFlags = win::kNifMessage | win::kNifIcon | win::kNifTip;
//   data.uCallbackMessage = 0x8001;             // posted to `window` for the icon's mouse events
//   data.hIcon = icon;                          // copied: the caller keeps its handle
//   win::CopyIntoNotifyText(u"Backups", data.szTip, win::kNotifyTipUnits);
//   if (!win::Shell_NotifyIconW(win::kNimAdd, &data)) ...win::GetLastError()...
//
//   win::NOTIFYICONIDENTIFIER which = {sizeof(which), window, 3, {}};
//   win::RECT where = {};
//   win::Shell_NotifyIconGetRect(&which, &where);   // the icon's slot in screen pixels
//
// Icons are keyed by (window, id). An add needs a live window and an unused key; a modify and a
// delete need the key to exist. A request changes only the parts its uFlags name: NIF_MESSAGE the
// callback message, NIF_ICON the icon (a null or dead handle: none), NIF_TIP the hover text,
// NIF_INFO the balloon (title, text, flags and its own icon, copied too). Texts are read up to
// their first terminator within their buffers (128, 256 and 64 units). NIM_SETFOCUS and
// NIM_SETVERSION of an existing icon answer TRUE and change nothing. A record of another size, a
// null record, an unknown key or message fail with ERROR_INVALID_PARAMETER; while the taskbar is
// unavailable (win/desktop/taskbar_state.h) every request fails with ERROR_TIMEOUT, as does an add the
// desktop was told to fail (win/desktop/notification_area_state.h). What the area holds is kept by the
// desktop (win/desktop/notification_area_state.h) and painted at the right end of the taskbar. Any thread.

#ifndef WIN_SHELL_NOTIFY_ICON_H_
#define WIN_SHELL_NOTIFY_ICON_H_

#include <cstddef>
#include <string_view>

#include "win/com/com.h"
#include "win/geometry.h"
#include "win/guid.h"
#include "win/desktop/notification_area_state.h"
#include "win/desktop/window.h"

namespace win {

// Shell_NotifyIconW messages.
inline constexpr DWORD kNimAdd = 0;         // NIM_ADD
inline constexpr DWORD kNimModify = 1;      // NIM_MODIFY
inline constexpr DWORD kNimDelete = 2;      // NIM_DELETE
inline constexpr DWORD kNimSetFocus = 3;    // NIM_SETFOCUS
inline constexpr DWORD kNimSetVersion = 4;  // NIM_SETVERSION

// NOTIFYICONDATAW's uFlags.
inline constexpr UINT kNifMessage = 0x01;  // NIF_MESSAGE
inline constexpr UINT kNifIcon = 0x02;     // NIF_ICON
inline constexpr UINT kNifTip = 0x04;      // NIF_TIP
inline constexpr UINT kNifState = 0x08;    // NIF_STATE
inline constexpr UINT kNifInfo = 0x10;     // NIF_INFO
inline constexpr UINT kNifGuid = 0x20;     // NIF_GUID

// Balloon flags (dwInfoFlags).
inline constexpr DWORD kNiifUser = 0x04;       // NIIF_USER
inline constexpr DWORD kNiifLargeIcon = 0x20;  // NIIF_LARGE_ICON

// The buffer sizes of the texts, terminator included.
inline constexpr std::size_t kNotifyTipUnits = 128;
inline constexpr std::size_t kNotifyInfoUnits = 256;
inline constexpr std::size_t kNotifyInfoTitleUnits = 64;

struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  char16_t szTip[kNotifyTipUnits];
  DWORD dwState;
  DWORD dwStateMask;
  char16_t szInfo[kNotifyInfoUnits];
  UINT uTimeout;  // also uVersion
  char16_t szInfoTitle[kNotifyInfoTitleUnits];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
};
static_assert(sizeof(NOTIFYICONDATAW) == 976);

struct NOTIFYICONIDENTIFIER {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  GUID guidItem;
};
static_assert(sizeof(NOTIFYICONIDENTIFIER) == 40);

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);
// S_OK and the icon's slot (screen pixels); E_FAIL and `rect` untouched for an unknown icon, a
// record of another size or a desktop without a taskbar; E_INVALIDARG for null arguments.
HRESULT Shell_NotifyIconGetRect(const NOTIFYICONIDENTIFIER* identifier, RECT* rect);

// Copies `text` into a buffer of `units` units with a terminator, cutting it to units - 1 units;
// a cut that would split a surrogate pair ends before the pair.
// Gives the number of units copied (terminator not counted).
std::size_t CopyIntoNotifyText(std::u16string_view text, char16_t* buffer, std::size_t units);

}  // namespace win

#endif  // WIN_SHELL_NOTIFY_ICON_H_
