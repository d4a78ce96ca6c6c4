#include "runtime_base/fonts/test/test_font_configuration.h"

#include <filesystem>

#include "win/desktop/font_service.h"

namespace runtime_base {

std::string TestFontConfigurationPath() {
  // __FILE__ is absolute, or relative to the build folder, which holds the test executable
  // (benchmarks sit one folder further down, so the folders above the executable are tried too).
  std::filesystem::path here(__FILE__);
  if (here.is_relative()) {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
      std::filesystem::path folder = executable.parent_path();
      while (!std::filesystem::exists(folder / here, error) && folder.has_relative_path()) {
        folder = folder.parent_path();
      }
      here = folder / here;
    }
  }
  // runtime_base/fonts/test/ -> the source root.
  return (here.parent_path().parent_path().parent_path().parent_path() / "tests" / "fonts" /
          "fonts.conf")
      .lexically_normal()
      .string();
}

void TestFontConfigurationTest::SetUp() {
  ASSERT_TRUE(win::UseFontConfigurationFile(TestFontConfigurationPath()));
}

void TestFontConfigurationTest::TearDown() { EXPECT_TRUE(win::UseFontConfigurationFile("")); }

}  // namespace runtime_base
