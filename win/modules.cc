#include "win/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "base/text/utf_conversion.h"
#include "win/dpi_awareness.h"
#include "win/event_tracing.h"
#include "win/monitors.h"
#include "win/process_mitigation.h"
#include "win/processes.h"
#include "win/registry.h"
#include "win/shell/known_folders.h"
#include "win/shell/shell_opener.h"
#include "win/system_colors.h"
#include "win/system_metrics.h"

namespace win {

struct ModuleTable {
  struct Export {
    const char* name;
    FARPROC function;
  };
  const char16_t* name;
  const Export* exports;
  std::size_t export_count;
  mutable std::atomic<bool> missing{false};
};

namespace {

template <typename Function>
FARPROC AsProc(Function function) {
  return reinterpret_cast<FARPROC>(function);
}

const ModuleTable::Export kKernelExports[] = {
    {"DeleteProcThreadAttributeList", AsProc(&DeleteProcThreadAttributeList)},
    {"InitializeProcThreadAttributeList", AsProc(&InitializeProcThreadAttributeList)},
    {"UpdateProcThreadAttribute", AsProc(&UpdateProcThreadAttribute)},
    {"GetProcessMitigationPolicy", AsProc(&GetProcessMitigationPolicy)},
};

const ModuleTable::Export kShellCoreExports[] = {
    {"GetDpiForMonitor", AsProc(&GetDpiForMonitor)},
    {"GetProcessDpiAwareness", AsProc(&GetProcessDpiAwareness)},
    {"SetProcessDpiAwareness", AsProc(&SetProcessDpiAwareness)},
};

const ModuleTable::Export kUserExports[] = {
    {"GetAutoRotationState", AsProc(&GetAutoRotationState)},
};

const ModuleTable::Export kShellExports[] = {
    {"SHGetKnownFolderPath", AsProc(&SHGetKnownFolderPath)},
    {"SHOpenFolderAndSelectItems", AsProc(&SHOpenFolderAndSelectItems)},
};

const ModuleTable::Export kDesktopComposerExports[] = {
    {"DwmGetColorizationColor", AsProc(&DwmGetColorizationColor)},
};

const ModuleTable::Export kRegistryServicesExports[] = {
    {"EventRegister", AsProc(&EventRegister)},
    {"EventUnregister", AsProc(&EventUnregister)},
    {"EventWrite", AsProc(&EventWrite)},
    {"RegDeleteKeyExW", AsProc(&RegDeleteKeyExW)},
};

// The first entry stands for the executable's own image.
const ModuleTable kModules[] = {
    {nullptr, nullptr, 0},
    {u"kernel32.dll", kKernelExports, sizeof(kKernelExports) / sizeof(kKernelExports[0])},
    {u"advapi32.dll", kRegistryServicesExports,
     sizeof(kRegistryServicesExports) / sizeof(kRegistryServicesExports[0])},
    {u"shell32.dll", kShellExports, sizeof(kShellExports) / sizeof(kShellExports[0])},
    {u"shcore.dll", kShellCoreExports, sizeof(kShellCoreExports) / sizeof(kShellCoreExports[0])},
    {u"user32.dll", kUserExports, sizeof(kUserExports) / sizeof(kUserExports[0])},
    {u"dwmapi.dll", kDesktopComposerExports,
     sizeof(kDesktopComposerExports) / sizeof(kDesktopComposerExports[0])},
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

HMODULE GetModuleHandleW(const char16_t* module_name) {
  if (module_name == nullptr) return AsHandle(kModules[0]);
  const ModuleTable* module = FindTable(module_name);
  if (module != nullptr && !module->missing.load(std::memory_order_relaxed)) {
    return AsHandle(*module);
  }
  SetLastError(kErrorModNotFound);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE handle, const char* function_name) {
  const ModuleTable* module = IsTable(handle) ? AsTable(handle) : nullptr;
  if (module != nullptr && function_name != nullptr) {
    for (std::size_t i = 0; i < module->export_count; ++i) {
      if (std::strcmp(module->exports[i].name, function_name) == 0) {
        return module->exports[i].function;
      }
    }
  }
  SetLastError(kErrorProcNotFound);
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
