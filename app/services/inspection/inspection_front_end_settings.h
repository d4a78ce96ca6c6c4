// InspectionFrontEndSettings: what the inspection tools keep in their partition's preference
// store across restarts: the tools window's bounds, the tools' zoom level and the front end's
// own settings (string values by name, among them its dock side).
//
//   app::AddPreferenceRegistrationFunction(&app::RegisterInspectionFrontEndPreferences);
//   app::InspectionFrontEndSettings settings(&prefs);              // a partition's store
//   FrontEndRect bounds = settings.ReadWindowBounds(displays, 0);  // repaired and placed
//   settings.ZoomIn();                                             // the next preset
//   settings.SetSetting("theme", "dark");
//
// Stored bounds smaller than 100 x 100 become 800 x 600 at their origin, and bounds whose
// top-left corner lies strictly inside no display are centred on the given one. Zoom levels are
// steps of 1.2 (level 0 is 100 %); zooming moves between 16 fixed presets and stops at the ends.
// The store is not owned and outlives this object. Main thread only.

#ifndef APP_SERVICES_INSPECTION_INSPECTION_FRONT_END_SETTINGS_H_
#define APP_SERVICES_INSPECTION_INSPECTION_FRONT_END_SETTINGS_H_

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/services/inspection/front_end_method_dispatch.h"
#include "app/services/partitions/partition_preferences.h"
#include "app/services/partitions/preference_registry.h"
#include "base/values/value_dictionary.h"

namespace app {

inline constexpr char kInspectionBoundsKey[] = "inspection.toolbox_bounds";
inline constexpr char kInspectionZoomKey[] = "inspection.toolbox_zoom";
inline constexpr char kInspectionSettingsKey[] = "inspection.toolbox_preferences";
// The front end's dock side, among its own settings.
inline constexpr char kDockStateSetting[] = "currentDockState";
// The dock state that keeps the tools in a window of their own.
inline constexpr char kUndockedState[] = "undock";

// Registers the three preferences with their defaults (the default rectangle at 0, 0, zoom level
// 0, no settings). Added once per process (AddPreferenceRegistrationFunction), it runs for every
// partition; a store without a value, or with one of another type, reads as the default.
void RegisterInspectionFrontEndPreferences(PreferenceRegistry* registry);

// The rectangle in its dictionary form ("x", "y", "width", "height").
base::ValueDictionary FrontEndRectToDictionary(const FrontEndRect& rect);

class InspectionFrontEndSettings {
 public:
  static constexpr int kDefaultWidth = 800;
  static constexpr int kDefaultHeight = 600;

  explicit InspectionFrontEndSettings(PartitionPreferences* store) : store_(store) {}

  // The stored bounds, repaired: too small becomes the default size; a corner inside no display
  // centres them on displays[nearest] (nothing when there are no displays).
  FrontEndRect ReadWindowBounds(const std::vector<FrontEndRect>& displays, size_t nearest) const;
  void SaveWindowBounds(const FrontEndRect& bounds);

  double GetZoomLevel() const;
  void SetZoomLevel(double level);
  // Each moves to the neighbouring preset of the current one; at an end, or off the presets,
  // the level stays. All three give the level now.
  double ZoomIn();
  double ZoomOut();
  double ResetZoom();

  // The front end's settings dictionary (a copy; empty when none).
  base::ValueDictionary GetSettings() const;
  void SetSetting(std::string_view name, std::string_view value);
  void RemoveSetting(std::string_view name);
  void ClearSettings();
  // The stored dock side ("" when none).
  std::string DockState() const;

 private:
  double StepZoom(int direction);

  PartitionPreferences* store_;
};

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_INSPECTION_FRONT_END_SETTINGS_H_
