// The functions the system modules of win/desktop/modules.h export, looked up by GetProcAddress. The list
// names functions of every part of the layer, so it lies above them all, apart from the module
// handles that the lower parts use.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "win/desktop/dpi_awareness.h"
#include "win/event_tracing.h"
#include "win/desktop/internal/module_table.h"
#include "win/desktop/modules.h"
#include "win/desktop/monitors.h"
#include "win/kernel/process_mitigation.h"
#include "win/kernel/processes.h"
#include "win/registry/registry.h"
#include "win/shell/known_folders.h"
#include "win/shell/shell_opener.h"
#include "win/desktop/system_colors.h"
#include "win/desktop/system_metrics.h"

namespace win {

namespace {

struct Export {
  const char* name;
  FARPROC function;
};

template <typename Function>
FARPROC AsProc(Function function) {
  return reinterpret_cast<FARPROC>(function);
}

const Export kKernelExports[] = {
    {"DeleteProcThreadAttributeList", AsProc(&DeleteProcThreadAttributeList)},
    {"InitializeProcThreadAttributeList", AsProc(&InitializeProcThreadAttributeList)},
    {"UpdateProcThreadAttribute", AsProc(&UpdateProcThreadAttribute)},
    {"GetProcessMitigationPolicy", AsProc(&GetProcessMitigationPolicy)},
};

const Export kShellCoreExports[] = {
    {"GetDpiForMonitor", AsProc(&GetDpiForMonitor)},
    {"GetProcessDpiAwareness", AsProc(&GetProcessDpiAwareness)},
    {"SetProcessDpiAwareness", AsProc(&SetProcessDpiAwareness)},
};

const Export kUserExports[] = {
    {"GetAutoRotationState", AsProc(&GetAutoRotationState)},
};

const Export kShellExports[] = {
    {"SHGetKnownFolderPath", AsProc(&SHGetKnownFolderPath)},
    {"SHOpenFolderAndSelectItems", AsProc(&SHOpenFolderAndSelectItems)},
};

const Export kDesktopComposerExports[] = {
    {"DwmGetColorizationColor", AsProc(&DwmGetColorizationColor)},
};

const Export kRegistryServicesExports[] = {
    {"EventRegister", AsProc(&EventRegister)},
    {"EventUnregister", AsProc(&EventUnregister)},
    {"EventWrite", AsProc(&EventWrite)},
    {"RegDeleteKeyExW", AsProc(&RegDeleteKeyExW)},
};

struct ModuleExports {
  std::u16string_view module;
  const Export* exports;
  std::size_t count;
};

template <std::size_t count>
constexpr ModuleExports Exports(std::u16string_view module, const Export (&exports)[count]) {
  return {module, exports, count};
}

// By the module names of win/desktop/modules.cc; the executable's module exports nothing.
const ModuleExports kModuleExports[] = {
    Exports(u"kernel32.dll", kKernelExports),
    Exports(u"advapi32.dll", kRegistryServicesExports),
    Exports(u"shell32.dll", kShellExports),
    Exports(u"shcore.dll", kShellCoreExports),
    Exports(u"user32.dll", kUserExports),
    Exports(u"dwmapi.dll", kDesktopComposerExports),
};

}  // namespace

FARPROC GetProcAddress(HMODULE handle, const char* function_name) {
  const char16_t* module = internal::SystemModuleName(handle);
  if (module != nullptr && function_name != nullptr) {
    for (const ModuleExports& entry : kModuleExports) {
      if (entry.module != module) continue;
      for (std::size_t i = 0; i < entry.count; ++i) {
        if (std::strcmp(entry.exports[i].name, function_name) == 0) {
          return entry.exports[i].function;
        }
      }
    }
  }
  SetLastError(kErrorProcNotFound);
  return nullptr;
}

}  // namespace win
