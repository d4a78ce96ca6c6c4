// The displays of the desktop as the widget layer sees them, in DIP, with observers of hot-plug
// and metric changes.
//
//   runtime_base::DisplayProvider* displays = runtime_base::DisplayProvider::Get();
//   runtime_base::Display primary = displays->GetPrimaryDisplay();   // work_area: where to centre
//   displays->AddObserver(&observer);
//   win::SetDesktopMonitors(monitors);   // the widgets call Refresh on WM_DISPLAYCHANGE
//
// A display's DIP bounds and work area are its monitor's pixel rectangles divided by its scale
// (origin included), rounded outward: the same scaling as the conversions of dip_conversion.h, so
// DIP rectangles of displays at different scales may overlap, and a point in several belongs to
// the first. Display ids are stable across refreshes for a monitor at the
// same pixel origin (the id is made from the origin), so a moved monitor counts as removed and
// added. Any thread may call (one lock guards the last seen set and the observers); observers are
// told on the thread that refreshes, outside the lock, so they may call the provider.

#ifndef RUNTIME_BASE_UI_VIEWS_DISPLAY_PROVIDER_H_
#define RUNTIME_BASE_UI_VIEWS_DISPLAY_PROVIDER_H_

#include <stdint.h>

#include <mutex>
#include <vector>

#include "runtime_base/ui/views/ui_geometry.h"
#include "win/desktop/monitors.h"
#include "win/desktop/window.h"

namespace runtime_base {

struct Display {
  int64_t id = 0;
  UiRect bounds;     // DIP
  UiRect work_area;  // DIP
  float scale_factor = 1.0f;
  // Degrees clockwise: 0, 90, 180 or 270.
  int32_t rotation = 0;
  bool touch = false;
  bool operator==(const Display&) const = default;
};

// The metric bits of OnDisplayMetricsChanged.
inline constexpr uint32_t kDisplayMetricBounds = 1;
inline constexpr uint32_t kDisplayMetricWorkArea = 2;
inline constexpr uint32_t kDisplayMetricScaleFactor = 4;
inline constexpr uint32_t kDisplayMetricPrimary = 8;
inline constexpr uint32_t kDisplayMetricRotation = 16;

class DisplayObserver {
 public:
  virtual void OnDisplayAdded(const Display&) {}
  virtual void OnDisplayRemoved(const Display&) {}
  virtual void OnDisplayMetricsChanged(const Display&, uint32_t /*changed_metrics*/) {}

 protected:
  virtual ~DisplayObserver() = default;
};

class DisplayProvider {
 public:
  // The one provider of the process (made on first use, never destroyed).
  static DisplayProvider* Get();

  // The displays in the desktop's order, the primary first.
  std::vector<Display> GetAllDisplays() const;
  Display GetPrimaryDisplay() const;
  // The display containing the DIP point, else the nearest one.
  Display GetDisplayNearestPoint(UiPoint dip_point) const;
  // The display of the window's monitor (nearest); the primary one for a null or dead window.
  Display GetDisplayNearestWindow(win::HWND window) const;
  // The display sharing the largest area with the DIP rectangle; when none does, the one nearest
  // its centre.
  Display GetDisplayMatching(const UiRect& dip_rect) const;
  // Where the pointer is, in DIP of the display it is on.
  UiPoint GetCursorScreenPoint() const;

  // Observers are not owned; an observer removes itself before it goes.
  void AddObserver(DisplayObserver* observer);
  void RemoveObserver(DisplayObserver* observer);

  // Compares the desktop's monitors with the last seen set and tells observers: removals first,
  // then additions, then metric changes. The widget of any top-level window calls it on
  // WM_DISPLAYCHANGE, WM_SETTINGCHANGE and WM_DPICHANGED; tests may call it directly.
  void Refresh();

 private:
  DisplayProvider();
  bool IsObserving(DisplayObserver* observer) const;
  mutable std::mutex lock_;
  std::vector<Display> displays_;
  std::vector<DisplayObserver*> observers_;
};

// The display of one monitor description, its id made from its pixel origin.
Display MakeDisplayFromMonitor(const win::MonitorDescription& monitor);

// The display of one monitor description (tests, and the provider itself).
Display MakeDisplayFromPixels(int64_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                              const UiRect& work_area_pixels, float scale);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_VIEWS_DISPLAY_PROVIDER_H_
