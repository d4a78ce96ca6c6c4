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

const ModuleTable kModules[] = {
    {u"kernel32.dll", kKernelExports, sizeof(kKernelExports) / sizeof(kKernelExports[0])},
};

char16_t LowerAscii(char16_t unit) { return unit >= 'A' && unit <= 'Z' ? unit + 32 : unit; }

bool SameModuleName(const char16_t* a, const char16_t* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

HMODULE GetModuleHandleW(const char16_t* module_name) {
  if (module_name != nullptr) {
    for (const ModuleTable& module : kModules) {
      if (SameModuleName(module.name, module_name)) return &module;
    }
  }
  SetLastError(kErrorModNotFound);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char* function_name) {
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
