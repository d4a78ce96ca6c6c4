#include "runtime_base/ui/shell_open.h"

#include <cstdint>

#include "win/shell/shell_opener.h"

namespace runtime_base {

namespace {

bool Open(const char16_t* verb, const std::u16string& path) {
  // An address is not a path: only absolute paths are opened here.
  if (path.empty() || path[0] != u'/') return false;
  const win::HINSTANCE result =
      win::ShellExecuteW(nullptr, verb, path.c_str(), nullptr, nullptr, win::kSwShowNormal);
  return reinterpret_cast<std::intptr_t>(result) > 32;
}

}  // namespace

bool OpenFolderInShell(const std::u16string& directory) { return Open(u"explore", directory); }

bool OpenFileWithDefaultApplication(const std::u16string& path) { return Open(u"open", path); }

}  // namespace runtime_base
