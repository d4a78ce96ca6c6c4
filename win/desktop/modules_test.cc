#include "win/desktop/modules.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "base/text/utf_conversion.h"
#include "win/full_path_name.h"
#include "win/desktop/test/shared_library_module.h"

namespace win {
namespace {

std::string Executable() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  return length > 0 ? std::string(path, length) : std::string();
}

TEST(ModuleTest, ExecutableAndLibraryFileNames) {
  char16_t name[4096];
  const DWORD length = GetModuleFileNameW(nullptr, name, 4096);
  EXPECT_EQ(base::ConvertWideToUtf8(std::u16string(name, length)), Executable());

  HMODULE self = nullptr;
  static int anchor;
  ASSERT_TRUE(GetModuleHandleExW(kGetModuleHandleExFlagFromAddress, &anchor, &self));
  EXPECT_EQ(self, GetModuleHandleW(nullptr));

  // A shared library is a module of its own, with its file name.
  std::string library_file;
  HMODULE library = test::SharedLibraryModule(&library_file);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library, self);
  ASSERT_GT(GetModuleFileNameW(library, name, 4096), 0u);
  EXPECT_EQ(base::ConvertWideToUtf8(name), library_file);

  // Cut to the buffer.
  char16_t small[4];
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
  EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
  EXPECT_EQ(std::u16string(small), base::ConvertUtf8ToWide(Executable().substr(0, 3)));
}

TEST(FullPathNameTest, ResolvesAsText) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  const std::string here = cwd;
  struct Case {
    const char16_t* path;
    std::string expected;
  } cases[] = {
      {u"/a/b/../c/./d", "/a/c/d"}, {u"/..", "/"},           {u"/a/../../b", "/b"},
      {u"/a//b/", "/a/b/"},         {u"x/y", here + "/x/y"}, {u".", here},
  };
  for (const Case& c : cases) {
    char16_t buffer[4096];
    char16_t* file_part = nullptr;
    const DWORD length = GetFullPathNameW(c.path, 4096, buffer, &file_part);
    EXPECT_EQ(base::ConvertWideToUtf8(std::u16string(buffer, length)), c.expected);
  }
  char16_t buffer[8];
  EXPECT_EQ(GetFullPathNameW(u"/abcdefghij", 8, buffer, nullptr), 12u);  // needed with NUL
  EXPECT_EQ(GetFullPathNameW(u"", 8, buffer, nullptr), 0u);
  char16_t* file_part = nullptr;
  char16_t fits[16];
  ASSERT_EQ(GetFullPathNameW(u"/dir/file.txt", 16, fits, &file_part), 13u);
  EXPECT_EQ(std::u16string(file_part), u"file.txt");
}

}  // namespace
}  // namespace win
