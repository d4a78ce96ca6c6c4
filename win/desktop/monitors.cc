#include "win/desktop/monitors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>

#include "win/desktop/internal/desktop.h"

namespace win {
namespace {

struct MonitorSet {
  std::mutex mutex;
  std::vector<MonitorDescription> monitors = DefaultMonitors();
  // The handle of monitor i is first_handle + 4 * i; each set starts past the previous one.
  std::uintptr_t first_handle = 0x20000;
  std::uintptr_t next_first_handle = 0x20000 + 4 * 64;
  POINT cursor = {960, 540};
};

MonitorSet& GetMonitorSet() {
  static MonitorSet* const set = new MonitorSet;
  return *set;
}

HMONITOR HandleLocked(const MonitorSet& set, std::size_t index) {
  return reinterpret_cast<HMONITOR>(set.first_handle + 4 * index);
}

// The index of a monitor handle of the current set, or -1.
int IndexLocked(const MonitorSet& set, HMONITOR monitor) {
  const auto value = reinterpret_cast<std::uintptr_t>(monitor);
  if (value < set.first_handle || (value - set.first_handle) % 4 != 0) return -1;
  const std::uintptr_t index = (value - set.first_handle) / 4;
  return index < set.monitors.size() ? static_cast<int>(index) : -1;
}

std::int64_t OverlapArea(const RECT& a, const RECT& b) {
  const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return (width > 0 && height > 0) ? width * height : 0;
}

// The squared distance between two rectangles (0 when they touch or overlap).
std::int64_t Distance(const RECT& a, const RECT& b) {
  const std::int64_t dx = std::max<std::int64_t>({0, b.left - a.right, a.left - b.right});
  const std::int64_t dy = std::max<std::int64_t>({0, b.top - a.bottom, a.top - b.bottom});
  return dx * dx + dy * dy;
}

HMONITOR FromRectLocked(const MonitorSet& set, const RECT& rect, DWORD flags) {
  std::int64_t best_area = 0;
  int best = -1;
  for (std::size_t i = 0; i < set.monitors.size(); ++i) {
    const std::int64_t area = OverlapArea(set.monitors[i].bounds, rect);
    if (area > best_area) {
      best_area = area;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) return HandleLocked(set, best);
  if (flags == kMonitorDefaultToPrimary) return HandleLocked(set, 0);
  if (flags != kMonitorDefaultToNearest) return nullptr;
  std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
  for (std::size_t i = 0; i < set.monitors.size(); ++i) {
    const std::int64_t distance = Distance(set.monitors[i].bounds, rect);
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return HandleLocked(set, best);
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Valid(const MonitorDescription& monitor) {
  return RectWidth(monitor.bounds) > 0 && RectHeight(monitor.bounds) > 0 &&
         RectWidth(monitor.work_area) > 0 && RectHeight(monitor.work_area) > 0 &&
         Inside(monitor.work_area, monitor.bounds) && std::isfinite(monitor.scale) &&
         monitor.scale > 0 && monitor.rotation % 90 == 0 && monitor.rotation >= 0 &&
         monitor.rotation < 360;
}

// 96 times the scale of the monitor a window is on; 0 for a dead window.
UINT DpiOfWindow(HWND window) {
  RECT bounds;
  if (!internal::MonitorLookupBounds(window, &bounds)) return 0;
  UINT dpi_x = 0;
  UINT dpi_y = 0;
  GetDpiForMonitor(MonitorFromRect(&bounds, kMonitorDefaultToNearest), kMdtEffectiveDpi, &dpi_x,
                   &dpi_y);
  return dpi_x;
}

}  // namespace

std::vector<MonitorDescription> DefaultMonitors() {
  return {MonitorDescription{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, 0, false}};
}

BOOL SetDesktopMonitors(const std::vector<MonitorDescription>& monitors) {
  if (monitors.empty() || !std::all_of(monitors.begin(), monitors.end(), Valid)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  // The DPI of every top-level window before the change, to tell those whose DPI changes.
  std::vector<std::pair<HWND, UINT>> dpis;
  for (HWND window : internal::TopLevelWindows()) dpis.emplace_back(window, DpiOfWindow(window));
  MonitorSet& set = GetMonitorSet();
  LPARAM primary_size;
  bool work_area_changed = false;
  {
    std::lock_guard<std::mutex> lock(set.mutex);
    const RECT old_work = set.monitors.empty() ? RECT{} : set.monitors.front().work_area;
    const RECT& new_work = monitors.front().work_area;
    work_area_changed = old_work.left != new_work.left || old_work.top != new_work.top ||
                        old_work.right != new_work.right || old_work.bottom != new_work.bottom;
    set.monitors = monitors;
    set.first_handle = set.next_first_handle;
    set.next_first_handle += 4 * std::max<std::size_t>(64, monitors.size());
    const RECT& primary = monitors.front().bounds;
    primary_size = static_cast<LPARAM>((static_cast<std::uint32_t>(RectHeight(primary)) << 16) |
                                       static_cast<std::uint16_t>(RectWidth(primary)));
  }
  for (HWND window : internal::TopLevelWindows()) {
    PostMessageW(window, kWmDisplayChange, 32, primary_size);
    // A new work area of the primary monitor is a settings change too (SPI_SETWORKAREA).
    if (work_area_changed) PostMessageW(window, kWmSettingChange, 47, 0);
  }
  for (const auto& [window, old_dpi] : dpis) {
    const UINT new_dpi = DpiOfWindow(window);
    if (new_dpi == 0 || old_dpi == 0 || new_dpi == old_dpi) continue;
    RECT bounds;
    if (!internal::MonitorLookupBounds(window, &bounds)) continue;
    // The suggested bounds keep the position and scale the size to the new DPI.
    RECT suggested = {bounds.left, bounds.top,
                      bounds.left + static_cast<int>(static_cast<std::int64_t>(RectWidth(bounds)) *
                                                     new_dpi / old_dpi),
                      bounds.top + static_cast<int>(static_cast<std::int64_t>(RectHeight(bounds)) *
                                                    new_dpi / old_dpi)};
    SendMessageW(window, kWmDpiChanged,
                 MakeLparam(static_cast<int>(new_dpi), static_cast<int>(new_dpi)),
                 reinterpret_cast<LPARAM>(&suggested));
  }
  return 1;
}

std::vector<MonitorDescription> GetDesktopMonitors() {
  MonitorSet& set = GetMonitorSet();
  std::lock_guard<std::mutex> lock(set.mutex);
  return set.monitors;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  const RECT pixel = {point.x, point.y, point.x + 1, point.y + 1};
  return MonitorFromRect(&pixel, flags);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  if (rect == nullptr) return nullptr;
  // An empty rectangle is looked up by its corner.
  RECT area = *rect;
  if (RectWidth(area) <= 0 || RectHeight(area) <= 0)
    area = {rect->left, rect->top, rect->left + 1, rect->top + 1};
  MonitorSet& set = GetMonitorSet();
  std::lock_guard<std::mutex> lock(set.mutex);
  return FromRectLocked(set, area, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
  RECT bounds;
  if (!internal::MonitorLookupBounds(window, &bounds)) {
    SetLastError(kErrorInvalidWindowHandle);
    return nullptr;
  }
  return MonitorFromRect(&bounds, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  if (info == nullptr ||
      (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  MonitorSet& set = GetMonitorSet();
  std::lock_guard<std::mutex> lock(set.mutex);
  const int index = IndexLocked(set, monitor);
  if (index < 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const MonitorDescription& description = set.monitors[index];
  info->rcMonitor = description.bounds;
  info->rcWork = description.work_area;
  info->dwFlags = index == 0 ? kMonitorInfoPrimary : 0;
  if (info->cbSize == sizeof(MONITORINFOEXW)) {
    const std::u16string device = u"\\\\.\\DISPLAY" + std::u16string(1, u'1' + (index % 9));
    auto* extended = static_cast<MONITORINFOEXW*>(info);
    std::fill(std::begin(extended->szDevice), std::end(extended->szDevice), u'\0');
    std::copy(device.begin(), device.end(), extended->szDevice);
  }
  return 1;
}

bool GetMonitorDescription(HMONITOR monitor, MonitorDescription* description) {
  MonitorSet& set = GetMonitorSet();
  std::lock_guard<std::mutex> lock(set.mutex);
  const int index = IndexLocked(set, monitor);
  if (index < 0) return false;
  *description = set.monitors[index];
  return true;
}

HRESULT GetDpiForMonitor(HMONITOR monitor, int type, UINT* dpi_x, UINT* dpi_y) {
  MonitorDescription description;
  if (dpi_x == nullptr || dpi_y == nullptr || !GetMonitorDescription(monitor, &description)) {
    return kEInvalidArg;
  }
  *dpi_x = *dpi_y = static_cast<UINT>(std::lround(kDefaultDpi * description.scale));
  return kSOk;
}

BOOL EnumDisplayMonitors(void* hdc, const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
  if (hdc != nullptr || clip != nullptr || callback == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::vector<std::pair<HMONITOR, RECT>> monitors;
  {
    MonitorSet& set = GetMonitorSet();
    std::lock_guard<std::mutex> lock(set.mutex);
    for (std::size_t i = 0; i < set.monitors.size(); ++i) {
      monitors.emplace_back(HandleLocked(set, i), set.monitors[i].bounds);
    }
  }
  // The callback runs without the lock, so it may query the monitors.
  for (auto& [monitor, bounds] : monitors) {
    if (!callback(monitor, nullptr, &bounds, data)) break;
  }
  return 1;
}

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return 0;
  MonitorSet& set = GetMonitorSet();
  std::lock_guard<std::mutex> lock(set.mutex);
  *point = set.cursor;
  return 1;
}

BOOL SetCursorPos(int x, int y) {
  MonitorSet& set = GetMonitorSet();
  std::lock_guard<std::mutex> lock(set.mutex);
  set.cursor = POINT{x, y};
  return 1;
}

}  // namespace win
