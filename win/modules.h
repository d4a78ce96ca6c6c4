// Modules of our Windows layer and the functions they export, found by name.
//
//   win::HINSTANCE self = win::GetModuleHandleW(nullptr);          // the executable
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
#include "win/window.h"

namespace win {

// A module handle and an instance handle are one thing, as window classes expect.
using HMODULE = HINSTANCE;
using FARPROC = void (*)();

// The executable's module for a null name (it exports nothing); otherwise the module of that
// name, or null (last error kErrorModNotFound).
HMODULE GetModuleHandleW(const char16_t* module_name);
// The function of that name in the module, or null (last error kErrorProcNotFound).
FARPROC GetProcAddress(HMODULE module, const char* function_name);

inline constexpr DWORD kErrorModNotFound = 126;   // ERROR_MOD_NOT_FOUND
inline constexpr DWORD kErrorProcNotFound = 127;  // ERROR_PROC_NOT_FOUND

}  // namespace win

#endif  // WIN_MODULES_H_
