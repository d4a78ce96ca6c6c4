// For tests of the Windows layer: fresh temporary directories and whole-file reads and writes
// through the C++ library, so that the tests need nothing of the platform layer above.
//
//   std::string directory;
//   ASSERT_TRUE(win::test::MakeScratchDirectory("registry_test", &directory));
//   ASSERT_EQ(win::test::WriteScratchFile(directory + "/a", "text", 4), 4);
//   win::test::DeleteScratchTree(directory);

#ifndef WIN_TEST_SCRATCH_FILES_H_
#define WIN_TEST_SCRATCH_FILES_H_

#include <string>

namespace win::test {

// Makes a new directory, named after `prefix` and unique, in the temporary directory ($TMPDIR,
// else /tmp) and gives its path; false when it cannot be made.
bool MakeScratchDirectory(const std::string& prefix, std::string* path);
// Removes `path` and everything below it; a missing path is no error.
void DeleteScratchTree(const std::string& path);
// Writes `size` bytes of `data` as the whole of the file at `path`; the number of bytes written,
// or -1 when the file cannot be written.
int WriteScratchFile(const std::string& path, const char* data, int size);
// The whole content of the file at `path`; false when it cannot be read.
bool ReadScratchFile(const std::string& path, std::string* contents);
// Makes `path` and the directories above it that are missing; false when one cannot be made.
bool MakeScratchDirectories(const std::string& path);
// Whether `path` names an existing directory.
bool IsScratchDirectory(const std::string& path);

}  // namespace win::test

#endif  // WIN_TEST_SCRATCH_FILES_H_
