/*
 * Answers whether the device is used as a tablet and whether a keyboard is likely attached, by
 * asking the system for its metrics, platform role and device list. The keyboard question builds
 * on the tablet question, which in turn first asks for the touch mode of the foreground window.
 * That mode comes from a runtime library loaded on first use and kept in a function-local static
 * for the life of the process. The caller's optional reason string is passed down the chain, so
 * findings appear in it in the order the checks ran.
 */
#include "base/windows/tablet_mode.h"

#include <stdint.h>

#include "base/check/check.h"
#include "base/os/os_description.h"
#include "base/process/command_line.h"
#include "base/text/ascii_case.h"
#include "base/text/utf_conversion.h"
#include "win/com/com_object.h"
#include "win/services/device_setup.h"
#include "win/desktop/modules.h"
#include "win/desktop/system_metrics.h"
#include "win/desktop/window_properties.h"
#include "win/desktop/window_state.h"

namespace base {

namespace {

// Findings, each of a fixed length.
constexpr char kTabletOldSystem[] = "Tablet detection needs a newer version of the system.\n";
constexpr char kNoTouchPoints[] = "The screen has no touch input.\n";
constexpr char kDocked[] = "Machine docked.\n";
constexpr char kMobileSlate[] = "Mobile platform in slate mode.\n";
constexpr char kSlateSlate[] = "Slate platform in slate mode.\n";
constexpr char kNotSlateMode[] = "Not in slate mode.\n";
constexpr char kNotMobileRole[] = "Platform role: not mobile or slate.\n";
constexpr char kKeyboardOldSystem[] = "Version too old to say\n";
constexpr char kDetectionSkipped[] = "Detection skipped\n";
constexpr char kNoIntegratedTouch[] = "No integrated touch.\n";
constexpr char kTabletDevice[] = "Tablet device.\n";
constexpr char kKeyboardLikely[] = "A keyboard likely.\n";
constexpr char kNoRotationSensor[] = "No rotation sensor.\n";
constexpr char kRotationUnsupported[] = "Rotation unsupported.\n";
constexpr char kNoKeyboardList[] = "No keyboard list\n";
constexpr char kDevicePrefix[] = "Device: ";
// Instance identifiers of keyboards that count: built-in ones and USB human-interface devices.
constexpr char16_t kBuiltInKeyboardPrefix[] = u"ACPI";
// Unescaped this is HID\VID, seven units, which is the length the size test in the device loop
// relies on.
constexpr char16_t kUsbKeyboardPrefix[] = u"HID\\VID";
// The counts leave out the terminating NUL. Rewording one of these texts means updating its number
// here, or the build stops.
static_assert(sizeof(kTabletOldSystem) - 1 == 54 && sizeof(kNoTouchPoints) - 1 == 31 &&
              sizeof(kDocked) - 1 == 16 && sizeof(kNotSlateMode) - 1 == 19 &&
              sizeof(kNotMobileRole) - 1 == 36 && sizeof(kKeyboardOldSystem) - 1 == 23 &&
              sizeof(kDetectionSkipped) - 1 == 18 && sizeof(kNoIntegratedTouch) - 1 == 21 &&
              sizeof(kTabletDevice) - 1 == 15 && sizeof(kKeyboardLikely) - 1 == 19 &&
              sizeof(kNoKeyboardList) - 1 == 17 && sizeof(kDevicePrefix) - 1 == 8);

// The system runtime's view settings, reached through the runtime library.
constexpr char16_t kViewSettingsClass[] = u"Windows.UI.ViewManagement.UIViewSettings";
// Two bytes per unit, less the NUL, gives 40. The same 40 is passed as a literal length when the
// runtime string is created, so the two must change together.
static_assert(sizeof(kViewSettingsClass) / 2 - 1 == 40);
// Each identifier belongs to one of the interfaces declared below. Asking for one and calling
// through the other's type would run the wrong function table entry.
constexpr win::IID kIidViewSettingsInterop = {
    0x3694DBF9, 0x8F68, 0x44BE, {0x8F, 0xF5, 0x19, 0x5C, 0x98, 0xED, 0xE8, 0xA6}};
constexpr win::IID kIidViewSettings = {
    0xC63657F6, 0x8850, 0x470D, {0x88, 0xF8, 0x45, 0x5E, 0x16, 0xEA, 0x2C, 0x26}};

// Left incomplete because the code only passes pointers to it between runtime functions.
struct RuntimeString;
using CreateRuntimeString = win::HRESULT (*)(const char16_t* text, uint32_t length,
                                             RuntimeString** string);
using GetActivationFactory = win::HRESULT (*)(RuntimeString* class_id, const win::IID& iid,
                                              void** factory);

// The runtime objects' interfaces: three runtime operations after IUnknown, then the one used.
class RuntimeObject : public win::IUnknown {
 public:
  // These three are not called here, but they hold places in the function table. Removing or
  // reordering them would shift the method each derived interface adds, and calls would reach the
  // wrong function.
  virtual win::HRESULT GetIids(uint32_t* count, win::IID** iids) = 0;
  virtual win::HRESULT GetRuntimeClassName(RuntimeString** name) = 0;
  virtual win::HRESULT GetTrustLevel(int32_t* level) = 0;

