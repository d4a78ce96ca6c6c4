// WindowObject: what the window asks of the window that shows its page and of other windows: the
// host window's position and size, moving and resizing it, the screen's orientation, the modal
// dialogs, printing and window.open.
//
// The host window, its screen and its dialogs belong to the page client, which the frame layer
// reaches for the window (HtmlFrameHooks). Every operation does nothing, or answers the neutral
// value, while the window has no frame on a page.

#include <math.h>
#include <stdint.h>

#include <initializer_list>
#include <limits>
#include <string>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// Feature uses counted by the dialogs: one refused by the document's sandbox, one for each of the
// embedder's levels 0 to 5 (per dialog), one opened from a microtask and one opened by a frame
// cross-origin to its parent.
constexpr uint16_t kSandboxedModalDialogFeature = 767;
struct DialogFeatures {
  const char* name;
  uint16_t first_level_feature;
  uint16_t microtask_feature;
  uint16_t cross_origin_feature;
};
constexpr int32_t kAlertDialog = 0;
constexpr int32_t kConfirmDialog = 1;
constexpr int32_t kPromptDialog = 2;
constexpr DialogFeatures kDialogFeatures[] = {
    {"alert", 1731, 1334, 1411},
    {"confirm", 1737, 1335, 1412},
    {"prompt", 1743, 1337, 1413},
};
constexpr int32_t kDialogLevelCount = 6;
// Printing from a microtask, and from a frame cross-origin to its parent.
constexpr uint16_t kPrintInMicrotaskFeature = 1336;
constexpr uint16_t kCrossOriginPrintFeature = 1414;
// window.open, and window.open with a feature text.
constexpr uint16_t kWindowOpenFeature = 475;
constexpr uint16_t kWindowOpenWithFeaturesFeature = 476;

int32_t SaturatedAdd(int32_t a, int32_t b) {
  int64_t sum = int64_t{a} + int64_t{b};
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

// `value` scaled by the device scale factor and rounded to the nearest whole pixel, saturating.
int32_t ToDevicePixels(int32_t value, float scale) {
  double scaled = round(static_cast<double>(value) * scale);
  if (!(scaled < 2147483647.0)) return isnan(scaled) ? 0 : std::numeric_limits<int32_t>::max();
  if (scaled < -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(scaled);
}

// Whether `text` equals the lower-case ASCII `keyword`, ignoring ASCII case.
bool IsKeyword(const RefString& text, const char* keyword) {
  return !text.IsNull() && EqualsIgnoringAsciiCase(text, keyword);
}

// What window.open reads of its feature text: whether the new window may learn its opener.
// Features are separated by white space, commas or '='-joined values ("noopener", "a=1, b").
bool FeaturesAskForNoOpener(const RefString& features) {
  std::string text = RefStringToUtf8(features);
  size_t i = 0;
  auto is_separator = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ',' || c == '=';
  };
  while (i < text.size()) {
    while (i < text.size() && is_separator(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !is_separator(text[i])) ++i;
    std::string name = text.substr(start, i - start);
    // The value, when one follows: "noopener=0" still asks for no opener, as "noopener" does.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
      while (i < text.size() && !is_separator(text[i])) ++i;
    }
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (name == "noopener") return true;
  }
  return false;
}

// The host window's rectangle as scripts of `window` see it: in device pixels where the settings
// say the screen is reported so, else as the host gives it. False without a frame, hooks or an
// answer from the host.
bool ReportedHostWindowRectOf(WindowObject& window, bool has_frame,
                              runtime_base::HostWindowRect* rect) {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (!has_frame || hooks == nullptr || !hooks->HostWindowRectOf(window, rect)) return false;
  runtime_base::ScreenInfo screen;
  if ((hooks->WindowSettingsOf(window) & kWindowSettingScreenInDevicePixels) != 0 &&
      hooks->ScreenOf(window, &screen)) {
    rect->x = ToDevicePixels(rect->x, screen.device_scale_factor);
    rect->y = ToDevicePixels(rect->y, screen.device_scale_factor);
    rect->width = ToDevicePixels(rect->width, screen.device_scale_factor);
    rect->height = ToDevicePixels(rect->height, screen.device_scale_factor);
  }
  return true;
}

}  // namespace

