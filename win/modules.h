// Modules of our Windows layer and the functions they export, found by name.
//
//   win::HMODULE kernel = win::GetModuleHandleW(u"kernel32.dll");
//   auto* initialize = reinterpret_cast<decltype(&win::InitializeProcThreadAttributeList)>(
//       win::GetProcAddress(kernel, "InitializeProcThreadAttributeList"));
//
// Code written for systems where some calls may be missing looks them up at run time. This layer
// is linked into the program, so a "module" is a fixed table of the functions it provides under
// the system's module name; names compare without regard to ASCII case, function names exactly.
// Any thread may call these; the tables never change.

#ifndef WIN_MODULES_H_
#define WIN_MODULES_H_

#include "win/last_error.h"

namespace win {

struct ModuleTable;
using HMODULE = const ModuleTable*;
using FARPROC = void (*)();

// The module of that name, or null (last error kErrorModNotFound).
HMODULE GetModuleHandleW(const char16_t* module_name);
// The function of that name in the module, or null (last error kErrorProcNotFound).
FARPROC GetProcAddress(HMODULE module, const char* function_name);

inline constexpr DWORD kErrorModNotFound = 126;   // ERROR_MOD_NOT_FOUND
inline constexpr DWORD kErrorProcNotFound = 127;  // ERROR_PROC_NOT_FOUND

}  // namespace win

#endif  // WIN_MODULES_H_
