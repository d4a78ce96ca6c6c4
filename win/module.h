// Module handles of our Windows layer: the executable, and the shared libraries loaded into the
// process, by handle and by file name.
//
//   win::HINSTANCE self = win::GetModuleHandleW(nullptr);
//   char16_t path[260];
//   win::GetModuleFileNameW(nullptr, path, 260);   // the executable's file
//
// The executable's handle is a fixed address of ours; a shared library's is its load address.

#ifndef WIN_MODULE_H_
#define WIN_MODULE_H_

#include "win/window.h"

namespace win {

// The executable's module for a null name; null (last error kErrorModNotFound) for any other.
HINSTANCE GetModuleHandleW(const char16_t* module_name);

inline constexpr DWORD kErrorModNotFound = 126;         // ERROR_MOD_NOT_FOUND
inline constexpr DWORD kErrorInsufficientBuffer = 122;  // ERROR_INSUFFICIENT_BUFFER

using HMODULE = HINSTANCE;

inline constexpr DWORD kGetModuleHandleExFlagUnchangedRefcount = 0x2;
inline constexpr DWORD kGetModuleHandleExFlagFromAddress = 0x4;

// With kGetModuleHandleExFlagFromAddress: the module whose image holds the address (the
// executable, or a loaded shared library); a null name otherwise gives the executable. False
// (last error kErrorModNotFound) when no module holds it.
BOOL GetModuleHandleExW(DWORD flags, const void* name_or_address, HMODULE* module);
// The module's file name, cut to `size` - 1 units and NUL-terminated; gives the units stored
// without the NUL, `size` when the name was cut (last error kErrorInsufficientBuffer), 0 for an
// unknown module.
DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD size);
// The load address of a module's image (the executable's is its own load address).
const void* GetModuleImageBase(HMODULE module);

}  // namespace win

#endif  // WIN_MODULE_H_
