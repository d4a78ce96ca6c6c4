#include "app/api/dialogs/system_color_object.h"

#include <stdio.h>

#include <string_view>

#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/host/color_string.h"
#include "win/desktop/modules.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/system_colors.h"
#include "win/desktop/window_state.h"

namespace app {

const ScriptClassTag SystemColorObject::kScriptClass = {"SystemColors", nullptr};

namespace {

constexpr char16_t kWindowClassName[] = u"KilnSystemColorWindow";
constexpr char16_t kComposerModuleName[] = u"dwmapi.dll";
constexpr char kColorizationFunctionName[] = "DwmGetColorizationColor";
constexpr win::DWORD kModuleFromAddressUnchanged = 6;

constexpr struct {
  std::string_view name;
  int index;
} kSystemColorNames[] = {
    {"3d-dark-shadow", 21},
    {"3d-face", 15},
    {"3d-highlight", 20},
    {"3d-light", 22},
    {"3d-shadow", 16},
    {"active-border", 10},
    {"active-caption", 2},
    {"active-caption-gradient", 27},
    {"app-workspace", 12},
    {"button-text", 18},
    {"caption-text", 9},
    {"desktop", 1},
    {"disabled-text", 17},
    {"highlight", 13},
    {"highlight-text", 14},
    {"hotlight", 26},
    {"inactive-border", 11},
    {"inactive-caption", 3},
    {"inactive-caption-gradient", 28},
    {"inactive-caption-text", 19},
    {"info-background", 24},
    {"info-text", 23},
    {"menu", 4},
    {"menu-highlight", 29},
    {"menubar", 30},
    {"menu-text", 7},
    {"scrollbar", 0},
    {"window", 5},
    {"window-frame", 6},
    {"window-text", 8},
};

// One class for every object of the process: a second registration under the name would fail.
win::ATOM RegisterWindowClass(win::HINSTANCE instance) {
  static const win::ATOM atom = [instance] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &SystemColorObject::WindowProc;
    window_class.hInstance = instance;
    window_class.lpszClassName = kWindowClassName;
    return win::RegisterClassExW(&window_class);
  }();
  return atom;
}

}  // namespace

std::string FormatArgbHex(uint32_t argb) {
  char text[9];
  snprintf(text, sizeof(text), "%08x", argb);
  const std::string digits(text, 8);
  return digits.substr(2) + digits.substr(0, 2);
}

int SystemColorIndexForName(const std::string& name) {
  for (const auto& entry : kSystemColorNames) {
    if (entry.name == name) return entry.index;
  }
  return -1;
}

std::string GetAccentColorText(const SystemColorObject* object) {
  SystemColorObject::ColorizationQuery query = object->colorization_query();
  if (query == nullptr) return std::string();
  win::DWORD color = 0;
  win::BOOL opaque = 0;
  if (query(&color, &opaque) < 0) return std::string();
  return FormatArgbHex(color);
}

std::string GetSystemColorText(v8::Isolate* isolate, const std::string& name) {
  const int index = SystemColorIndexForName(name);
  if (index < 0) {
    ThrowErrorKindB(isolate, kUnknownSystemColorPrefix + name);
    return std::string();
  }
  return FormatRgbColor(runtime_base::GetSystemColorArgb(index));
}

SystemColorObject::SystemColorObject() : ScriptExposedObject(&kScriptClass) {
  win::HMODULE composer = win::LoadLibraryW(kComposerModuleName);
  if (composer != nullptr) {
    colorization_query_ = reinterpret_cast<ColorizationQuery>(
        win::GetProcAddress(composer, kColorizationFunctionName));
  }
}

SystemColorObject::~SystemColorObject() {
  if (observed_application_ != nullptr && ApplicationObject::Current() == observed_application_) {
    observed_application_->observers().Remove(this);
  }
  registration_.reset();
  // The window must not reach this object once it is gone: unlink it, then destroy it.
  if (window_ != nullptr) {
    win::SetWindowLongPtrW(window_, win::kGwlpUserData, 0);
    win::DestroyWindow(window_);
    window_ = nullptr;
  }
}

void SystemColorObject::Initialize() {
  last_setting_flag_ = runtime_base::GetSystemSettingFlag();
  ApplicationObject* application = ApplicationObject::Current();
  if (application == nullptr || application->launched()) {
    registration_ = std::make_unique<runtime_base::SystemSettingRegistration>(this);
  } else {
    application->observers().Add(this);
    observed_application_ = application;
  }
  win::GetModuleHandleExW(kModuleFromAddressUnchanged,
                          reinterpret_cast<const void*>(&SystemColorObject::WindowProc),
                          &instance_);
  window_class_ = RegisterWindowClass(instance_);
  if (window_class_ == 0) return;
  window_ = win::CreateWindowExW(0, win::MakeIntAtom(window_class_), nullptr, win::kWsPopup, 0, 0,
                                 0, 0, nullptr, nullptr, instance_, nullptr);
  if (window_ == nullptr) return;
  win::SetWindowLongPtrW(window_, win::kGwlpUserData, reinterpret_cast<win::LONG_PTR>(this));
  // Hidden windows stay below the application's own in the z-order.
  win::SetWindowPos(window_, win::kHwndBottom, 0, 0, 0, 0,
                    win::kSwpNoMove | win::kSwpNoSize | win::kSwpNoActivate);
}

win::LRESULT SystemColorObject::WindowProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                                           win::LPARAM lparam) {
  auto* object =
      reinterpret_cast<SystemColorObject*>(win::GetWindowLongPtrW(window, win::kGwlpUserData));
  if (object == nullptr) return win::DefWindowProcW(window, message, wparam, lparam);
  return object->OnWindowMessage(window, message, wparam, lparam);
}

win::LRESULT SystemColorObject::OnWindowMessage(win::HWND window, win::UINT message,
                                                win::WPARAM wparam, win::LPARAM lparam) {
  if (message == win::kWmDwmColorizationColorChanged) {
    const std::string text = FormatArgbHex(static_cast<uint32_t>(wparam & 0xFFFFFFFFu));
    if (text != last_accent_text_) {
      last_accent_text_ = text;
      EmitEvent(this, kColorizationChangeEvent, text);
    }
  }
  return win::DefWindowProcW(window, message, wparam, lparam);
}

void SystemColorObject::OnSystemSettingChanged() {
  const bool flag = runtime_base::GetSystemSettingFlag();
  if (flag != last_setting_flag_) {
    last_setting_flag_ = flag;
    EmitEvent(this, kSchemeFlagChangeEvent, flag);
  }
  EmitEvent(this, kSystemColorChangeEvent);
}

void SystemColorObject::OnLaunched(const base::ValueDictionary*) {
  registration_ = std::make_unique<runtime_base::SystemSettingRegistration>(this);
}

std::string SystemColorObject::GetColorizationColor(v8::Isolate*) {
  return GetAccentColorText(this);
}

bool SystemColorObject::GetPlatformFlag(v8::Isolate*) { return colorization_query_ != nullptr; }

std::string SystemColorObject::GetSystemColor(v8::Isolate* isolate, const std::string& name) {
  return GetSystemColorText(isolate, name);
}

bool SystemColorObject::GetSchemeFlag(v8::Isolate*) { return runtime_base::GetSystemSettingFlag(); }

bool SystemColorObject::IsAlternateAppearance(v8::Isolate*) { return false; }

}  // namespace app
