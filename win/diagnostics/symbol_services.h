// The process's symbol services: names, files and lines of code addresses, from the loaded
// modules' symbol tables and their debug information.
//
//   win::SymSetOptions(win::kSymoptUndname | win::kSymoptDeferredLoads | win::kSymoptLoadLines);
//   if (!win::SymInitialize(win::GetCurrentProcess(), nullptr, /*invade_process=*/1)) {
//     Report(win::GetLastError());
//   }
//   win::SymbolInfo symbol;
//   symbol.MaxNameLen = win::kMaxSymbolNameLength;
//   uint64_t displacement = 0;
//   if (win::SymFromAddr(win::GetCurrentProcess(), address, &displacement, &symbol)) {
//     Use(symbol.Name);
//   }
//
// On Linux one session over this process's mapped modules (read from /proc) stands behind the
// calls; only the current process can be served. The search path lists the folders where
// separate debug information is looked for, separated by ':' (an empty entry: beside the module;
// a relative one: below the module's folder). Modules loaded after SymInitialize are found when
// an address inside one is first asked about. The calls are not thread-safe: callers serialise
// them, as the system expects of its users. SymGetModuleBase64 and SymFunctionTableAccess64 need
// no session and are what a stack walk is given.

#ifndef WIN_DIAGNOSTICS_SYMBOL_SERVICES_H_
#define WIN_DIAGNOSTICS_SYMBOL_SERVICES_H_

#include <stdint.h>

#include "win/kernel/handles.h"

namespace win {

inline constexpr DWORD kSymoptUndname = 0x2;        // SYMOPT_UNDNAME: names demangled
inline constexpr DWORD kSymoptDeferredLoads = 0x4;  // SYMOPT_DEFERRED_LOADS
inline constexpr DWORD kSymoptLoadLines = 0x10;     // SYMOPT_LOAD_LINES: lines are looked up
inline constexpr DWORD kMaxSymbolNameLength = 255;  // MAX_SYM_NAME less its terminator
inline constexpr DWORD kErrorModNotFound = 126;     // ERROR_MOD_NOT_FOUND

// What SymFromAddr finds. Set MaxNameLen (at most kMaxSymbolNameLength) before the call; Name
// receives at most that many characters and a terminator.
struct SymbolInfo {
  DWORD SizeOfStruct = sizeof(SymbolInfo);
  DWORD TypeIndex = 0;
  uint64_t Reserved[2] = {};
  DWORD Index = 0;
  DWORD Size = 0;
  uint64_t ModBase = 0;
  DWORD Flags = 0;
  uint64_t Value = 0;
  uint64_t Address = 0;
  DWORD Register = 0;
  DWORD Scope = 0;
  DWORD Tag = 0;
  DWORD NameLen = 0;
  DWORD MaxNameLen = 0;
  char Name[kMaxSymbolNameLength + 1] = {};
};

// What SymGetLineFromAddr64 finds. FileName stays valid until SymCleanup.
struct ImagehlpLine64 {
  DWORD SizeOfStruct = sizeof(ImagehlpLine64);
  void* Key = nullptr;
  DWORD LineNumber = 0;
  const char* FileName = nullptr;
  uint64_t Address = 0;
};

// Sets the options (kSymopt* bits) later calls follow and gives them.
DWORD SymSetOptions(DWORD options);
DWORD SymGetOptions();

// Starts the session of `process` (the current process only) with `search_path` (null: the
// default, ":.debug:/usr/lib/debug"). With `invade_process` the loaded modules are read at once.
// False with the last error set when the session cannot start or is already started
// (kErrorAlreadyExists).
BOOL SymInitialize(HANDLE process, const char* search_path, BOOL invade_process);
// Ends the session; later lookups fail until SymInitialize runs again.
BOOL SymCleanup(HANDLE process);

// Copies the search path, cut to fit and terminated, into `buffer` of `size` units; false (last
// error invalid parameter or insufficient buffer) without a session or when it does not fit.
BOOL SymGetSearchPathW(HANDLE process, char16_t* buffer, DWORD size);
// Replaces the search path (null: the default); used by lookups from then on.
BOOL SymSetSearchPathW(HANDLE process, const char16_t* search_path);

// The function symbol holding `address`, and the distance from its start (may be null). False
// (last error kErrorModNotFound) when no module or no symbol holds it.
BOOL SymFromAddr(HANDLE process, uint64_t address, uint64_t* displacement, SymbolInfo* symbol);
// The source line holding `address`, and the distance from the line's first instruction. False
// when lines are not loaded (kSymoptLoadLines unset) or unknown for the address.
BOOL SymGetLineFromAddr64(HANDLE process, uint64_t address, DWORD* displacement,
                          ImagehlpLine64* line);

// The load address of the module holding `address`, 0 when none does.
uint64_t SymGetModuleBase64(HANDLE process, uint64_t address);
// The unwind table entry of the function holding `address` (its call-frame description), null
// when it has none.
void* SymFunctionTableAccess64(HANDLE process, uint64_t address);

}  // namespace win

#endif  // WIN_DIAGNOSTICS_SYMBOL_SERVICES_H_
