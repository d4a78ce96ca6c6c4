// State, geometry, z-order and activation of the windows of our headless desktop.
//
//   HWND window = win::CreateWindowExW(0, u"MyClass", u"Title", win::kWsOverlappedWindow,
//                                      100, 100, 800, 600, nullptr, nullptr, nullptr, nullptr);
//   win::ShowWindow(window, win::kSwShowMaximized);   // fills the nearest monitor's work area
//   win::WINDOWPLACEMENT placement = {sizeof(placement)};
//   win::GetWindowPlacement(window, &placement);      // rcNormalPosition: 100, 100, 900, 700
//
// Geometry is in physical pixels of the virtual screen. Every top-level window (no parent, or an
// owner, and not message-only) has a place in one z-order: the topmost band (kWsExTopmost) above
// the rest, and owned windows above their owner. At most one window is active (it is also the
// foreground window and has the focus): it is visible, enabled and activatable (no
// kWsExNoActivate). When the active window is hidden, minimized, disabled or destroyed,
// activation passes to its owner if that can take it, else to the next window down that can.
//
// Each change sends its messages after the state has changed, in this order: WM_GETMINMAXINFO
// (before a size is chosen, so the procedure may change the limits), WM_MOVE and WM_SIZE
// (kSizeRestored, kSizeMinimized, kSizeMaximized) when the position or size changed,
// WM_SHOWWINDOW when the visibility changed, then for activation WM_NCACTIVATE and WM_ACTIVATE
// to the window losing it and the one gaining it, WM_KILLFOCUS and WM_SETFOCUS. The messages are
// sent (win/desktop/message_queue.h): a window of another thread gets them when that thread runs sent
// messages.
//
// Any thread may call. Failed calls set the last error to kErrorInvalidWindowHandle.

#ifndef WIN_DESKTOP_WINDOW_STATE_H_
#define WIN_DESKTOP_WINDOW_STATE_H_

#include <string>
#include <vector>

#include "win/geometry.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr int kGwlStyle = -16;    // GWL_STYLE
inline constexpr int kGwlExStyle = -20;  // GWL_EXSTYLE

inline constexpr int kCwUseDefault = static_cast<int>(0x80000000);  // CW_USEDEFAULT

inline constexpr UINT kWmMove = 0x0003;           // WM_MOVE: lparam client x, y
inline constexpr UINT kWmSize = 0x0005;           // WM_SIZE: wparam kind, lparam client w, h
inline constexpr UINT kWmActivate = 0x0006;       // WM_ACTIVATE: wparam kWa*, lparam the other
inline constexpr UINT kWmSetFocus = 0x0007;       // WM_SETFOCUS
inline constexpr UINT kWmKillFocus = 0x0008;      // WM_KILLFOCUS
inline constexpr UINT kWmEnable = 0x000A;         // WM_ENABLE
inline constexpr UINT kWmSetText = 0x000C;        // WM_SETTEXT
inline constexpr UINT kWmShowWindow = 0x0018;     // WM_SHOWWINDOW
inline constexpr UINT kWmGetMinMaxInfo = 0x0024;  // WM_GETMINMAXINFO
inline constexpr UINT kWmNcActivate = 0x0086;     // WM_NCACTIVATE

inline constexpr WPARAM kSizeRestored = 0;   // SIZE_RESTORED
inline constexpr WPARAM kSizeMinimized = 1;  // SIZE_MINIMIZED
inline constexpr WPARAM kSizeMaximized = 2;  // SIZE_MAXIMIZED
inline constexpr WPARAM kWaInactive = 0;     // WA_INACTIVE
inline constexpr WPARAM kWaActive = 1;       // WA_ACTIVE
inline constexpr WPARAM kWaClickActive = 2;  // WA_CLICKACTIVE

inline constexpr int kSwHide = 0;             // SW_HIDE
inline constexpr int kSwShowNormal = 1;       // SW_SHOWNORMAL
inline constexpr int kSwShowMinimized = 2;    // SW_SHOWMINIMIZED
inline constexpr int kSwShowMaximized = 3;    // SW_SHOWMAXIMIZED, SW_MAXIMIZE
inline constexpr int kSwShowNoActivate = 4;   // SW_SHOWNOACTIVATE
inline constexpr int kSwShow = 5;             // SW_SHOW
inline constexpr int kSwMinimize = 6;         // SW_MINIMIZE
inline constexpr int kSwShowMinNoActive = 7;  // SW_SHOWMINNOACTIVE
inline constexpr int kSwShowNa = 8;           // SW_SHOWNA
inline constexpr int kSwRestore = 9;          // SW_RESTORE

