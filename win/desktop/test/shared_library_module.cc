/*
 * Walks the dynamic loader's list of loaded objects to the first one that has a name and a
 * loadable segment, then turns that segment's address into a module handle.
 */
#include "win/desktop/test/shared_library_module.h"

#include <link.h>

namespace win::test {

HMODULE SharedLibraryModule(std::string* file_name) {
  struct Found {
    const void* address = nullptr;
    std::string name;
  } found;
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) {
        auto* result = static_cast<Found*>(data);
        // glibc lists the main program with an empty name, so it is passed over here; returning 0
        // continues the walk, while 1 ends it.
        if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
          result->address =
              reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
          result->name = info->dlpi_name;
          return 1;  // the first one is enough
        }
        return 0;
      },
      &found);
  HMODULE module = nullptr;
  if (found.address == nullptr ||
      !GetModuleHandleExW(kGetModuleHandleExFlagFromAddress, found.address, &module)) {
    return nullptr;
  }
  if (file_name != nullptr) *file_name = found.name;
  return module;
}

}  // namespace win::test
