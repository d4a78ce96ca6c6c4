// Device enumeration of our Windows layer (the setup-device calls), answered as a desktop with one
// keyboard: the keyboard class holds one present device, "ACPI\PNP0303\0"; other classes hold
// none.
//
//   win::HDEVINFO set = win::SetupDiGetClassDevsW(&win::kGuidDevClassKeyboard, nullptr, nullptr,
//                                                 win::kDigcfPresent);
//   win::SP_DEVINFO_DATA device = {sizeof(device)};
//   for (win::DWORD i = 0; win::SetupDiEnumDeviceInfo(set, i, &device); ++i) ...
//   win::SetupDiDestroyDeviceInfoList(set);
//
// Any thread may call; each set belongs to its caller.

#ifndef WIN_SERVICES_DEVICE_SETUP_H_
#define WIN_SERVICES_DEVICE_SETUP_H_

#include <cstdint>
#include <string>
#include <vector>

#include "win/guid.h"
#include "win/desktop/window.h"

namespace win {

struct DeviceInfoSet;
using HDEVINFO = DeviceInfoSet*;
inline const HDEVINFO kInvalidDeviceInfoSet = reinterpret_cast<HDEVINFO>(std::intptr_t{-1});

inline constexpr DWORD kDigcfPresent = 0x2;  // DIGCF_PRESENT

inline constexpr GUID kGuidDevClassKeyboard = {
    0x4D36E96B, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

struct SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  std::uintptr_t Reserved;
};
static_assert(sizeof(SP_DEVINFO_DATA) == 32);

// The present devices of the class (kInvalidDeviceInfoSet for a null class).
HDEVINFO SetupDiGetClassDevsW(const GUID* class_guid, const char16_t* enumerator, HWND parent,
                              DWORD flags);
// The device at `index`; false (last error kErrorNoMoreItems) past the last one, or for a record
// whose cbSize is not 32.
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device);
// The device's instance identifier; false (kErrorInsufficientBuffer, `*required` set) when it
// does not fit.
BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device, char16_t* buffer,
                                 DWORD size, DWORD* required);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);

// Replaces the keyboards the keyboard class lists (sets made earlier keep theirs).
void SetKeyboardInstanceIdsForTesting(const std::vector<std::u16string>& instance_ids);

}  // namespace win

#endif  // WIN_SERVICES_DEVICE_SETUP_H_
