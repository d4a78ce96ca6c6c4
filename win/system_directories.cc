/*
 * Each query hands a constant UTF-16 path to one copy helper, which stores the whole text with its
 * NUL or nothing at all.
 */
#include "win/system_directories.h"

#include <cstring>

namespace win {

namespace {

DWORD CopyDirectory(const char16_t* directory, std::size_t length, char16_t* buffer, DWORD size) {
  // "/usr" has length 4: a size of 4 returns 5, a size of 5 stores the text and returns 4.
  if (buffer == nullptr || length + 1 > size) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, directory, (length + 1) * sizeof(char16_t));
  return static_cast<DWORD>(length);
}

}  // namespace

DWORD GetWindowsDirectoryW(char16_t* buffer, DWORD size) {
  static constexpr char16_t kDirectory[] = u"/usr";
  return CopyDirectory(kDirectory, sizeof(kDirectory) / 2 - 1, buffer, size);
}

DWORD GetSystemDirectoryW(char16_t* buffer, DWORD size) {
  static constexpr char16_t kDirectory[] = u"/usr/lib";
  return CopyDirectory(kDirectory, sizeof(kDirectory) / 2 - 1, buffer, size);
}

}  // namespace win
