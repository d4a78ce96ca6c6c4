#include "app/host/window_options.h"

#include <stdint.h>

#include <algorithm>
#include <limits>
#include <string>

#include "app/host/application_object.h"
#include "app/host/executable_texts.h"
#include "app/host/window_base.h"

namespace app {
namespace {

namespace keys = window_options;

// Option names are part of the window's script interface: their lengths are fixed.
template <size_t kSize>
constexpr size_t Length(const char (&)[kSize]) {
  return kSize - 1;
}
static_assert(Length(keys::kFrame) == 5 && Length(keys::kTranslucent) == 11 &&
              Length(keys::kAllowOversize) == 22 && Length(keys::kBlocksParent) == 5);
static_assert(Length(keys::kX) == 1 && Length(keys::kY) == 1 && Length(keys::kCentre) == 6 &&
              Length(keys::kMinimumWidth) == 8 && Length(keys::kMinimumHeight) == 9 &&
              Length(keys::kMaximumWidth) == 8 && Length(keys::kMaximumHeight) == 9 &&
              Length(keys::kLimitsAreContentSize) == 14 && Length(keys::kClosable) == 8 &&
              Length(keys::kMovable) == 7 && Length(keys::kShadow) == 9 &&
              Length(keys::kOpacity) == 7 && Length(keys::kKeepInFront) == 11 &&
              Length(keys::kFillScreen) == 10 && Length(keys::kCanFillDisplay) == 14 &&
              Length(keys::kTaskbarless) == 11 && Length(keys::kLockedFullScreen) == 5 &&
              Length(keys::kBackgroundShade) == 15 && Length(keys::kTitle) == 5 &&
              Length(keys::kShow) == 4);
static_assert(Length(keys::kKeepInFrontLevel) == 8 && Length(keys::kDefaultBackground) == 5);

constexpr int32_t kUnsetMaximum = std::numeric_limits<int32_t>::max();

// Steps 1 and 2: an explicit position, else centring when asked.
void ApplyPosition(WindowBase* window, const ScriptDictionary& options) {
  int32_t x = 0;
  int32_t y = 0;
  if (options.GetInteger(keys::kX, &x) && options.GetInteger(keys::kY, &y)) {
    // Note: set twice with the same point: a window that lands on a display of another scale
    // may adjust the first placement, and the second puts it where it was asked to be.
    window->SetPosition({x, y}, false);
    window->SetPosition({x, y}, false);
    return;
  }
  bool centre = false;
  if (options.GetBoolean(keys::kCentre, &centre) && centre) window->Center();
}

// Steps 3 to 5: the size limits, as window or as content limits.
void ApplySizeLimits(WindowBase* window, const ScriptDictionary& options) {
  WindowSizeConstraints limits = window->GetContentSizeConstraints();
  int32_t width = 0;
  int32_t height = 0;
  const bool has_min_width = options.GetInteger(keys::kMinimumWidth, &width);
  const bool has_min_height = options.GetInteger(keys::kMinimumHeight, &height);
  if (has_min_width || has_min_height) {
    limits.minimum_width = has_min_width ? std::max(width, 0) : 0;
    limits.minimum_height = has_min_height ? std::max(height, 0) : 0;
  }
  const bool has_max_width = options.GetInteger(keys::kMaximumWidth, &width);
  const bool has_max_height = options.GetInteger(keys::kMaximumHeight, &height);
  if (has_max_width || has_max_height) {
    limits.maximum_width = has_max_width ? std::max(width, 0) : kUnsetMaximum;
    limits.maximum_height = has_max_height ? std::max(height, 0) : kUnsetMaximum;
  }
  bool content_limits = false;
  if (!options.GetBoolean(keys::kLimitsAreContentSize, &content_limits)) {
    options.GetBoolean(keys::kSizeIsContentSize, &content_limits);
  }
  // Note: the record read above holds content limits. With no limit given it goes back as
  // content limits whatever was asked: as window limits it would pass through the frame and
  // come back smaller (a window allowed past the screens starts with content limits).
  const bool any_limit = has_min_width || has_min_height || has_max_width || has_max_height;
  if (content_limits || !any_limit) {
    window->SetContentSizeConstraints(limits);
  } else {
    window->SetSizeConstraints(limits);
  }
}

// Steps 6 to 13: the flags.
void ApplyFlags(WindowBase* window, const ScriptDictionary& options) {
  bool flag = false;
  if (options.GetBoolean(keys::kClosable, &flag)) window->SetClosable(flag);
  if (options.GetBoolean(keys::kMovable, &flag)) window->SetMovable(flag);
  if (options.GetBoolean(keys::kShadow, &flag)) window->SetShadowEnabled(flag);
  double opacity = 0;
  if (options.GetDouble(keys::kOpacity, &opacity)) window->SetOpacity(opacity);
  if (options.GetBoolean(keys::kKeepInFront, &flag) && flag) {
    window->SetTopmost(true, keys::kKeepInFrontLevel, 0, nullptr);
  }
  bool fill_screen = false;
  bool can_fill_display = true;
  bool start_full_screen = false;
  options.GetBoolean(keys::kFillScreen, &fill_screen);
  options.GetBoolean(keys::kStartFullScreen, &start_full_screen);
  options.GetBoolean(keys::kCanFillDisplay, &can_fill_display);
  window->SetFullScreenAllowed(can_fill_display);
  if (fill_screen || start_full_screen) window->SetFullScreen(true);
  if (options.GetBoolean(keys::kTaskbarless, &flag)) window->SetHiddenFromTaskbar(flag);
  if (options.GetBoolean(keys::kLockedFullScreen, &flag) && flag) {
    window->SetLockedFullScreen(true);
  }
}

// Steps 14 to 16: colour, title, showing.
void ApplyLook(WindowBase* window, const ScriptDictionary& options) {
  std::string color;
  if (options.GetString(keys::kBackgroundShade, &color)) {
    window->SetBackgroundColor(color);
  } else if (!window->translucent()) {
    window->SetBackgroundColor(keys::kDefaultBackground);
  }
  std::string title;
  if (!options.GetString(keys::kTitle, &title) && !options.GetString(keys::kCaption, &title)) {
    ApplicationObject* application = ApplicationObject::Current();
    title = application != nullptr ? application->GetName() : GetExecutableNameText();
  }
  window->SetTitle(title);
  bool show = true;
  options.GetBoolean(keys::kShow, &show);
  if (show) window->Show();
}

}  // namespace

void ApplyWindowOptions(WindowBase* window, const ScriptDictionary& options) {
  ApplyPosition(window, options);
  ApplySizeLimits(window, options);
  ApplyFlags(window, options);
  ApplyLook(window, options);
}

}  // namespace app
