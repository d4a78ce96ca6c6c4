// Module handles of our Windows layer: the executable is the one module there is.
//
//   win::HINSTANCE self = win::GetModuleHandleW(nullptr);

#ifndef WIN_MODULE_H_
#define WIN_MODULE_H_

#include "win/window.h"

namespace win {

// The executable's module for a null name; null (last error kErrorModNotFound) for any other.
HINSTANCE GetModuleHandleW(const char16_t* module_name);

inline constexpr DWORD kErrorModNotFound = 126;  // ERROR_MOD_NOT_FOUND

}  // namespace win

#endif  // WIN_MODULE_H_
