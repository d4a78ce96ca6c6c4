// The monitors of our headless desktop and the cursor position.
//
//   HMONITOR monitor = win::MonitorFromWindow(window, win::kMonitorDefaultToNearest);
//   win::MONITORINFO info = {sizeof(info)};
//   win::GetMonitorInfoW(monitor, &info);        // info.rcWork: where a maximized window goes
//   UINT dpi_x, dpi_y;
//   win::GetDpiForMonitor(monitor, win::kMdtEffectiveDpi, &dpi_x, &dpi_y);  // 96 x scale
//
// The desktop starts with one monitor: 1920x1080 pixels at the origin, scale 1.0, with a
// 40-pixel taskbar along the bottom (work area 1920x1040). SetDesktopMonitors replaces the set,
// as a scenario or a test does, and counts as a hot-plug: every top-level window is posted
// WM_DISPLAYCHANGE (wparam 32 bits per pixel, lparam the primary's width and height), followed
// by WM_SETTINGCHANGE (wparam SPI_SETWORKAREA) when the primary's work area changed, and each
// window whose monitor's scale changed is sent WM_DPICHANGED (wparam the new DPI in both halves,
// lparam the address of suggested bounds: the same position, the size scaled), so a window of
// another thread hears of it when that thread runs sent messages. The first
// monitor of the set is the primary one. Monitor handles are never reused: each set gets new
// ones, and the handles of an earlier set fail every call.
//
// Any thread may call; the set is guarded by one lock.

#ifndef WIN_DESKTOP_MONITORS_H_
#define WIN_DESKTOP_MONITORS_H_

#include <cstdint>
#include <vector>

#include "win/com/com.h"
#include "win/geometry.h"
#include "win/last_error.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/window.h"

namespace win {

struct MonitorHandleTag;
using HMONITOR = MonitorHandleTag*;

// One monitor as the desktop is configured with it.
struct MonitorDescription {
  RECT bounds;
  RECT work_area;
  double scale = 1.0;
  // Degrees clockwise: 0, 90, 180 or 270.
  int rotation = 0;
  bool touch = false;
};

inline constexpr DWORD kMonitorDefaultToNull = 0;     // MONITOR_DEFAULTTONULL
inline constexpr DWORD kMonitorDefaultToPrimary = 1;  // MONITOR_DEFAULTTOPRIMARY
inline constexpr DWORD kMonitorDefaultToNearest = 2;  // MONITOR_DEFAULTTONEAREST
inline constexpr DWORD kMonitorInfoPrimary = 1;       // MONITORINFOF_PRIMARY
inline constexpr int kMdtEffectiveDpi = 0;            // MDT_EFFECTIVE_DPI
inline constexpr UINT kWmDisplayChange = 0x007E;      // WM_DISPLAYCHANGE
inline constexpr UINT kWmDpiChanged = 0x02E0;         // WM_DPICHANGED
inline constexpr UINT kWmSettingChange = 0x001A;      // WM_SETTINGCHANGE
inline constexpr UINT kDefaultDpi = 96;               // USER_DEFAULT_SCREEN_DPI

struct MONITORINFO {
  DWORD cbSize;  // 40, or 104 for MONITORINFOEXW
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
struct MONITORINFOEXW : MONITORINFO {
  char16_t szDevice[32];  // "\\.\DISPLAY1", ...
};
static_assert(sizeof(MONITORINFO) == 40 && sizeof(MONITORINFOEXW) == 104);

// The one 1920x1080 monitor the desktop starts with.
std::vector<MonitorDescription> DefaultMonitors();

// Replaces the monitor set (an empty set or one with an empty bounds or work area outside its
// bounds, or a scale not above 0, is refused: false, last error invalid parameter).
BOOL SetDesktopMonitors(const std::vector<MonitorDescription>& monitors);
std::vector<MonitorDescription> GetDesktopMonitors();

// The monitor containing the point, or the largest overlap with the rectangle; when none, null,
// the primary or the nearest one by `flags`.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
// By the window's bounds (its restored bounds while it is minimized); null for a dead window.
HMONITOR MonitorFromWindow(HWND window, DWORD flags);

// Fills a MONITORINFO or MONITORINFOEXW by its cbSize; false for a stale handle or a wrong size.
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
// Both are 96 times the monitor's scale.
HRESULT GetDpiForMonitor(HMONITOR monitor, int type, UINT* dpi_x, UINT* dpi_y);
// The monitor's description; false for a stale handle.
bool GetMonitorDescription(HMONITOR monitor, MonitorDescription* description);
// Calls `callback` for every monitor in order until it answers false. `hdc` and `clip` must be
// null.
using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, void* hdc, RECT* bounds, LPARAM data);
BOOL EnumDisplayMonitors(void* hdc, const RECT* clip, MONITORENUMPROC callback, LPARAM data);

// The cursor position in screen pixels; starts at the primary's centre.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

}  // namespace win

#endif  // WIN_DESKTOP_MONITORS_H_
