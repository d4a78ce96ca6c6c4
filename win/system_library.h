// The system libraries of our Windows layer, reached by name at run time.
//
//   win::HMODULE library = win::LoadLibraryW(u"advapi32.dll");
//   auto* remove = reinterpret_cast<decltype(&win::RegDeleteKeyExW)>(
//       win::GetProcAddress(library, "RegDeleteKeyExW"));
//   if (remove != nullptr) remove(root, subkey, view, 0);
//
// Code that uses an entry point only when the system offers it asks for it this way. The
// libraries are fixed tables of the entry points this layer implements; tests can make one look
// absent, as on a system without it. Library names compare without regard to ASCII case. Any
// thread may call.

#ifndef WIN_SYSTEM_LIBRARY_H_
#define WIN_SYSTEM_LIBRARY_H_

#include "win/last_error.h"
#include "win/module.h"

namespace win {

// The library, or null (last error kErrorModNotFound, 126) when there is none by that name.
// Loading needs no unloading; FreeLibrary accepts what this gave.
HMODULE LoadLibraryW(const char16_t* name);
BOOL FreeLibrary(HMODULE library);
// The entry point, or null (last error 127, procedure not found).
void* GetProcAddress(HMODULE library, const char* name);

// Makes a library look absent (true) or present again (false).
void SetSystemLibraryMissingForTesting(const char16_t* name, bool missing);

}  // namespace win

#endif  // WIN_SYSTEM_LIBRARY_H_
