/*
 * Turns a path into its absolute form by text work alone: a relative path gets the current
 * directory in front, the components pass through a stack, and the result is joined again and
 * copied out if it fits.
 */
#include "win/full_path_name.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/text/utf_conversion.h"

namespace win {

DWORD GetFullPathNameW(const char16_t* path, DWORD size, char16_t* buffer, char16_t** file_part) {
  if (path == nullptr || path[0] == u'\0') {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::u16string text(path);
  if (text[0] != u'/') {
    char directory[4096];
    if (getcwd(directory, sizeof(directory)) == nullptr) {
      SetLastError(ErrorFromErrno(errno));
      return 0;
    }
    text = base::ConvertUtf8ToWide(directory) + u"/" + text;
  }
  // Resolve the components as text.
  std::vector<std::u16string> names;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t slash = text.find(u'/', at);
    if (slash == std::u16string::npos) slash = text.size();
    const std::u16string name = text.substr(at, slash - at);
    if (name == u"..") {
      // With the stack empty the path is at the root, so a further ".." is dropped: /../a gives
      // /a.
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != u".") {
      names.push_back(name);
    }
    at = slash + 1;
  }
  std::u16string full;
  for (const std::u16string& name : names) full += u"/" + name;
  // A path that ends in a separator keeps it, as the system's form does.
  if (text.back() == u'/' && !names.empty()) full.push_back(u'/');
  // Nothing is left of inputs such as / or /a/.., and those mean the root.
  if (full.empty()) full = u"/";
  // Counts the NUL: /a/b needs 5 units, and a successful call returns 4.
  const DWORD needed = static_cast<DWORD>(full.size() + 1);
  if (buffer == nullptr || needed > size) return needed;
  std::memcpy(buffer, full.c_str(), needed * sizeof(char16_t));
  if (file_part != nullptr) {
    // A path ending in a separator has no last component, so the pointer becomes null.
    const std::size_t last = full.rfind(u'/');
    *file_part = last + 1 < full.size() ? buffer + last + 1 : nullptr;
  }
  return needed - 1;
}

}  // namespace win
