// The modules loaded into the process, as our Windows layer lists them: the executable first,
// then every shared library in load order.
//
//   std::vector<win::HMODULE> modules(128);
//   win::DWORD needed = 0;
//   win::EnumProcessModules(win::GetCurrentProcess(), modules.data(), 128 * sizeof(win::HMODULE),
//                           &needed);
//
// Only the current process can be listed. Any thread may call.

#ifndef WIN_DESKTOP_PROCESS_MODULES_H_
#define WIN_DESKTOP_PROCESS_MODULES_H_

#include "win/kernel/handles.h"
#include "win/desktop/modules.h"

namespace win {

// Fills as many handles as `size` bytes hold and gives the bytes all of them need in `*needed`.
// False (invalid parameter) for another process or a null `needed`.
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD size, DWORD* needed);

}  // namespace win

#endif  // WIN_DESKTOP_PROCESS_MODULES_H_
