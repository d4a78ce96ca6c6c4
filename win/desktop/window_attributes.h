// Per-window attributes of our headless desktop that the desktop keeps and reports but that
// change nothing else: icons, the system menu's close item, layered alpha, display affinity and
// flashing; and registered message numbers.
//
//   win::SendMessageW(window, win::kWmSetIcon, win::kIconBig, reinterpret_cast<win::LPARAM>(icon));
//   HMENU menu = win::GetSystemMenu(window, 0);
//   win::EnableMenuItem(menu, win::kScClose, win::kMfByCommand | win::kMfGrayed |
//   win::kMfDisabled); UINT message = win::RegisterWindowMessageW(u"KilnTaskbarCreated");
//
// WM_SETICON and WM_GETICON are handled by DefWindowProcW. A window's system menu handle is its
// own window handle seen as a menu; only the close item (kScClose) is kept, as 0 (enabled) or
// grayed and disabled (3). Any thread may call.

#ifndef WIN_DESKTOP_WINDOW_ATTRIBUTES_H_
#define WIN_DESKTOP_WINDOW_ATTRIBUTES_H_

#include <cstdint>

#include "win/desktop/window.h"

namespace win {

inline constexpr UINT kWmSetIcon = 0x0080;  // WM_SETICON
inline constexpr UINT kWmGetIcon = 0x007F;  // WM_GETICON
inline constexpr WPARAM kIconSmall = 0;     // ICON_SMALL
inline constexpr WPARAM kIconBig = 1;       // ICON_BIG

inline constexpr UINT kScClose = 0xF060;         // SC_CLOSE
inline constexpr UINT kMfByCommand = 0x0000;     // MF_BYCOMMAND
inline constexpr UINT kMfEnabled = 0x0000;       // MF_ENABLED
inline constexpr UINT kMfGrayed = 0x0001;        // MF_GRAYED
inline constexpr UINT kMfDisabled = 0x0002;      // MF_DISABLED
inline constexpr UINT kMiimState = 0x0001;       // MIIM_STATE
inline constexpr UINT kMfsGrayedDisabled = 0x3;  // MFS_GRAYED | MFS_DISABLED

struct MENUITEMINFOW {
  UINT cbSize;  // 80
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  void* hbmpChecked;
  void* hbmpUnchecked;
  std::uintptr_t dwItemData;
  char16_t* dwTypeData;
  UINT cch;
  void* hbmpItem;
};
static_assert(sizeof(MENUITEMINFOW) == 80);

// The window's system menu (null for a dead window). `revert` true restores the close item.
HMENU GetSystemMenu(HWND window, BOOL revert);
// Gives the item's previous state, or -1 when the menu or item is unknown.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Reads the state (kMiimState) of the close item; false for another item, menu or record size.
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOW* info);

inline constexpr DWORD kLwaAlpha = 0x2;  // LWA_ALPHA
// The constant alpha of a layered (kWsExLayered) window; false for others.
BOOL SetLayeredWindowAttributes(HWND window, DWORD color_key, std::uint8_t alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND window, DWORD* color_key, std::uint8_t* alpha, DWORD* flags);

inline constexpr DWORD kWdaNone = 0x0;                 // WDA_NONE
inline constexpr DWORD kWdaMonitor = 0x1;              // WDA_MONITOR
inline constexpr DWORD kWdaExcludeFromCapture = 0x11;  // WDA_EXCLUDEFROMCAPTURE
BOOL SetWindowDisplayAffinity(HWND window, DWORD affinity);
BOOL GetWindowDisplayAffinity(HWND window, DWORD* affinity);

inline constexpr DWORD kFlashwStop = 0x0;  // FLASHW_STOP
inline constexpr DWORD kFlashwAll = 0x3;   // FLASHW_ALL
struct FLASHWINFO {
  UINT cbSize;  // 32
  HWND hwnd;
  DWORD dwFlags;
  UINT uCount;
  DWORD dwTimeout;
};
static_assert(sizeof(FLASHWINFO) == 32);
// Records the flashing flags; gives whether the window was flashing before.
BOOL FlashWindowEx(const FLASHWINFO* info);
// The flags of the last FlashWindowEx (kFlashwStop: not flashing).
DWORD GetWindowFlashing(HWND window);

// A message number from 0xC000 for a name (compared without ASCII case), the same for every
// caller; 0 for an empty name.
UINT RegisterWindowMessageW(const char16_t* name);

}  // namespace win

#endif  // WIN_DESKTOP_WINDOW_ATTRIBUTES_H_