inline constexpr UINT kSwpNoSize = 0x0001;      // SWP_NOSIZE
inline constexpr UINT kSwpNoMove = 0x0002;      // SWP_NOMOVE
inline constexpr UINT kSwpNoZOrder = 0x0004;    // SWP_NOZORDER
inline constexpr UINT kSwpNoActivate = 0x0010;  // SWP_NOACTIVATE
inline constexpr UINT kSwpShowWindow = 0x0040;  // SWP_SHOWWINDOW
inline constexpr UINT kSwpHideWindow = 0x0080;  // SWP_HIDEWINDOW

inline const HWND kHwndTop = nullptr;                                          // HWND_TOP
inline const HWND kHwndBottom = reinterpret_cast<HWND>(std::intptr_t{1});      // HWND_BOTTOM
inline const HWND kHwndTopmost = reinterpret_cast<HWND>(std::intptr_t{-1});    // HWND_TOPMOST
inline const HWND kHwndNoTopmost = reinterpret_cast<HWND>(std::intptr_t{-2});  // HWND_NOTOPMOST

inline constexpr UINT kGwHwndFirst = 0;  // GW_HWNDFIRST
inline constexpr UINT kGwHwndLast = 1;   // GW_HWNDLAST
inline constexpr UINT kGwHwndNext = 2;   // GW_HWNDNEXT (the window below)
inline constexpr UINT kGwHwndPrev = 3;   // GW_HWNDPREV (the window above)
inline constexpr UINT kGwOwner = 4;      // GW_OWNER

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

struct WINDOWPLACEMENT {
  UINT length;  // sizeof(WINDOWPLACEMENT), 44
  UINT flags;
  UINT showCmd;  // kSwShowNormal, kSwShowMinimized or kSwShowMaximized
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

// Style words (kGwlStyle, kGwlExStyle); 0 for a dead window. Setting them stores the bits as
// given (visibility, state and topmost change only through the calls below).
LONG_PTR GetWindowLongW(HWND window, int index);
LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value);

// The title: SetWindowTextW sends WM_SETTEXT, which DefWindowProcW stores.
BOOL SetWindowTextW(HWND window, const char16_t* text);
std::u16string GetWindowTitle(HWND window);

BOOL GetWindowRect(HWND window, RECT* rect);
// The client area at the origin: the window rectangle less its frame at the window's DPI.
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// 96 times the scale of the window's monitor; 0 for a dead window.
UINT GetDpiForWindow(HWND window);

// Shows, hides, minimizes, maximizes or restores; gives whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
// Gives whether the window was disabled before; disabling the active window passes activation.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// Moves, sizes and places a window in the z-order after `insert_after` (kHwndTop, kHwndBottom,
// kHwndTopmost, kHwndNoTopmost or a window: just below it), within the band and above its owner.
// A size is kept within the WM_GETMINMAXINFO tracking limits. A minimized or maximized window
// moved or sized this way keeps its state.
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

// Neighbours in the z-order (kGwHwndFirst/Last: of the whole order) and the owner; null at the
// end or for a dead window.
HWND GetWindow(HWND window, UINT command);
// The top-level windows from top to bottom.
std::vector<HWND> GetWindowsInZOrder();

// Activates a window (raising it to the top of its band) and gives the previously active one;
// null and no change when it cannot be activated.
HWND SetActiveWindow(HWND window);
// SetActiveWindow; a hidden, enabled top-level window is also granted the foreground (TRUE) but
// not activated, so the active window stays. FALSE for any other window that cannot be activated.
BOOL SetForegroundWindow(HWND window);

// Called for each window of an enumeration; answering false stops it.
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM data);
// Every top-level window, top of the z-order first (message-only and child windows are not
// enumerated). The list is taken at the call: windows made during the walk are not visited,
// and a window destroyed during it is still passed (calls on it then fail). False when the
// callback stopped the walk.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM data);
// The same for the top-level windows of one thread.
BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC callback, LPARAM data);
// The active window (null when none), on this desktop also the foreground window.
HWND GetActiveWindow();
HWND GetForegroundWindow();
// The focus stays on the active window: SetFocus of it gives the previous focus, of another
// window activates that one first.
HWND SetFocus(HWND window);
HWND GetFocus();

}  // namespace win

#endif  // WIN_DESKTOP_WINDOW_STATE_H_
