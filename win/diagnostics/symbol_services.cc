/*
 * Answers questions about code addresses through libdwfl, with one heap-allocated session that
 * SymInitialize publishes in a global and SymCleanup destroys. Name and line lookups check their
 * arguments, find the module through ModuleAt, which rereads the process's mappings on a miss, and
 * then copy the results into the caller's record. The options live outside the session, so they
 * can be set before it starts and survive its end. Module bases and unwind entries come from the
 * dynamic loader and the unwinder instead, without touching the session.
 */
#include "win/diagnostics/symbol_services.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "base/text/utf_conversion.h"

// The unwinder's lookup of a code address's call-frame description (exported by the compiler's
// runtime library, which every program here links).
struct dwarf_eh_bases {
  void* tbase;
  void* dbase;
  void* func;
};
extern "C" const void* _Unwind_Find_FDE(void* pc, struct dwarf_eh_bases* bases);

namespace win {

namespace {

constexpr char kDefaultSearchPath[] = ":.debug:/usr/lib/debug";

std::atomic<DWORD> g_options{0};

// One session over this process's modules.
struct Session {
  std::string search_path;
  // What the session's callbacks point at: the path's text, kept current by SymSetSearchPathW.
  char* search_path_pointer = nullptr;
  // libdwfl keeps a pointer to this table, so it sits in the session and must outlive the handle
  // below.
  Dwfl_Callbacks callbacks = {};
  Dwfl* modules = nullptr;
};

Session* g_session = nullptr;

bool ServesProcess(HANDLE process) { return process == kCurrentProcessPseudoHandle; }

DWORD SessionError() {
  // dwfl_errno clears the error as it returns it, so the value is read once and kept. A failure
  // that left no libdwfl code becomes invalid parameter.
  const int error = dwfl_errno();
  return error != 0 ? static_cast<DWORD>(error) : kErrorInvalidParameter;
}

// Reads the modules mapped now into the session; false when /proc cannot be read.
bool ReportModules(Session* session, bool adding) {
  // Adding keeps the modules already known; a plain begin drops those that are not reported again.
  if (adding) {
    dwfl_report_begin_add(session->modules);
  } else {
    dwfl_report_begin(session->modules);
  }
  const int reported = dwfl_linux_proc_report(session->modules, getpid());
  // The report is closed even when reading /proc failed, since a begun report must be ended before
  // the handle is used for lookups.
  return dwfl_report_end(session->modules, nullptr, nullptr) == 0 && reported == 0;
}

// The module holding `address`; a module loaded since the last report is read in first.
Dwfl_Module* ModuleAt(uint64_t address) {
  if (g_session == nullptr) return nullptr;
  Dwfl_Module* module = dwfl_addrmodule(g_session->modules, address);
  if (module != nullptr) return module;
  // The result is ignored because the second lookup decides. A session started without reading
  // modules gets its first ones here, and an address in no module costs a fresh read on each call.
  ReportModules(g_session, /*adding=*/true);
  return dwfl_addrmodule(g_session->modules, address);
}

void CopyName(const char* name, SymbolInfo* symbol) {
  std::string text = name;
  if ((g_options.load(std::memory_order_relaxed) & kSymoptUndname) != 0) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // Names that are not mangled C++ names, such as main, fail to demangle and keep their original
    // text.
    if (status == 0 && demangled != nullptr) text = demangled;
    free(demangled);
  }
  // The limit leaves space for the terminator: MaxNameLen 1000 is cut to 255, so the zero lands in
  // Name[255], the last element. MaxNameLen 0 gives an empty name, and NameLen holds the cut
  // length.
  const size_t room =
      symbol->MaxNameLen < kMaxSymbolNameLength ? symbol->MaxNameLen : kMaxSymbolNameLength;
  const size_t length = text.size() < room ? text.size() : room;
  memcpy(symbol->Name, text.data(), length);
  symbol->Name[length] = '\0';
  symbol->NameLen = static_cast<DWORD>(length);
}

}  // namespace

DWORD SymSetOptions(DWORD options) {
  g_options.store(options, std::memory_order_relaxed);
  return options;
}

DWORD SymGetOptions() { return g_options.load(std::memory_order_relaxed); }

BOOL SymInitialize(HANDLE process, const char* search_path, BOOL invade_process) {
  if (!ServesProcess(process)) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  if (g_session != nullptr) {
    SetLastError(kErrorAlreadyExists);
    return 0;
  }
  // Stays local until everything has succeeded, so a failed start leaves no session behind and can
  // be tried again.
  auto* session = new Session;
  session->search_path = search_path != nullptr ? search_path : kDefaultSearchPath;
  session->search_path_pointer = session->search_path.data();
  session->callbacks.find_elf = dwfl_linux_proc_find_elf;
  session->callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
  // libdwfl gets the address of the pointer, not of the text, which lets the path change later
  // without a new handle.
  session->callbacks.debuginfo_path = &session->search_path_pointer;
  session->modules = dwfl_begin(&session->callbacks);
  if (session->modules == nullptr || (invade_process && !ReportModules(session, false))) {
    // The error is taken before dwfl_end, while it still belongs to the step that failed.
    SetLastError(SessionError());
    if (session->modules != nullptr) dwfl_end(session->modules);
    delete session;
    return 0;
  }
  g_session = session;
  return 1;
}

