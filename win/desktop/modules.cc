#include "win/desktop/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "base/text/utf_conversion.h"
#include "win/desktop/internal/module_table.h"

namespace win {

struct ModuleTable {
  const char16_t* name;
  mutable std::atomic<bool> missing{false};
};

namespace {

// The first entry stands for the executable's own image. The functions each system module
// exports are listed by name in win/shell/module_export_table.cc.
const ModuleTable kModules[] = {
    {nullptr},         {u"kernel32.dll"}, {u"advapi32.dll"}, {u"shell32.dll"},
    {u"shcore.dll"},   {u"user32.dll"},   {u"dwmapi.dll"},
};

HMODULE AsHandle(const ModuleTable& module) {
  return reinterpret_cast<HMODULE>(const_cast<ModuleTable*>(&module));
}

const ModuleTable* AsTable(HMODULE module) { return reinterpret_cast<const ModuleTable*>(module); }

char16_t LowerAscii(char16_t unit) { return unit >= 'A' && unit <= 'Z' ? unit + 32 : unit; }

bool SameModuleName(const char16_t* a, const char16_t* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  }
  return *a == *b;
}

HMODULE ExecutableModule() { return AsHandle(kModules[0]); }

bool IsTable(HMODULE module) {
  for (const ModuleTable& table : kModules) {
    if (module == AsHandle(table)) return true;
  }
  return false;
}

// The load address of the executable's image.
const void* ExecutableBase() {
  Dl_info info;
  if (dladdr(reinterpret_cast<const void*>(&ExecutableBase), &info) == 0) return nullptr;
  return info.dli_fbase;
}

bool ModuleFileName(HMODULE module, std::string* name) {
  if (module == nullptr || module == ExecutableModule()) {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
    if (length <= 0) return false;
    name->assign(path, static_cast<std::size_t>(length));
    return true;
  }
  if (IsTable(module)) return false;
  Dl_info info;
  if (dladdr(module, &info) == 0 || info.dli_fname == nullptr || info.dli_fbase != module) {
    return false;
  }
  name->assign(info.dli_fname);
  return true;
}

const ModuleTable* FindTable(const char16_t* module_name) {
  for (const ModuleTable& module : kModules) {
    if (module.name != nullptr && SameModuleName(module.name, module_name)) return &module;
  }
  return nullptr;
}

}  // namespace

namespace internal {

const char16_t* SystemModuleName(HMODULE module) {
  if (module == ExecutableModule() || !IsTable(module)) return nullptr;
  return AsTable(module)->name;
}

}  // namespace internal

HMODULE GetModuleHandleW(const char16_t* module_name) {
  if (module_name == nullptr) return AsHandle(kModules[0]);
  const ModuleTable* module = FindTable(module_name);
  if (module != nullptr && !module->missing.load(std::memory_order_relaxed)) {
    return AsHandle(*module);
  }
  SetLastError(kErrorModNotFound);
  return nullptr;
}

HMODULE LoadLibraryW(const char16_t* module_name) {
  if (module_name == nullptr) {
    SetLastError(kErrorModNotFound);
    return nullptr;
  }
  return GetModuleHandleW(module_name);
}

BOOL FreeLibrary(HMODULE module) { return module != nullptr; }

BOOL GetModuleHandleExW(DWORD flags, const void* name_or_address, HMODULE* module) {
  if (module == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  *module = nullptr;
  if (!(flags & kGetModuleHandleExFlagFromAddress)) {
    *module = GetModuleHandleW(static_cast<const char16_t*>(name_or_address));
    return *module != nullptr;
  }
  Dl_info info;
  if (name_or_address == nullptr || dladdr(name_or_address, &info) == 0) {
    SetLastError(kErrorModNotFound);
    return 0;
  }
  *module = info.dli_fbase == ExecutableBase()
                ? ExecutableModule()
                : reinterpret_cast<HMODULE>(const_cast<void*>(info.dli_fbase));
  return 1;
}

DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD size) {
  std::string name;
  if (!ModuleFileName(module, &name)) {
    SetLastError(kErrorModNotFound);
    return 0;
  }
  if (buffer == nullptr || size == 0) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  const std::u16string wide = base::ConvertUtf8ToWide(name);
  if (wide.size() + 1 > size) {
    std::memcpy(buffer, wide.data(), (size - 1) * sizeof(char16_t));
    buffer[size - 1] = u'\0';
    SetLastError(kErrorInsufficientBuffer);
    return size;
  }
  std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  return static_cast<DWORD>(wide.size());
}

const void* GetModuleImageBase(HMODULE module) {
  if (module == nullptr || module == ExecutableModule()) return ExecutableBase();
  return IsTable(module) ? nullptr : module;
}

void SetModuleMissingForTesting(const char16_t* module_name, bool missing) {
  if (const ModuleTable* module = FindTable(module_name)) {
    module->missing.store(missing, std::memory_order_relaxed);
  }
}

}  // namespace win
