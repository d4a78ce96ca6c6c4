// The system modules of the layer as GetModuleHandleW hands them out: the functions each exports
// are listed apart from the handles (win/shell/module_export_table.cc), above every folder whose
// functions they name.

#ifndef WIN_DESKTOP_INTERNAL_MODULE_TABLE_H_
#define WIN_DESKTOP_INTERNAL_MODULE_TABLE_H_

#include "win/desktop/modules.h"

namespace win::internal {

// The name of the system module `module` stands for ("kernel32.dll", as the table spells it), or
// null for the executable's module and every other handle.
const char16_t* SystemModuleName(HMODULE module);

}  // namespace win::internal

#endif  // WIN_DESKTOP_INTERNAL_MODULE_TABLE_H_
