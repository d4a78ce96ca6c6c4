#include "win/shell/known_folders.h"

#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/utf_conversion.h"
#include "win/com/com_memory.h"
#include "win/test/scratch_files.h"

namespace win {
namespace {

// A home and configuration directory of its own per test.
class KnownFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::MakeScratchDirectory("known_folders_test", &home_));
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      const char* value = getenv(name);
      saved_.push_back({name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    test::DeleteScratchTree(home_);
  }
  std::string Home() const { return home_; }
  static std::string Folder(int folder) {
    char16_t path[260];
    EXPECT_EQ(SHGetFolderPathW(nullptr, folder, 0, 0, path), kSOk) << folder;
    return base::ConvertWideToUtf8(path);
  }

  std::string home_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(KnownFoldersTest, FallbacksBelowHome) {
  struct Case {
    int folder;
    std::string expected;
  } cases[] = {
      {kCsidlProfile, Home()},
      {kCsidlDesktopDirectory, Home() + "/Desktop"},
      {kCsidlPersonal, Home() + "/Documents"},
      {kCsidlAppData, Home() + "/.config"},
      {kCsidlLocalAppData, Home() + "/.local/share"},
      {kCsidlInternetCache, Home() + "/.cache"},
      {kCsidlPrograms, Home() + "/.local/share/applications"},
      {kCsidlFonts, Home() + "/.local/share/fonts"},
      {kCsidlCommonPrograms, "/usr/share/applications"},
      {kCsidlCommonAppData, "/var/lib"},
      {kCsidlProgramFiles, "/opt"},
      {kCsidlProgramFilesX86, "/opt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(Folder(c.folder), c.expected);
  }
  char16_t path[260];
  EXPECT_EQ(SHGetFolderPathW(nullptr, kCsidlCommonDesktopDirectory, 0, 0, path), kEFail);
  EXPECT_EQ(path[0], u'\0');
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7777, 0, 0, path), kEFail);
  EXPECT_EQ(SHGetFolderPathW(nullptr, kCsidlProfile, 0, 0, nullptr), kEInvalidArg);
}

TEST_F(KnownFoldersTest, XdgSettingsAndUserDirectories) {
  const std::string config = Home() + "/conf";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
  ASSERT_TRUE(test::MakeScratchDirectories(config));
  std::ofstream(config + "/user-dirs.dirs") << "# written by a test\n"
                                            << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                            << "XDG_DOWNLOAD_DIR=\"/srv/incoming\"\n"
                                            << "XDG_DOCUMENTS_DIR=\"not absolute\"\n";
  EXPECT_EQ(Folder(kCsidlAppData), config);
  EXPECT_EQ(Folder(kCsidlInternetCache), Home() + "/.cache");
  EXPECT_EQ(Folder(kCsidlDesktopDirectory), Home() + "/Schreibtisch");
  EXPECT_EQ(Folder(kCsidlPersonal), Home() + "/Documents");

  char16_t* downloads = nullptr;
  ASSERT_EQ(SHGetKnownFolderPath(kFolderIdDownloads, 0, 0, &downloads), kSOk);
  EXPECT_EQ(base::ConvertWideToUtf8(downloads), "/srv/incoming");
  CoTaskMemFree(downloads);
  char16_t* unknown = reinterpret_cast<char16_t*>(1);
  const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(SHGetKnownFolderPath(other, 0, 0, &unknown), kEFail);
  EXPECT_EQ(unknown, nullptr);
}

TEST_F(KnownFoldersTest, CreateFlagMakesTheFolder) {
  EXPECT_FALSE(test::IsScratchDirectory(Home() + "/Desktop"));
  EXPECT_EQ(Folder(kCsidlDesktopDirectory | kCsidlFlagCreate), Home() + "/Desktop");
  EXPECT_TRUE(test::IsScratchDirectory(Home() + "/Desktop"));
}

}  // namespace
}  // namespace win
