/*
 * Presents the desktop's monitors as displays in DIP and tells observers when the set changes.
 * Queries read the monitors afresh each time, so they are current even before a Refresh. The
 * stored list serves only as the baseline that Refresh compares with a new reading to work out its
 * notices. One mutex guards that list and the observers, and it is released before any observer is
 * called.
 */
#include "runtime_base/ui/views/display_provider.h"

#include <algorithm>
#include <limits>

#include "runtime_base/ui/views/dip_conversion.h"
#include "win/desktop/monitors.h"

namespace runtime_base {
namespace {

UiRect FromRect(const win::RECT& rect) {
  // The subtraction is done in 64 bits because the distance between two 32-bit edges can exceed 32
  // bits.
  return MakeSaturatedRect(rect.left, rect.top, int64_t{rect.right} - rect.left,
                           int64_t{rect.bottom} - rect.top);
}

// A monitor's id: its pixel origin, which the desktop keeps while the set is replaced.
int64_t IdForOrigin(int32_t x, int32_t y) {
  // Going through uint32_t keeps a negative y from spreading its sign over the half that holds x:
  // (0, -1) gives 0x00000000FFFFFFFF. As the id is the origin, a monitor that moves is reported as
  // one display removed and another added.
  return (int64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y);
}

// Measures to the nearest pixel inside the rectangle, and gives 0 for a point within it. The end
// is exclusive, hence the + 1: for start 0 and length 100, 99 gives 0 and 100 gives 1. The square
// is enough for comparing distances.
int64_t DistanceSquared(const UiRect& rect, UiPoint point) {
  auto axis = [](int64_t value, int64_t start, int64_t length) -> int64_t {
    if (value < start) return start - value;
    if (value >= start + length) return value - (start + length) + 1;
    return 0;
  };
  const int64_t dx = axis(point.x, rect.x, rect.width);
  const int64_t dy = axis(point.y, rect.y, rect.height);
  return dx * dx + dy * dy;
}

std::vector<Display> ReadDisplays() {
  std::vector<Display> displays;
  for (const win::MonitorDescription& monitor : win::GetDesktopMonitors()) {
    displays.push_back(MakeDisplayFromMonitor(monitor));
  }
  return displays;
}

}  // namespace

Display MakeDisplayFromMonitor(const win::MonitorDescription& monitor) {
  const UiRect bounds = FromRect(monitor.bounds);
  Display display = MakeDisplayFromPixels(IdForOrigin(bounds.x, bounds.y), bounds.x, bounds.y,
                                          bounds.width, bounds.height, FromRect(monitor.work_area),
                                          static_cast<float>(monitor.scale));
  // MakeDisplayFromPixels knows nothing of rotation or touch, so they are filled in afterwards.
  display.rotation = monitor.rotation;
  display.touch = monitor.touch;
  return display;
}

Display MakeDisplayFromPixels(int64_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                              const UiRect& work_area_pixels, float scale) {
  // Written as a negation so that NaN is caught along with zero and negative scales.
  if (!(scale > 0)) scale = 1.0f;
  Display display;
  display.id = id;
  display.scale_factor = scale;
  // The origin is scaled together with the size: pixels {1000, 0, 2000, 1600} at scale 2 become
  // {500, 0, 1000, 800}.
  display.bounds = ScaleRectOutward({x, y, width, height}, 1.0 / scale);
  display.work_area = ScaleRectOutward(work_area_pixels, 1.0 / scale);
  return display;
}

DisplayProvider* DisplayProvider::Get() {
  // The provider is never deleted, so pointers to it stay valid through process exit.
  static DisplayProvider* provider = new DisplayProvider;
  return provider;
}

// Taking the baseline here means the first Refresh reports only what changed since the provider
// was made.
DisplayProvider::DisplayProvider() : displays_(ReadDisplays()) {}

std::vector<Display> DisplayProvider::GetAllDisplays() const { return ReadDisplays(); }

Display DisplayProvider::GetPrimaryDisplay() const {
  std::vector<Display> displays = ReadDisplays();
  // The first monitor in the desktop's list counts as the primary one; with no monitors the result
  // is a default Display.
  return displays.empty() ? Display() : displays.front();
}

Display DisplayProvider::GetDisplayNearestPoint(UiPoint dip_point) const {
  std::vector<Display> displays = ReadDisplays();
  if (displays.empty()) return Display();
  const Display* best = &displays.front();
  int64_t best_distance = std::numeric_limits<int64_t>::max();
  for (const Display& display : displays) {
    const int64_t distance = DistanceSquared(display.bounds, dip_point);
    // The strict comparison lets the earlier display win a tie, which matters where scaled bounds
    // overlap and a point lies in both.
    if (distance < best_distance) {
      best = &display;
      best_distance = distance;
    }
  }
  return *best;
}

Display DisplayProvider::GetDisplayNearestWindow(win::HWND window) const {
  win::HMONITOR monitor =
      window == nullptr ? nullptr : win::MonitorFromWindow(window, win::kMonitorDefaultToNearest);
  win::MonitorDescription description;
  // A monitor handle whose description can't be read is treated like a null window.
  if (monitor == nullptr || !win::GetMonitorDescription(monitor, &description)) {
    return GetPrimaryDisplay();
  }
  return MakeDisplayFromMonitor(description);
}

Display DisplayProvider::GetDisplayMatching(const UiRect& dip_rect) const {
  std::vector<Display> displays = ReadDisplays();
  if (displays.empty()) return Display();
  const Display* best = nullptr;
  int64_t best_area = 0;
  for (const Display& display : displays) {
    const int64_t left = std::max<int64_t>(display.bounds.x, dip_rect.x);
    const int64_t top = std::max<int64_t>(display.bounds.y, dip_rect.y);
    // Right and bottom edges are summed in 64 bits, since an origin near the 32-bit limit plus a
    // width could overflow.
    const int64_t right = std::min<int64_t>(int64_t{display.bounds.x} + display.bounds.width,
                                            int64_t{dip_rect.x} + dip_rect.width);
    const int64_t bottom = std::min<int64_t>(int64_t{display.bounds.y} + display.bounds.height,
                                             int64_t{dip_rect.y} + dip_rect.height);
    const int64_t area = right > left && bottom > top ? (right - left) * (bottom - top) : 0;
    // An area of 0 never wins, so a rectangle that merely touches a display leaves best null and
    // is placed by its centre below.
    if (area > best_area) {
      best = &display;
      best_area = area;
    }
  }
  if (best != nullptr) return *best;
  const int64_t centre_x = int64_t{dip_rect.x} + dip_rect.width / 2;
  const int64_t centre_y = int64_t{dip_rect.y} + dip_rect.height / 2;
  return GetDisplayNearestPoint({static_cast<int32_t>(centre_x), static_cast<int32_t>(centre_y)});
}

UiPoint DisplayProvider::GetCursorScreenPoint() const {
  win::POINT pixels = {0, 0};
  if (!win::GetCursorPos(&pixels)) return UiPoint();
  for (const win::MonitorDescription& monitor : win::GetDesktopMonitors()) {
    const UiRect bounds = FromRect(monitor.bounds);
    if (pixels.x < bounds.x || pixels.y < bounds.y || pixels.x >= bounds.x + bounds.width ||
        pixels.y >= bounds.y + bounds.height || !(monitor.scale > 0)) {
      continue;
    }
    // Dividing by the scale of the monitor under the cursor matches how that display's bounds were
    // scaled. The cast drops the fraction: pixel 2201, 301 at scale 2 gives 1100, 150.
    return {static_cast<int32_t>(pixels.x / monitor.scale),
            static_cast<int32_t>(pixels.y / monitor.scale)};
  }
  // A cursor on none of the usable monitors is returned in unscaled pixels.
  return {static_cast<int32_t>(pixels.x), static_cast<int32_t>(pixels.y)};
}

void DisplayProvider::AddObserver(DisplayObserver* observer) {
  std::lock_guard<std::mutex> hold(lock_);
  // Null and repeated observers are ignored, so an observer gets each notice once and a single
  // RemoveObserver is enough.
  if (observer == nullptr ||
      std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
    return;
  }
  observers_.push_back(observer);
}

void DisplayProvider::RemoveObserver(DisplayObserver* observer) {
  std::lock_guard<std::mutex> hold(lock_);
  std::erase(observers_, observer);
}

bool DisplayProvider::IsObserving(DisplayObserver* observer) const {
  // Takes the mutex itself, and std::mutex is not recursive, so this must not be called with lock_
  // held.
  std::lock_guard<std::mutex> hold(lock_);
  return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

// Replaces the baseline, then sends notices in a fixed order: removals, additions, then changes to
// displays present in both lists.
void DisplayProvider::Refresh() {
  std::vector<Display> old_displays, new_displays = ReadDisplays();
  std::vector<DisplayObserver*> observers;
  {
    // The lock covers only the exchange. Holding it during the notices would deadlock in
    // IsObserving, or when an observer adds or removes itself.
    std::lock_guard<std::mutex> hold(lock_);
    old_displays = std::move(displays_);
    displays_ = new_displays;
    // Notices go to this copy of the list, so an observer added during the round hears nothing
    // until the next one.
    observers = observers_;
  }
  // The 0 for an empty list can't be mistaken for a real id below, because primaries are compared
  // only for displays in both lists, when neither list is empty.
  const int64_t old_primary = old_displays.empty() ? 0 : old_displays.front().id;
  const int64_t new_primary = new_displays.empty() ? 0 : new_displays.front().id;
  auto find = [](const std::vector<Display>& list, int64_t id) -> const Display* {
    for (const Display& display : list) {
      if (display.id == id) return &display;
    }
    return nullptr;
  };
  // Observers may leave while told: each is checked before its notice.
  auto tell = [this, &observers](auto&& notice) {
    for (DisplayObserver* observer : observers) {
      if (IsObserving(observer)) notice(observer);
    }
  };
  for (const Display& old_display : old_displays) {
    if (find(new_displays, old_display.id) == nullptr) {
      tell([&](DisplayObserver* observer) { observer->OnDisplayRemoved(old_display); });
    }
  }
  for (const Display& display : new_displays) {
    if (find(old_displays, display.id) == nullptr) {
      tell([&](DisplayObserver* observer) { observer->OnDisplayAdded(display); });
    }
  }
  for (const Display& display : new_displays) {
    const Display* old_display = find(old_displays, display.id);
    if (old_display == nullptr) continue;
    // Gathers all differences into one mask, so a display gets a single notice. Changing the scale
    // from 1 to 2, for example, normally alters the DIP bounds and work area as well and sets all
    // three bits.
    uint32_t changed = 0;
    if (old_display->bounds != display.bounds) changed |= kDisplayMetricBounds;
    if (old_display->work_area != display.work_area) changed |= kDisplayMetricWorkArea;
    if (old_display->scale_factor != display.scale_factor) changed |= kDisplayMetricScaleFactor;
    if (old_display->rotation != display.rotation) changed |= kDisplayMetricRotation;
    // True when the display gained or lost the primary role. If the role passes between two
    // displays that both remain, each of them is reported.
    if ((display.id == new_primary) != (display.id == old_primary)) {
      changed |= kDisplayMetricPrimary;
    }
    if (changed != 0) {
      tell([&](DisplayObserver* observer) { observer->OnDisplayMetricsChanged(display, changed); });
    }
  }
}

}  // namespace runtime_base