// The host window. -------------------------------------------------------------------------------

int32_t WindowObject::ScreenX() {
  runtime_base::HostWindowRect rect;
  return ReportedHostWindowRectOf(*this, frame_ != nullptr, &rect) ? rect.x : 0;
}

int32_t WindowObject::ScreenY() {
  runtime_base::HostWindowRect rect;
  return ReportedHostWindowRectOf(*this, frame_ != nullptr, &rect) ? rect.y : 0;
}

int32_t WindowObject::OuterWidth() {
  runtime_base::HostWindowRect rect;
  return ReportedHostWindowRectOf(*this, frame_ != nullptr, &rect) ? rect.width : 0;
}

int32_t WindowObject::OuterHeight() {
  runtime_base::HostWindowRect rect;
  return ReportedHostWindowRectOf(*this, frame_ != nullptr, &rect) ? rect.height : 0;
}

template <typename Change>
void WindowObject::ChangeHostWindowRect(Change change) {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (frame_ == nullptr || hooks == nullptr) return;
  // A child frame's window never moves the window that shows the page.
  if (hooks->ParentWindowOf(*this) != nullptr) return;
  runtime_base::HostWindowRect rect;
  if (!hooks->HostWindowRectOf(*this, &rect)) return;
  change(rect);
  hooks->SetHostWindowRect(*this, rect);
}

void WindowObject::MoveBy(int32_t dx, int32_t dy) {
  ChangeHostWindowRect([&](runtime_base::HostWindowRect& rect) {
    rect.x = SaturatedAdd(rect.x, dx);
    rect.y = SaturatedAdd(rect.y, dy);
  });
}

void WindowObject::MoveTo(int32_t x, int32_t y) {
  ChangeHostWindowRect([&](runtime_base::HostWindowRect& rect) {
    rect.x = x;
    rect.y = y;
  });
}

void WindowObject::ResizeBy(int32_t dw, int32_t dh) {
  // Note: the sums saturate like MoveBy's; a wrapping sum would turn a large growth into a
  // negative size.
  ChangeHostWindowRect([&](runtime_base::HostWindowRect& rect) {
    rect.width = SaturatedAdd(rect.width, dw);
    rect.height = SaturatedAdd(rect.height, dh);
  });
}

void WindowObject::ResizeTo(int32_t width, int32_t height) {
  ChangeHostWindowRect([&](runtime_base::HostWindowRect& rect) {
    rect.width = width;
    rect.height = height;
  });
}

int32_t WindowObject::Orientation() {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  runtime_base::ScreenInfo screen;
  if (frame_ == nullptr || hooks == nullptr || !hooks->IsDisplayedInPage(*this) ||
      !hooks->ScreenOf(*this, &screen)) {
    return 0;
  }
  // A screen turned three quarters reads as a quarter turn the other way.
  return screen.orientation_angle == 270 ? -90 : screen.orientation_angle;
}

bool WindowObject::Screen(runtime_base::ScreenInfo* screen) {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  runtime_base::ScreenInfo described;
  if (frame_ == nullptr || hooks == nullptr || !hooks->IsDisplayedInPage(*this) ||
      !hooks->ScreenOf(*this, &described)) {
    return false;
  }
  *screen = described;
  return true;
}

bool WindowObject::ReportedScreen(runtime_base::ScreenInfo* screen) {
  if (!Screen(screen)) return false;
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if ((hooks->WindowSettingsOf(*this) & kWindowSettingScreenInDevicePixels) == 0) return true;
  const float scale = screen->device_scale_factor;
  for (int32_t* value :
       {&screen->x, &screen->y, &screen->width, &screen->height, &screen->available_x,
        &screen->available_y, &screen->available_width, &screen->available_height}) {
    *value = ToDevicePixels(*value, scale);
  }
  return true;
}

