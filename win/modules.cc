#include "win/modules.h"

#include <cstring>

#include "win/processes.h"

namespace win {

struct ModuleTable {
  struct Export {
    const char* name;
    FARPROC function;
  };
  const char16_t* name;
  const Export* exports;
  std::size_t export_count;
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
};

// The first entry stands for the executable's own image.
const ModuleTable kModules[] = {
    {nullptr, nullptr, 0},
    {u"kernel32.dll", kKernelExports, sizeof(kKernelExports) / sizeof(kKernelExports[0])},
};

HMODULE AsHandle(const ModuleTable& module) {
  return reinterpret_cast<HMODULE>(const_cast<ModuleTable*>(&module));
}

const ModuleTable* AsTable(HMODULE module) {
  return reinterpret_cast<const ModuleTable*>(module);
}

char16_t LowerAscii(char16_t unit) { return unit >= 'A' && unit <= 'Z' ? unit + 32 : unit; }

bool SameModuleName(const char16_t* a, const char16_t* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

HMODULE GetModuleHandleW(const char16_t* module_name) {
  if (module_name == nullptr) return AsHandle(kModules[0]);
  for (const ModuleTable& module : kModules) {
    if (module.name != nullptr && SameModuleName(module.name, module_name)) {
      return AsHandle(module);
    }
  }
  SetLastError(kErrorModNotFound);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE handle, const char* function_name) {
  const ModuleTable* module = AsTable(handle);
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

}  // namespace win
