// The window frames of our headless desktop: how much a frame adds around a client area, per
// window style and DPI, and the size metrics behind it.
//
//   win::RECT bounds = {0, 0, 800, 600};       // the client area wanted
//   win::AdjustWindowRectExForDpi(&bounds, win::kWsOverlappedWindow, 0, 0, 144);
//   // bounds is now the window rectangle with caption and sizing frame at 1.5 scale.
//
// At 96 DPI the frame is the system's: a sizing frame of 4 pixels plus a padded border of 4
// (8 a side), a fixed dialog frame of 3, a plain border of 1, a client edge of 2 more, a caption
// of 23 pixels (a tool window's small caption is as high) above the client area. A caption with a
// sizing frame therefore adjusts by -8, -31, +8, +8; a pop-up without border or caption by nothing.
// At other DPIs every metric is scaled by dpi / 96 (rounded to the nearest pixel) before they
// are added. Icons are 32 and 16 pixels at 96 DPI.
//
// Pure functions; any thread.

#ifndef WIN_DESKTOP_NON_CLIENT_METRICS_H_
#define WIN_DESKTOP_NON_CLIENT_METRICS_H_

#include "win/geometry.h"
#include "win/last_error.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr int kSmCxScreen = 0;         // SM_CXSCREEN
inline constexpr int kSmCyScreen = 1;         // SM_CYSCREEN
inline constexpr int kSmCyCaption = 4;        // SM_CYCAPTION
inline constexpr int kSmCxBorder = 5;         // SM_CXBORDER
inline constexpr int kSmCyBorder = 6;         // SM_CYBORDER
inline constexpr int kSmCxFixedFrame = 7;     // SM_CXFIXEDFRAME
inline constexpr int kSmCyFixedFrame = 8;     // SM_CYFIXEDFRAME
inline constexpr int kSmCxIcon = 11;          // SM_CXICON
inline constexpr int kSmCyIcon = 12;          // SM_CYICON
inline constexpr int kSmCxSizeFrame = 32;     // SM_CXSIZEFRAME
inline constexpr int kSmCySizeFrame = 33;     // SM_CYSIZEFRAME
inline constexpr int kSmCxEdge = 45;          // SM_CXEDGE
inline constexpr int kSmCyEdge = 46;          // SM_CYEDGE
inline constexpr int kSmCxSmIcon = 49;        // SM_CXSMICON
inline constexpr int kSmCySmIcon = 50;        // SM_CYSMICON
inline constexpr int kSmCySmCaption = 51;     // SM_CYSMCAPTION
inline constexpr int kSmCMonitors = 80;       // SM_CMONITORS
inline constexpr int kSmCxPaddedBorder = 92;  // SM_CXPADDEDBORDER

inline constexpr DWORD kWsOverlapped = 0x00000000;        // WS_OVERLAPPED
inline constexpr DWORD kWsPopup = 0x80000000;             // WS_POPUP
inline constexpr DWORD kWsChild = 0x40000000;             // WS_CHILD
inline constexpr DWORD kWsMinimize = 0x20000000;          // WS_MINIMIZE
inline constexpr DWORD kWsVisible = 0x10000000;           // WS_VISIBLE
inline constexpr DWORD kWsDisabled = 0x08000000;          // WS_DISABLED
inline constexpr DWORD kWsMaximize = 0x01000000;          // WS_MAXIMIZE
inline constexpr DWORD kWsCaption = 0x00C00000;           // WS_CAPTION (border + dialog frame)
inline constexpr DWORD kWsBorder = 0x00800000;            // WS_BORDER
inline constexpr DWORD kWsDlgFrame = 0x00400000;          // WS_DLGFRAME
inline constexpr DWORD kWsSysMenu = 0x00080000;           // WS_SYSMENU
inline constexpr DWORD kWsThickFrame = 0x00040000;        // WS_THICKFRAME
inline constexpr DWORD kWsMinimizeBox = 0x00020000;       // WS_MINIMIZEBOX
inline constexpr DWORD kWsMaximizeBox = 0x00010000;       // WS_MAXIMIZEBOX
inline constexpr DWORD kWsOverlappedWindow = 0x00CF0000;  // WS_OVERLAPPEDWINDOW

inline constexpr DWORD kWsExTopmost = 0x00000008;      // WS_EX_TOPMOST
inline constexpr DWORD kWsExTransparent = 0x00000020;  // WS_EX_TRANSPARENT
inline constexpr DWORD kWsExToolWindow = 0x00000080;   // WS_EX_TOOLWINDOW
inline constexpr DWORD kWsExClientEdge = 0x00000200;   // WS_EX_CLIENTEDGE
inline constexpr DWORD kWsExLayered = 0x00080000;      // WS_EX_LAYERED
inline constexpr DWORD kWsExComposited = 0x02000000;   // WS_EX_COMPOSITED
inline constexpr DWORD kWsExNoActivate = 0x08000000;   // WS_EX_NOACTIVATE

// A size metric at `dpi`; screen sizes and the monitor count are not scaled. 0 for a metric this
// desktop does not have.
int GetSystemMetricsForDpi(int index, UINT dpi);

// Grows a client rectangle into the window rectangle of a window with these styles at `dpi`
// (96 for AdjustWindowRectEx). A menu is not supported (false, invalid parameter); so are a null
// rectangle and a dpi of 0.
BOOL AdjustWindowRectExForDpi(RECT* rect, DWORD style, BOOL menu, DWORD ex_style, UINT dpi);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style);

}  // namespace win

#endif  // WIN_DESKTOP_NON_CLIENT_METRICS_H_