double WindowObject::DevicePixelRatio() {
  if (frame_ == nullptr || document_ == nullptr) return 1;
  return document_->DevicePixelRatio();
}

// The modal dialogs. -----------------------------------------------------------------------------

void WindowObject::CountCrossOriginChildFrameFeature(uint16_t feature) {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (hooks != nullptr && hooks->IsCrossOriginToParent(*this)) CountWindowFeature(feature);
}

bool WindowObject::PrepareModalDialog(int32_t dialog, bool in_microtask) {
  if (frame_ == nullptr || document_ == nullptr) return false;
  const DialogFeatures& features = kDialogFeatures[dialog];
  if (document_->IsSandboxed(kSandboxModals)) {
    CountWindowFeature(kSandboxedModalDialogFeature);
    ConsoleMessage message{kConsoleSourceSecurity, kConsoleLevelError,
                           std::string(features.name) +
                               "() was ignored: the document is sandboxed without "
                               "'allow-modals'."};
    if (auto location = CaptureSourceLocation(document_)) {
      message.url = RefStringToUtf8(location->url());
      message.line = location->line_number();
      message.column = location->column_number();
    }
    AddConsoleMessage(std::move(message));
    return false;
  }
  int32_t level = document_->host_level();
  if (level >= 0 && level < kDialogLevelCount) {
    CountWindowFeature(static_cast<uint16_t>(features.first_level_feature + level));
  }
  if (in_microtask) CountWindowFeature(features.microtask_feature);
  document_->RunStyleUpdate();
  // The style update may have run script that let the frame go.
  return frame_ != nullptr;
}

void WindowObject::Alert(const std::u16string& message, bool in_microtask) {
  if (!PrepareModalDialog(kAlertDialog, in_microtask)) return;
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (hooks == nullptr || !hooks->IsDisplayedInPage(*this)) return;
  CountCrossOriginChildFrameFeature(kDialogFeatures[kAlertDialog].cross_origin_feature);
  hooks->RunAlert(*this, message);
}

bool WindowObject::Confirm(const std::u16string& message, bool in_microtask) {
  if (!PrepareModalDialog(kConfirmDialog, in_microtask)) return false;
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (hooks == nullptr || !hooks->IsDisplayedInPage(*this)) return false;
  CountCrossOriginChildFrameFeature(kDialogFeatures[kConfirmDialog].cross_origin_feature);
  return hooks->RunConfirm(*this, message);
}

bool WindowObject::Prompt(const std::u16string& message, const std::u16string& default_value,
                          bool in_microtask, std::u16string* result) {
  if (!PrepareModalDialog(kPromptDialog, in_microtask)) return false;
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (hooks == nullptr || !hooks->IsDisplayedInPage(*this)) return false;
  std::u16string answer;
  if (hooks->CanOpenModalDialog(*this, kPromptDialog, message) &&
      hooks->RunPrompt(*this, message, default_value, &answer)) {
    *result = std::move(answer);
    return true;
  }
  CountCrossOriginChildFrameFeature(kDialogFeatures[kPromptDialog].cross_origin_feature);
  return false;
}

// Printing. --------------------------------------------------------------------------------------

void WindowObject::Print(bool in_microtask) {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (frame_ == nullptr || hooks == nullptr || !hooks->IsDisplayedInPage(*this)) return;
  if (in_microtask) CountWindowFeature(kPrintInMicrotaskFeature);
  if (hooks->IsLoading(*this)) {
    print_deferred_ = true;
    return;
  }
  PrintNow();
}

void WindowObject::PrintIfDeferred() {
  if (!print_deferred_) return;
  print_deferred_ = false;
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (frame_ == nullptr || hooks == nullptr || !hooks->IsDisplayedInPage(*this)) return;
  if (hooks->IsLoading(*this)) {
    print_deferred_ = true;
    return;
  }
  PrintNow();
}

