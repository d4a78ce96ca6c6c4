// Module resources of our Windows layer. The executable carries one resource, its version
// information (type 16, id 1): a version block (win/version_block.h) built once from the
// description in win/resources.cc. Other modules carry none.
//
//   win::HRSRC found = win::FindResourceW(module, win::MakeIntResource(1), win::kRtVersion);
//   const void* data = found ? win::LockResource(win::LoadResource(module, found)) : nullptr;
//
// Resources live as long as the process; any thread may call.

#ifndef WIN_RESOURCES_H_
#define WIN_RESOURCES_H_

#include <cstdint>
#include <vector>

#include "win/modules.h"

namespace win {

struct ResourceTag;
using HRSRC = ResourceTag*;
using HGLOBAL = void*;

inline const char16_t* MakeIntResource(std::uintptr_t id) {
  return reinterpret_cast<const char16_t*>(id);
}
inline const char16_t* const kRtVersion = MakeIntResource(16);

inline constexpr DWORD kErrorResourceTypeNotFound = 1813;  // ERROR_RESOURCE_TYPE_NOT_FOUND

// The resource, or null (last error kErrorResourceTypeNotFound). Names and types are integer
// resources only.
HRSRC FindResourceW(HMODULE module, const char16_t* name, const char16_t* type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// The executable's version block.
const std::vector<std::uint8_t>& ExecutableVersionBlock();

}  // namespace win

#endif  // WIN_RESOURCES_H_
