/*
 * Serves device lists from a process-wide table of keyboard instance identifiers. A set is a
 * snapshot: SetupDiGetClassDevsW copies the table into it under the mutex, enumeration writes an
 * index into the caller's record, and the identifier lookup applies that index to the set it is
 * given. The caller ends the set with SetupDiDestroyDeviceInfoList.
 */
#include "win/services/device_setup.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace win {

namespace {

std::mutex g_keyboards_mutex;
// Hold g_keyboards_mutex for as long as the returned reference is in use.
std::vector<std::u16string>& Keyboards() {
  static auto* keyboards = new std::vector<std::u16string>{u"ACPI\\PNP0303\\0"};
  return *keyboards;
}

}  // namespace

struct DeviceInfoSet {
  GUID class_guid;
  std::vector<std::u16string> instance_ids;
};

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  if (set == nullptr || set == kInvalidDeviceInfoSet) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  delete set;
  return 1;
}

HDEVINFO SetupDiGetClassDevsW(const GUID* class_guid, const char16_t*, HWND, DWORD) {
  if (class_guid == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return kInvalidDeviceInfoSet;
  }
  auto* set = new DeviceInfoSet{*class_guid, {}};
  // Another class still gets a valid but empty set, so its first enumeration ends with
  // kErrorNoMoreItems.
  if (IsEqualGUID(*class_guid, kGuidDevClassKeyboard)) {
    std::lock_guard<std::mutex> hold(g_keyboards_mutex);
    set->instance_ids = Keyboards();
  }
  return set;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device) {
  if (set == nullptr || set == kInvalidDeviceInfoSet || device == nullptr ||
      device->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (index >= set->instance_ids.size()) {
    SetLastError(kErrorNoMoreItems);
    return 0;
  }
  device->ClassGuid = set->class_guid;
  device->DevInst = index + 1;
  // SetupDiGetDeviceInstanceIdW reads this index back, so the record belongs with the set that
  // filled it.
  device->Reserved = index;
  return 1;
}

BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO set, SP_DEVINFO_DATA* device, char16_t* buffer,
                                 DWORD size, DWORD* required) {
  if (set == nullptr || set == kInvalidDeviceInfoSet || device == nullptr ||
      device->Reserved >= set->instance_ids.size()) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const std::u16string& id = set->instance_ids[device->Reserved];
  // Counted in char16_t with the terminator, and stored before the size check so that a caller can
  // ask with a null buffer first. The default identifier has 14 characters and gives 15.
  if (required != nullptr) *required = static_cast<DWORD>(id.size() + 1);
  if (buffer == nullptr || id.size() + 1 > size) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  std::memcpy(buffer, id.c_str(), (id.size() + 1) * sizeof(char16_t));
  return 1;
}

void SetKeyboardInstanceIdsForTesting(const std::vector<std::u16string>& instance_ids) {
  std::lock_guard<std::mutex> hold(g_keyboards_mutex);
  Keyboards() = instance_ids;
}

}  // namespace win