void WindowObject::PrintNow() {
  CountCrossOriginChildFrameFeature(kCrossOriginPrintFeature);
  print_deferred_ = false;
  if (HtmlFrameHooks* hooks = GetHtmlFrameHooks()) hooks->Print(*this);
}

// Opening windows. -------------------------------------------------------------------------------

std::string SandboxedPopupRefusal(const Document& opener) {
  if (opener.IsSandboxed(kSandboxPopups)) {
    return "the request was made in a sandboxed frame whose 'allow-popups' permission is not set.";
  }
  if (opener.IsSandboxed(kSandboxPropagatesToPopups)) {
    return "the request was made in a sandboxed frame whose 'allow-popups-to-escape-sandbox' "
           "permission is not set, and the new window could not be held to its sandbox.";
  }
  return std::string();
}

bool WindowObjectAllowsPopUp(WindowObject& window) {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (window.frame() == nullptr || hooks == nullptr) return false;
  if (hooks->IsProcessingUserGesture(window)) return true;
  return (hooks->WindowSettingsOf(window) & kWindowSettingPopUpsAllowed) != 0;
}

WindowObject* WindowObject::Open(const RefString& url, const RefString& target,
                                 const RefString& features, WindowObject* entered,
                                 WindowObject* first) {
  HtmlFrameHooks* hooks = GetHtmlFrameHooks();
  if (hooks == nullptr || frame_ == nullptr || !hooks->IsDisplayedInPage(*this)) return nullptr;
  if (entered == nullptr || entered->frame() == nullptr || entered->document() == nullptr ||
      first == nullptr || first->frame() == nullptr || first->document() == nullptr) {
    return nullptr;
  }
  entered->CountWindowFeature(kWindowOpenFeature);
  if (!features.IsEmpty()) entered->CountWindowFeature(kWindowOpenWithFeaturesFeature);

  // The top and parent keywords name frames of this window's tree.
  WindowObject* target_window = nullptr;
  if (IsKeyword(target, "_top")) {
    target_window = Top();
  } else if (IsKeyword(target, "_parent")) {
    target_window = Parent();
  }
  // Without a gesture or the setting a window may only be found, never opened.
  if (!WindowObjectAllowsPopUp(*first) && target_window == nullptr &&
      (target.IsEmpty() || hooks->FindWindowByName(*this, target) == nullptr)) {
    return nullptr;
  }
  if (target_window != nullptr) {
    if (!hooks->CanAccessWindow(*entered, *target_window)) return nullptr;
    if (url.IsEmpty()) return target_window;
    std::string completed = first->document()->ResolveUrl(url).text();
    // A javascript: URL runs in the target's document: only a caller that may reach it (checked
    // above) navigates with one.
    hooks->NavigateWindow(*target_window, *entered->document(), completed);
    return target_window;
  }

  // A named frame that exists navigates; otherwise the page client may open a new window.
  std::string completed = url.IsEmpty() ? std::string() : first->document()->ResolveUrl(url).text();
  bool no_opener = FeaturesAskForNoOpener(features);
  if (WindowObject* named = hooks->FindWindowByName(*this, target)) {
    if (!hooks->CanAccessWindow(*entered, *named)) return nullptr;
    if (!completed.empty()) hooks->NavigateWindow(*named, *entered->document(), completed);
    return no_opener ? nullptr : named;
  }
  // A new window is a page of its own, which no sandbox of this page reaches: a sandboxed
  // caller opens one only when its sandbox allows popups and lets them escape it.
  if (std::string refusal = SandboxedPopupRefusal(*entered->document()); !refusal.empty()) {
    entered->AddConsoleError("No new window was opened for " + completed + ": " + refusal);
    return nullptr;
  }
  // "_blank" asks for a new window without a name.
  WindowObject* created = hooks->CreateWindow(
      *this, completed, IsKeyword(target, "_blank") ? RefString() : target, no_opener);
  return no_opener ? nullptr : created;
}

}  // namespace engine