 protected:
  // Being protected, the destructor keeps callers from deleting an interface pointer. References
  // are given back through Release instead.
  ~RuntimeObject() = default;
};
class ViewSettingsInterop : public RuntimeObject {
 public:
  virtual win::HRESULT GetForWindow(win::HWND window, const win::IID& iid, void** settings) = 0;

 protected:
  ~ViewSettingsInterop() = default;
};
class ViewSettings : public RuntimeObject {
 public:
  virtual win::HRESULT GetUserInteractionMode(int32_t* mode) = 0;

 protected:
  ~ViewSettings() = default;
};

// Does nothing for a null reason, so callers can report a finding without testing the pointer
// first.
void Append(std::string* reason, const char* text) {
  if (reason != nullptr) *reason += text;
}

}  // namespace

// Failures on the way, from an older system to a refused query, give false, so false can also mean
// that the mode is unknown.
bool IsWindowInTouchMode(win::HWND window) {
  if (GetOsVersionClass() < kOsClassWin10) return false;
  struct Runtime {
    bool loaded = false;
    CreateRuntimeString create_string = nullptr;
    GetActivationFactory get_factory = nullptr;
    RuntimeString* class_name = nullptr;
  };
  // The language runs this initializer once, even when several threads arrive together. The
  // library and the class name string are then kept and not released, because later calls go on
  // using them.
  static const Runtime runtime = [] {
    Runtime found;
    win::HMODULE library = win::LoadLibraryW(u"combase.dll");
    if (library == nullptr) return found;
    found.get_factory = reinterpret_cast<GetActivationFactory>(
        win::GetProcAddress(library, "RoGetActivationFactory"));
    found.create_string =
        reinterpret_cast<CreateRuntimeString>(win::GetProcAddress(library, "WindowsCreateString"));
    // A library that cannot be loaded is an ordinary outcome, but one that loads without both
    // entry points breaks an assumption, so it is checked rather than reported as false.
    KILN_CHECK(found.get_factory != nullptr && found.create_string != nullptr,
               "the system runtime library lacks its activation entry points");
    found.loaded = true;
    // The library still counts as loaded when this fails, which is why the test after the
    // initializer looks at the class name as well.
    if (!win::Succeeded(found.create_string(kViewSettingsClass, 40, &found.class_name))) {
      found.class_name = nullptr;
    }
    return found;
  }();
  if (!runtime.loaded || runtime.class_name == nullptr) return false;
  ViewSettingsInterop* interop = nullptr;
  if (!win::Succeeded(runtime.get_factory(runtime.class_name, kIidViewSettingsInterop,
                                          reinterpret_cast<void**>(&interop)))) {
    return false;
  }
  // Starts as null so that the cleanup can tell whether a settings object was obtained. The &&
  // below keeps the mode query from running without one.
  ViewSettings* settings = nullptr;
  int32_t mode = 0;
  const bool asked = win::Succeeded(interop->GetForWindow(window, kIidViewSettings,
                                                          reinterpret_cast<void**>(&settings))) &&
                     win::Succeeded(settings->GetUserInteractionMode(&mode));
  // Both references are released whether or not the mode could be read.
  if (settings != nullptr) settings->Release();
  interop->Release();
  return asked && mode == 1;  // touch
}

// The old-system text replaces what the string held, while the later findings are appended to it.
bool IsUsedAsTablet(std::string* reason) {
  if (GetOsVersionClass() <= kOsClassWin7) {
    if (reason != nullptr) *reason = kTabletOldSystem;
    return false;
  }
  // Touch mode settles the question at once and adds no line, so a true result can leave the
  // reason unchanged.
  if (IsWindowInTouchMode(win::GetForegroundWindow())) return true;
  if (win::GetSystemMetrics(win::kSmMaximumTouches) == 0) {
    if (reason == nullptr) return false;
    Append(reason, kNoTouchPoints);
  }
  if (win::GetSystemMetrics(win::kSmSystemDocked) != 0) {
    if (reason == nullptr) return false;
    Append(reason, kDocked);
  }
  const uint32_t role = win::PowerDeterminePlatformRoleEx(2);
  if (role != win::kPlatformRoleMobile && role != win::kPlatformRoleSlate) {
    Append(reason, kNotMobileRole);
    return false;
  }
  // The metric reads 0 in slate mode and nonzero otherwise, hence the comparison with zero.
  const bool slate_mode = win::GetSystemMetrics(win::kSmConvertibleSlateMode) == 0;
  if (slate_mode) {
    // Other roles have already returned, so a role that is not mobile must be slate here.
    Append(reason, role == win::kPlatformRoleMobile ? kMobileSlate : kSlateSlate);
  } else {
    if (reason == nullptr) return false;
    Append(reason, kNotSlateMode);
  }
  return slate_mode;
}

// Once the old-system and switch checks are passed, only a tablet finding gives false. The
// remaining paths answer true.
bool IsKeyboardLikelyAttached(std::string* reason) {
  if (GetOsVersionClass() <= kOsClassWin7) {
    if (reason != nullptr) *reason = kKeyboardOldSystem;
    return false;
  }
  const CommandLine* line = CommandLine::OfThisProcess();
  if (line != nullptr && line->HasNamedSwitch(kSkipKeyboardDetectionSwitch)) {
    if (reason != nullptr) *reason = kDetectionSkipped;
    return false;
  }
  if (!(win::GetSystemMetrics(win::kSmDigitizer) & win::kNidIntegratedTouch)) {
    if (reason == nullptr) return true;
    Append(reason, kNoIntegratedTouch);
  }
  // The nested call appends its own findings first, so they stand before the line added here.
  if (IsUsedAsTablet(reason)) {
    Append(reason, kTabletDevice);
    return false;
  }
  // The answer is settled as true from here on. What follows only collects details, and it may
  // dereference the reason directly because a null one has returned.
  if (reason == nullptr) return true;
  Append(reason, kKeyboardLikely);

  using RotationStateQuery = decltype(&win::GetAutoRotationState);
  // Looked up by name at run time, so a system without the function merely yields no rotation
  // line.
  if (win::HMODULE user = win::GetModuleHandleW(u"user32.dll")) {
    auto query =
        reinterpret_cast<RotationStateQuery>(win::GetProcAddress(user, "GetAutoRotationState"));
    uint32_t state = 0;
    if (query != nullptr && query(&state)) {
      if (state & win::kArNoSensor) {
        Append(reason, kNoRotationSensor);
      } else if (state & win::kArNotSupported) {
        Append(reason, kRotationUnsupported);
      }
    }
  }

  win::HDEVINFO devices =
      win::SetupDiGetClassDevsW(&win::kGuidDevClassKeyboard, nullptr, nullptr, win::kDigcfPresent);
  if (devices == win::kInvalidDeviceInfoSet) {
    Append(reason, kNoKeyboardList);
    return true;
  }
  // The size field must be filled in before the first enumeration call, which uses it to recognize
  // the structure.
  win::SP_DEVINFO_DATA device = {};
  device.cbSize = sizeof(device);
  // Enumeration returns false once the index passes the last device, and that ends the loop.
  for (win::DWORD index = 0; win::SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
    char16_t id[200];
    // An identifier that does not fit in 200 units, NUL included, makes the call fail, and that
    // device is passed over.
    if (!win::SetupDiGetDeviceInstanceIdW(devices, &device, id, 200, nullptr)) continue;
    const WideStringSpan text(id);
    if (text.empty()) continue;
    // The size tests ask for at least the prefix's own length, 4 units for ACPI and 7 for HID\VID.
    // "ACP" has 3 units and fails the first, while "hid\vid_046d" passes the second because case
    // is ignored.
    if ((text.size() > 3 &&
         HasTextPrefix(text, kBuiltInKeyboardPrefix, CaseMatching::kIgnoreAsciiCase)) ||
        (text.size() > 6 &&
         HasTextPrefix(text, kUsbKeyboardPrefix, CaseMatching::kIgnoreAsciiCase))) {
      *reason += kDevicePrefix;
      *reason += ConvertWideViewToUtf8(text);
      *reason += "\n";
    }
  }
  // The device list is owned by this function. Skipped devices use continue rather than return, so
  // that this call is still reached.
  win::SetupDiDestroyDeviceInfoList(devices);
  return true;
}

}  // namespace base
