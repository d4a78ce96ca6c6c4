#include "base/process/module_resource.h"

#include "win/desktop/module_resources.h"

namespace base {

bool GetModuleResource(win::HINSTANCE module, uint32_t resource_id, const char16_t* type,
                       const void** data, size_t* size) {
  if (module == nullptr || resource_id >= 0x10000) return false;
  win::HRSRC found =
      win::FindResourceW(module, win::MakeIntResource(static_cast<uint16_t>(resource_id)), type);
  if (found == nullptr) return false;
  win::DWORD length = win::SizeofResource(module, found);
  if (length == 0) return false;
  win::HGLOBAL loaded = win::LoadResource(module, found);
  if (loaded == nullptr) return false;
  const void* locked = win::LockResource(loaded);
  if (locked == nullptr) return false;
  *data = locked;
  *size = length;
  return true;
}

bool GetModuleDataResource(win::HINSTANCE module, uint32_t resource_id, const void** data,
                           size_t* size) {
  return GetModuleResource(module, resource_id, kDataResourceType, data, size);
}

}  // namespace base
