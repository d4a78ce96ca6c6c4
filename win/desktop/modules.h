// Modules of our Windows layer and the functions they export, found by name, and the file names
// of the executable and of the shared libraries loaded into the process.
//
//   win::HINSTANCE self = win::GetModuleHandleW(nullptr);          // the executable
//   win::HMODULE kernel = win::GetModuleHandleW(u"kernel32.dll");
//   auto* initialize = reinterpret_cast<decltype(&win::InitializeProcThreadAttributeList)>(
//       win::GetProcAddress(kernel, "InitializeProcThreadAttributeList"));
//
// Code written for systems where some calls may be missing looks them up at run time. This layer
// is linked into the program, so a "module" is a fixed table of the functions it provides under
// the system's module name; names compare without regard to ASCII case, function names exactly.
// Tests can make a module look absent, as on a system without it. A shared library loaded into the
// process is a module too, named by its load address (found from an address inside it); the
// executable's own code belongs to the executable's module. Any thread may call these; the tables
// never change.

#ifndef WIN_DESKTOP_MODULES_H_
#define WIN_DESKTOP_MODULES_H_

#include "win/last_error.h"
#include "win/desktop/window.h"

namespace win {

// A module handle and an instance handle are one thing, as window classes expect.
using HMODULE = HINSTANCE;
using FARPROC = void (*)();

// The executable's module for a null name (it exports nothing); otherwise the module of that
// name, or null (last error kErrorModNotFound).
HMODULE GetModuleHandleW(const char16_t* module_name);
// The function of that name in the module, or null (last error kErrorProcNotFound).
FARPROC GetProcAddress(HMODULE module, const char* function_name);

// The module of that name as GetModuleHandleW finds it; a loaded module needs no unloading, and
// FreeLibrary accepts what this gave.
HMODULE LoadLibraryW(const char16_t* module_name);
BOOL FreeLibrary(HMODULE module);

inline constexpr DWORD kErrorModNotFound = 126;   // ERROR_MOD_NOT_FOUND
inline constexpr DWORD kErrorProcNotFound = 127;  // ERROR_PROC_NOT_FOUND

inline constexpr DWORD kGetModuleHandleExFlagUnchangedRefcount = 0x2;
inline constexpr DWORD kGetModuleHandleExFlagFromAddress = 0x4;

// With kGetModuleHandleExFlagFromAddress: the module whose image holds the address (the
// executable, or a loaded shared library); otherwise as GetModuleHandleW. False (last error
// kErrorModNotFound) when no module holds it.
BOOL GetModuleHandleExW(DWORD flags, const void* name_or_address, HMODULE* module);
// The module's file name, cut to `size` - 1 units and NUL-terminated; gives the units stored
// without the NUL, `size` when the name was cut (last error kErrorInsufficientBuffer), 0 for a
// module without a file (the tables of this layer) or an unknown one.
DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD size);
// The load address of a module's image (the executable's is its own load address).
const void* GetModuleImageBase(HMODULE module);

// Makes a module look absent (true) or present again (false) to the lookups by name.
void SetModuleMissingForTesting(const char16_t* module_name, bool missing);

}  // namespace win

#endif  // WIN_DESKTOP_MODULES_H_
