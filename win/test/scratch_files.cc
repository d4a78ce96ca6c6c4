/*
 * Small wrappers over mkdtemp, std::filesystem and file streams that report failure by return
 * value, or ignore it when deleting.
 */
#include "win/test/scratch_files.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace win::test {

bool MakeScratchDirectory(const std::string& prefix, std::string* path) {
  const char* temporary = getenv("TMPDIR");
  std::string pattern = (temporary != nullptr && temporary[0] != 0) ? temporary : "/tmp";
  pattern += "/" + prefix + "-XXXXXX";
  // mkdtemp replaces the six X's in place, so afterwards the pattern holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) return false;
  *path = pattern;
  return true;
}

void DeleteScratchTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

int WriteScratchFile(const std::string& path, const char* data, int size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return -1;
  file.write(data, size);
  // Closing flushes the buffer, so a write that fails late still shows in the stream state tested
  // next.
  file.close();
  return file ? size : -1;
}

bool ReadScratchFile(const std::string& path, std::string* contents) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  contents->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

bool MakeScratchDirectories(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // create_directories returns false for a directory that already exists, so the outcome is
  // checked instead of its result.
  return !error && IsScratchDirectory(path);
}

bool IsScratchDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace win::test
