// Resources embedded in a module: found by integer id and type, sized, loaded and locked.
//
//   win::HRSRC found = win::FindResourceW(module, win::MakeIntResource(101), u"BINDATA");
//   const void* bytes = win::LockResource(win::LoadResource(module, found));
//   win::DWORD size = win::SizeofResource(module, found);
//
// Linux executables carry no resource section, so the layer keeps a table of resources that the
// program (or a test) registers per module handle with `RegisterModuleResource`; the bytes are
// not copied and must outlive their use. The executable's version information
// (win/executable_version.h) is in it from the start. Types are texts or integer types
// (MakeIntResource; an integer type equals its "#n" text). Lookups of anything not registered
// give null or 0. Any thread; the table is locked.

#ifndef WIN_DESKTOP_MODULE_RESOURCES_H_
#define WIN_DESKTOP_MODULE_RESOURCES_H_

#include <cstdint>

#include "win/desktop/window.h"

namespace win {

struct ResourceTag;
using HRSRC = ResourceTag*;
using HGLOBAL = const void*;
using DWORD = uint32_t;

// An integer resource name (ids below 0x10000) in the form resource calls take.
inline const char16_t* MakeIntResource(uint16_t id) {
  return reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(id));
}

inline const char16_t* const kRtVersion = MakeIntResource(16);    // RT_VERSION
inline const char16_t* const kRtGroupIcon = MakeIntResource(14);  // RT_GROUP_ICON

HRSRC FindResourceW(HINSTANCE module, const char16_t* name, const char16_t* type);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
const void* LockResource(HGLOBAL loaded);

// Registers `size` bytes at `data` as resource `id` of `type` in `module` (replacing one).
void RegisterModuleResource(HINSTANCE module, uint16_t id, const char16_t* type, const void* data,
                            DWORD size);

}  // namespace win

#endif  // WIN_DESKTOP_MODULE_RESOURCES_H_
