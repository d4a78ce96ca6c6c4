/*
 * Repairs and places the tools window's bounds, steps the zoom and edits the front end's settings,
 * all through one preference store. Nothing is cached here: a getter reads the store again, and a
 * setter replaces the whole value under its key. Bounds are saved as they come and repaired on
 * reading, so the result fits the displays given at that moment. An absent or mistyped value reads
 * as its default.
 */
#include "app/services/inspection/inspection_front_end_settings.h"

#include <cmath>
#include <limits>

namespace app {
namespace {

// Ascending, with gaps far wider than the tolerance of ZoomValuesEqual, so a factor matches at
// most one entry and StepZoom finds its neighbour by index.
constexpr double kZoomPresets[] = {0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 0.8, 0.9, 1.0,
                                   1.1,  1.25,    1.5, 1.75,    2.0,  2.5, 3.0, 4.0};
constexpr double kZoomStep = 1.2;

double LevelToFactor(double level) { return std::pow(kZoomStep, level); }
double FactorToLevel(double factor) { return std::log(factor) / std::log(kZoomStep); }
// A preset stored as a level comes back through log and pow with rounding error, so an exact
// comparison could miss it.
bool ZoomValuesEqual(double a, double b) { return std::fabs(a - b) <= 0.001; }

// Limits a size so that position + size fits in int32_t: at position 2147483000 a size of 800
// becomes 647. A negative size becomes 0; a position of 0 or less cannot overflow and needs no
// limit.
int32_t ClampSize(int32_t position, int32_t size) {
  if (size < 0) return 0;
  if (position > 0 && size > 0) {
    const int32_t room = std::numeric_limits<int32_t>::max() - position;
    if (size > room) return room;
  }
  return size;
}

// Strictly inside: a corner on a display's left or top edge counts as outside.
bool StrictlyInside(const FrontEndRect& display, int32_t x, int32_t y) {
  // Summed in 64 bits, since a display's origin plus its size may exceed int32_t.
  const int64_t right = static_cast<int64_t>(display.x) + display.width;
  const int64_t bottom = static_cast<int64_t>(display.y) + display.height;
  return x > display.x && x < right && y > display.y && y < bottom;
}

}  // namespace

base::ValueDictionary FrontEndRectToDictionary(const FrontEndRect& rect) {
  base::ValueDictionary dictionary;
  dictionary.StoreIntegerForKey("x", rect.x);
  dictionary.StoreIntegerForKey("y", rect.y);
  dictionary.StoreIntegerForKey("width", rect.width);
  dictionary.StoreIntegerForKey("height", rect.height);
  return dictionary;
}

// The rectangle's origin of 0, 0 is on the edge of a display that starts there, so with such a
// display alone the first read centres the window.
void RegisterInspectionFrontEndPreferences(PreferenceRegistry* registry) {
  registry->RegisterDefault(
      kInspectionBoundsKey,
      FrontEndRectToDictionary({0, 0, InspectionFrontEndSettings::kDefaultWidth,
                                InspectionFrontEndSettings::kDefaultHeight}));
  registry->RegisterDefault(kInspectionZoomKey, base::Value(0.0));
  registry->RegisterDefault(kInspectionSettingsKey, base::ValueDictionary());
}

FrontEndRect InspectionFrontEndSettings::ReadWindowBounds(const std::vector<FrontEndRect>& displays,
                                                          size_t nearest) const {
  // Starts from the defaults, so a stored dictionary with just "width" 900 reads as 900 x 600 at
  // 0, 0 before placement.
  FrontEndRect rect{0, 0, kDefaultWidth, kDefaultHeight};
  const base::Value* stored = store_->GetValue(kInspectionBoundsKey);
  const base::ValueDictionary* dictionary = nullptr;
  if (stored != nullptr && stored->AsDictionary(&dictionary)) {
    // Each entry counts only when it is there as an integer.
    dictionary->LookupIntegerForKey("x", &rect.x);
    dictionary->LookupIntegerForKey("y", &rect.y);
    dictionary->LookupIntegerForKey("width", &rect.width);
    dictionary->LookupIntegerForKey("height", &rect.height);
  }
  // Must follow the lookups, since the room left depends on the stored position.
  rect.width = ClampSize(rect.x, rect.width);
  rect.height = ClampSize(rect.y, rect.height);
  // One short side replaces both: 50 x 700 becomes 800 x 600. A negative size, now 0, ends up here
  // too.
  if (rect.width < 100 || rect.height < 100) {
    rect.width = ClampSize(rect.x, kDefaultWidth);
    rect.height = ClampSize(rect.y, kDefaultHeight);
  }
  bool inside = false;
  for (const FrontEndRect& display : displays)
    inside = inside || StrictlyInside(display, rect.x, rect.y);
  // Only the top-left corner decides, so a window that starts inside a display and reaches past
  // its edge stays put. An out-of-range `nearest` falls back to the first display.
  if (!inside && !displays.empty()) {
    const FrontEndRect& display = displays[nearest < displays.size() ? nearest : 0];
    // For 1000 x 700 on a 1920 x 1080 display at 0, 0 this gives x = 920 / 2 = 460 and y = 380 / 2
    // = 190. A window larger than the display gets a corner before the display's origin.
    rect.x =
        static_cast<int32_t>(display.x + (static_cast<int64_t>(display.width) - rect.width) / 2);
    rect.y =
        static_cast<int32_t>(display.y + (static_cast<int64_t>(display.height) - rect.height) / 2);
  }
  return rect;
}

void InspectionFrontEndSettings::SaveWindowBounds(const FrontEndRect& bounds) {
  store_->SetValue(kInspectionBoundsKey, FrontEndRectToDictionary(bounds));
}

double InspectionFrontEndSettings::GetZoomLevel() const {
  const base::Value* stored = store_->GetValue(kInspectionZoomKey);
  double level = 0;
  if (stored == nullptr || !stored->AsDouble(&level)) return 0;
  return level;
}

void InspectionFrontEndSettings::SetZoomLevel(double level) {
  store_->SetValue(kInspectionZoomKey, base::Value(level));
}

// Turns the stored level into a factor, finds its preset and stores the neighbour's level. From
// level 0 (factor 1.0) a `direction` of 1 picks 1.1, stored as log 1.1 / log 1.2, about 0.523. At
// an end, or with no match, nothing is written.
double InspectionFrontEndSettings::StepZoom(int direction) {
  const double level = GetZoomLevel();
  const double factor = LevelToFactor(level);
  constexpr int kCount = static_cast<int>(std::size(kZoomPresets));
  for (int i = 0; i < kCount; ++i) {
    if (!ZoomValuesEqual(kZoomPresets[i], factor)) continue;
    const int next = i + direction;
    if (next < 0 || next >= kCount) return level;
    const double new_level = FactorToLevel(kZoomPresets[next]);
    SetZoomLevel(new_level);
    return new_level;
  }
  return level;
}

double InspectionFrontEndSettings::ZoomIn() { return StepZoom(1); }
double InspectionFrontEndSettings::ZoomOut() { return StepZoom(-1); }
double InspectionFrontEndSettings::ResetZoom() {
  SetZoomLevel(0);
  return 0;
}

base::ValueDictionary InspectionFrontEndSettings::GetSettings() const {
  const base::Value* stored = store_->GetValue(kInspectionSettingsKey);
  const base::ValueDictionary* dictionary = nullptr;
  if (stored == nullptr || !stored->AsDictionary(&dictionary)) return base::ValueDictionary();
  // Cloned so that SetSetting and RemoveSetting can edit the result and then store it as a whole.
  return std::move(*dictionary->Clone());
}

// Reads, changes and writes back the whole dictionary, so the other settings are kept. If the
// stored value is no dictionary, the write replaces it with one holding just this setting.
void InspectionFrontEndSettings::SetSetting(std::string_view name, std::string_view value) {
  base::ValueDictionary settings = GetSettings();
  // The name is one key, dots and all.
  settings.StoreStringForKey(base::StringSpan(name.data(), name.size()),
                             base::StringSpan(value.data(), value.size()));
  store_->SetValue(kInspectionSettingsKey, std::move(settings));
}

void InspectionFrontEndSettings::RemoveSetting(std::string_view name) {
  base::ValueDictionary settings = GetSettings();
  // An unknown name leaves the store unwritten.
  if (!settings.RemoveForKey(base::StringSpan(name.data(), name.size()), nullptr)) return;
  store_->SetValue(kInspectionSettingsKey, std::move(settings));
}

void InspectionFrontEndSettings::ClearSettings() {
  store_->SetValue(kInspectionSettingsKey, base::ValueDictionary());
}

std::string InspectionFrontEndSettings::DockState() const {
  std::string state;
  GetSettings().LookupStringForKey(kDockStateSetting, &state);
  return state;
}

}  // namespace app
