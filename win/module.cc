#include "win/module.h"

#include "win/last_error.h"

namespace win {

namespace {
// The address that stands for the executable's image.
char g_executable_image;
}  // namespace

HINSTANCE GetModuleHandleW(const char16_t* module_name) {
  if (module_name == nullptr) return reinterpret_cast<HINSTANCE>(&g_executable_image);
  SetLastError(kErrorModNotFound);
  return nullptr;
}

}  // namespace win
