// The bytes of a resource embedded in a module.
//
//   const void* data = nullptr;
//   size_t size = 0;
//   if (base::GetModuleDataResource(module, kLicenceResource, &data, &size)) Show(data, size);
//
// Resources are named by 16-bit ids; the data stay valid as long as the module is loaded. Any
// thread.

#ifndef BASE_PROCESS_MODULE_RESOURCE_H_
#define BASE_PROCESS_MODULE_RESOURCE_H_

#include <cstddef>
#include <cstdint>

#include "win/desktop/window.h"

namespace base {

// The data-resource type.
inline constexpr char16_t kDataResourceType[] = u"BINDATA";

// False for a null module, an id of 0x10000 or more, or a resource that is not found, loaded or
// locked; else stores the data and their size.
bool GetModuleResource(win::HINSTANCE module, uint32_t resource_id, const char16_t* type,
                       const void** data, size_t* size);
bool GetModuleDataResource(win::HINSTANCE module, uint32_t resource_id, const void** data,
                           size_t* size);

}  // namespace base

#endif  // BASE_PROCESS_MODULE_RESOURCE_H_
