#include "win/desktop/process_modules.h"

#include <link.h>

#include <vector>

namespace win {

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD size, DWORD* needed) {
  if (process != kCurrentProcessPseudoHandle || needed == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::vector<HMODULE> found = {GetModuleHandleW(nullptr)};
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) {
        // The first entry is the executable itself; entries without a name are the vDSO.
        if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
        HMODULE module = nullptr;
        if (GetModuleHandleExW(
                kGetModuleHandleExFlagFromAddress,
                reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[0].p_vaddr),
                &module) &&
            module != GetModuleHandleW(nullptr)) {
          static_cast<std::vector<HMODULE>*>(data)->push_back(module);
        }
        return 0;
      },
      &found);
  *needed = static_cast<DWORD>(found.size() * sizeof(HMODULE));
  const std::size_t room = modules == nullptr ? 0 : size / sizeof(HMODULE);
  for (std::size_t i = 0; i < found.size() && i < room; ++i) modules[i] = found[i];
  return 1;
}

}  // namespace win
