/*
 * A module handle here is the address of an entry in a static table, so loading is a name lookup
 * and a cast, with no reference count. GetProcAddress casts the handle back and scans that entry's
 * list. The missing flag is the only state that changes, and only LoadLibraryW consults it, so a
 * handle obtained earlier keeps resolving names.
 */
#include "win/system_library.h"

#include <atomic>
#include <cstring>
#include <string>

#include "win/module.h"
#include "win/registry.h"

namespace win {

namespace {

constexpr DWORD kErrorProcNotFound = 127;  // ERROR_PROC_NOT_FOUND

struct EntryPoint {
  const char* name;
  void* address;
};

struct Library {
  const char16_t* name;
  const EntryPoint* entries;
  int count;
  // Atomic so that one thread can flip it while others load; relaxed order is enough because it
  // guards no other data.
  std::atomic<bool> missing;
};

const EntryPoint kRegistryServices[] = {
    {"RegDeleteKeyExW", reinterpret_cast<void*>(&RegDeleteKeyExW)},
};

Library g_libraries[] = {
    {u"advapi32.dll", kRegistryServices, sizeof(kRegistryServices) / sizeof(EntryPoint), {false}},
};

char16_t Fold(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

Library* Find(const char16_t* name) {
  if (name == nullptr) return nullptr;
  for (Library& library : g_libraries) {
    const char16_t* a = library.name;
    const char16_t* b = name;
    while (*a != u'\0' && Fold(*a) == Fold(*b)) {
      ++a;
      ++b;
    }
    // Both names must end together: "advapi32" stops the loop at '.' against NUL and does not
    // match.
    if (*a == u'\0' && *b == u'\0') return &library;
  }
  return nullptr;
}

}  // namespace

HMODULE LoadLibraryW(const char16_t* name) {
  Library* library = Find(name);
  if (library == nullptr || library->missing.load(std::memory_order_relaxed)) {
    SetLastError(kErrorModNotFound);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(library);
}

BOOL FreeLibrary(HMODULE library) { return library != nullptr; }

void* GetProcAddress(HMODULE module, const char* name) {
  auto* library = reinterpret_cast<Library*>(module);
  if (library != nullptr && name != nullptr) {
    for (int i = 0; i < library->count; ++i) {
      // Entry point names compare with case, unlike library names.
      if (std::strcmp(library->entries[i].name, name) == 0) return library->entries[i].address;
    }
  }
  SetLastError(kErrorProcNotFound);
  return nullptr;
}

void SetSystemLibraryMissingForTesting(const char16_t* name, bool missing) {
  if (Library* library = Find(name)) library->missing.store(missing, std::memory_order_relaxed);
}

}  // namespace win
