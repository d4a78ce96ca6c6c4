/*
 * Collects the names from a directory stream, closes it and sorts the result.
 */
#include "win/test/directory_entries.h"

#include <dirent.h>

#include <algorithm>

namespace win::test {

std::vector<std::string> DirectoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(stream);
  // readdir promises no order, so sorting is what lets a test compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace win::test
