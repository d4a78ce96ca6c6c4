#include "win/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/text/utf_conversion.h"
#include "win/last_error.h"

namespace win {

namespace {
// The address that stands for the executable's image.
char g_executable_image;

HMODULE ExecutableModule() { return reinterpret_cast<HINSTANCE>(&g_executable_image); }

const void* ExecutableBase() {
  Dl_info info;
  if (dladdr(&g_executable_image, &info) == 0) return nullptr;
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
  Dl_info info;
  if (dladdr(module, &info) == 0 || info.dli_fname == nullptr || info.dli_fbase != module) {
    return false;
  }
  name->assign(info.dli_fname);
  return true;
}
}  // namespace

HINSTANCE GetModuleHandleW(const char16_t* module_name) {
  if (module_name == nullptr) return ExecutableModule();
  SetLastError(kErrorModNotFound);
  return nullptr;
}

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
  return module;
}

}  // namespace win