BOOL SymCleanup(HANDLE process) {
  if (!ServesProcess(process) || g_session == nullptr) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  // The handle goes first: it still refers to the callback table inside the session.
  dwfl_end(g_session->modules);
  delete g_session;
  g_session = nullptr;
  return 1;
}

BOOL SymGetSearchPathW(HANDLE process, char16_t* buffer, DWORD size) {
  if (!ServesProcess(process) || g_session == nullptr || buffer == nullptr || size == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const std::u16string path = base::ConvertUtf8ToWide(g_session->search_path);
  // Strictly less, to leave room for the terminator. The default path has 22 units: a size of 23
  // fits, while 22 copies 21 units, terminates them and reports an insufficient buffer.
  const bool fits = path.size() < size;
  const size_t copied = fits ? path.size() : size - 1;
  memcpy(buffer, path.data(), copied * sizeof(char16_t));
  buffer[copied] = u'\0';
  if (!fits) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  return 1;
}

BOOL SymSetSearchPathW(HANDLE process, const char16_t* search_path) {
  if (!ServesProcess(process) || g_session == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  g_session->search_path = search_path != nullptr
                               ? base::ConvertWideToUtf8(std::u16string(search_path))
                               : std::string(kDefaultSearchPath);
  // Assigning the string may move its text, so the pointer libdwfl reads through must be fetched
  // again.
  g_session->search_path_pointer = g_session->search_path.data();
  return 1;
}

BOOL SymFromAddr(HANDLE process, uint64_t address, uint64_t* displacement, SymbolInfo* symbol) {
  if (!ServesProcess(process) || symbol == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  Dwfl_Module* module = ModuleAt(address);
  GElf_Off offset = 0;
  GElf_Sym found;
  const char* name = module != nullptr ? dwfl_module_addrinfo(module, address, &offset, &found,
                                                              nullptr, nullptr, nullptr)
                                       : nullptr;
  if (name == nullptr) {
    SetLastError(kErrorModNotFound);
    return 0;
  }
  Dwarf_Addr base = 0;
  dwfl_module_info(module, nullptr, &base, nullptr, nullptr, nullptr, nullptr, nullptr);
  CopyName(name, symbol);
  symbol->ModBase = base;
  // The offset counts from the symbol's start: address 0x1234 with offset 0x34 gives 0x1200.
  symbol->Address = address - offset;
  symbol->Size = static_cast<DWORD>(found.st_size);
  if (displacement != nullptr) *displacement = offset;
  return 1;
}

BOOL SymGetLineFromAddr64(HANDLE process, uint64_t address, DWORD* displacement,
                          ImagehlpLine64* line) {
  // The option is checked at each call, so setting it after SymInitialize still takes effect.
  if (!ServesProcess(process) || line == nullptr ||
      (g_options.load(std::memory_order_relaxed) & kSymoptLoadLines) == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  Dwfl_Module* module = ModuleAt(address);
  Dwfl_Line* found = module != nullptr ? dwfl_module_getsrc(module, address) : nullptr;
  Dwarf_Addr line_address = 0;
  int line_number = 0;
  const char* file = found != nullptr ? dwfl_lineinfo(found, &line_address, &line_number, nullptr,
                                                      nullptr, nullptr)
                                      : nullptr;
  if (file == nullptr) {
    SetLastError(kErrorModNotFound);
    return 0;
  }
  line->FileName = file;
  line->LineNumber = static_cast<DWORD>(line_number);
  line->Address = line_address;
  // The distance is in bytes from where the line record begins, not from the function's start.
  if (displacement != nullptr) *displacement = static_cast<DWORD>(address - line_address);
  return 1;
}

uint64_t SymGetModuleBase64(HANDLE process, uint64_t address) {
  if (!ServesProcess(process) || address == 0) return 0;
  Dl_info info;
  // A result of 0 also ends a stack walk that was given this function.
  if (dladdr(reinterpret_cast<void*>(address), &info) == 0) return 0;
  return reinterpret_cast<uintptr_t>(info.dli_fbase);
}

void* SymFunctionTableAccess64(HANDLE process, uint64_t address) {
  if (!ServesProcess(process) || address == 0) return nullptr;
  // The unwinder writes its base addresses here; they are required by the call and then dropped.
  dwarf_eh_bases bases = {};
  return const_cast<void*>(_Unwind_Find_FDE(reinterpret_cast<void*>(address), &bases));
}

}  // namespace win
