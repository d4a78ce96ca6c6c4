/*
 * Tests the provider both directly and through the path registry. The plain tests compare it with
 * the platform's real folders, while the fixture points the module, executable, source and local
 * data keys into a fresh temporary folder and the machine registry at a file there. That lets the
 * tests see which keys create folders, which fail, and which need something to exist.
 * ResolveAppPath is called directly where an untouched output path matters; the fixture's Resolve
 * goes through the registry, as an ordinary caller does. The overrides and test switches affect
 * the whole process, so TearDown undoes them.
 */
#include "app/api/application/app_path_provider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/files/atomic_file_write.h"
#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/path_keys.h"
#include "base/text/utf_conversion.h"
#include "win/com/com_memory.h"
#include "win/desktop/modules.h"
#include "win/registry/registry.h"
#include "win/shell/known_folders.h"

namespace app {
namespace {

// Path answers are cached for the life of the process: an answer an earlier test of the program
// got for the application's directory (under another name) must not stand in for a fresh one.
class UncachedPathKeys {
 public:
  // Tied to a scope so that caching comes back on even when a failed ASSERT leaves the test early.
  UncachedPathKeys() { base::SetPathKeyCacheDisabled(true); }
  ~UncachedPathKeys() { base::SetPathKeyCacheDisabled(false); }
};

TEST(AppPathProviderTest, ApplicationKeysDeriveFromThePlatformsAndUnknownOnesPassOn) {
  // Key 11002 is asked of the registry for key 11000.
  UncachedPathKeys uncached;
  RegisterAppPathProvider();
  base::FilePath roaming, cache, module_file, path;
  ASSERT_TRUE(base::GetPathForKey(base::kPathRoamingAppData, &roaming));
  ASSERT_TRUE(base::GetPathForKey(base::kPathInternetCache, &cache));
  ASSERT_TRUE(base::GetPathForKey(base::kPathModuleFile, &module_file));
  // The name has to be set before the lookups below, because the provider reads it while resolving
  // 11000 and 11001.
  ASSERT_TRUE(SetApplicationDirectoryName("provider-test"));
  const struct {
    int32_t key;
    base::FilePath expected;
  } cases[] = {
      {kApplicationDirectoryKey, roaming.AddComponent(u"provider-test")},
      {kApplicationCacheKey, cache.AddComponent(u"provider-test")},
      {kApplicationLogsKey, roaming.AddComponent(u"provider-test").AddComponent(u"logs")},
      {1019, module_file},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    path = base::FilePath();
    EXPECT_TRUE(ResolveAppPath(c.key, &path));
    EXPECT_EQ(path, c.expected);
  }
  // 1032 and 1033 are the gap in the numbered keys; 10999 and 11003 lie just outside the directory
  // keys. The preset path shows that a refusal writes nothing.
  for (int32_t key : {1032, 1033, 10999, 11003}) {
    SCOPED_TRACE(key);
    path = base::FilePath(u"/untouched");
    EXPECT_FALSE(ResolveAppPath(key, &path));
    EXPECT_EQ(path, base::FilePath(u"/untouched"));
  }
}

TEST(AppPathProviderTest, ADirectoryNameMustBeOnePlainComponent) {
  // The backslash case counts on Linux too, where the file system itself would accept it within a
  // name.
  for (const char* name : {"", ".", "..", "a/b", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SetApplicationDirectoryName(name));
  }
  EXPECT_TRUE(SetApplicationDirectoryName("Notes (beta)"));
}

// Every base key the provider builds on points into a fresh folder, so each key's place is known
// and the folders it makes can be seen.
class AppPathKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterAppPathProvider();
    ASSERT_TRUE(base::MakeTempDirectory(u"app-path-keys", &root_));
    module_ = root_.AddComponent(u"module");
    executable_ = root_.AddComponent(u"bin");
    source_ = root_.AddComponent(u"source");
    local_ = root_.AddComponent(u"local");
    // With create off, the overrides leave these folders missing, so a folder found later was made
    // by the provider.
    for (const auto& [key, path] : {std::pair{base::kPathModuleDirectory, module_},
                                    {base::kPathExecutableDirectory, executable_},
                                    {base::kPathSourceRoot, source_},
                                    {base::kPathLocalAppData, local_}}) {
      ASSERT_TRUE(base::OverridePathForKey(key, path, /*is_absolute=*/true, /*create=*/false));
    }
    // Nothing has written this file yet, so each test starts without plug-in keys, whatever the
    // machine's own registry holds.
    registry_file_ = base::ConvertWideToUtf8(root_.AddComponent(u"registry.json").value());
    win::SetRegistryFileForTesting(registry_file_);
  }
  // Runs even after a failed ASSERT in a test body, so the missing-module switch and the overrides
  // do not reach the next test. The temporary folder goes last, once the registry and the
  // overrides no longer point into it.
  void TearDown() override {
    win::SetRegistryFileForTesting("");
    win::SetModuleMissingForTesting(u"shell32.dll", false);
    base::ClearPathKeyOverridesForTesting();
    base::DeletePath(root_, /*recursive=*/true);
  }

  // Clears the path first, so a failed lookup cannot pass with the answer of an earlier one.
  static bool Resolve(int32_t key, base::FilePath* path) {
    *path = base::FilePath();
    return base::GetPathForKey(key, path);
  }

  base::FilePath root_, module_, executable_, source_, local_;
  std::string registry_file_;
};

TEST_F(AppPathKeysTest, EachKeyIsItsFolderBelowTheKeyItBuildsOn) {
  base::FilePath documents, downloads;
  ASSERT_TRUE(GetShellFolderPath(win::kCsidlPersonal, &documents));
  char16_t* known = nullptr;
  // Asked of the shell directly, to have an expected value for key 1013 that does not come from
  // the provider.
  ASSERT_TRUE(win::Succeeded(win::SHGetKnownFolderPath(win::kFolderIdDownloads, 0, 0, &known)));
  downloads = base::FilePath(std::u16string(known));
  win::CoTaskMemFree(known);
  const base::FilePath resources = module_.AddComponent(u"resources");
  // The order of the rows matters. 1000 and 1014 expect the module folder to be missing, so they
  // must stand before 1015, which creates module/locale-data and with it the module folder.
  const struct {
    int32_t key;
    base::FilePath expected;
    bool made;
  } cases[] = {
      {1000, module_, false},
      {1001, local_, true},
      {1002, local_, true},
      {1003, local_.AddComponent(u"crash-reports"), true},
      {1004, local_.AddComponent(u"spell-check"), false},
      {1005, resources, false},
      {1006, resources.AddComponent(u"inspector"), false},
      {1007, executable_.AddComponent(u"default-apps"), true},
      {1012, documents.AddComponent(u"Downloads"), false},
      {1013, downloads, false},
      {1014, module_, false},
      {1015, module_.AddComponent(u"locale-data"), true},
      {1016, module_.AddComponent(u"plugins"), false},
      {1017, module_.AddComponent(u"preferences"), false},
      {1018, local_.AddComponent(u"preferences"), false},
      {1020, local_.AddComponent(u"web-storage"), false},
      {1021, local_.AddComponent(u"page-cache"), false},
      {1022, module_.AddComponent(u"preferences").AddComponent(u"defaults.json"), false},
      {1025, module_.AddComponent(u"shared-library-cache"), false},
      {1026, local_.AddComponent(u"codecs"), false},
      {1027, module_.AddComponent(u"codecs"), false},
      {1028, local_.AddComponent(u"trust-store"), false},
      {1029, module_.AddComponent(u"trust-roots-bundle.pem"), false},
      {1030, module_.AddComponent(u"locales"), false},
      {1031, resources.AddComponent(u"app.kiln"), false},
      {1034, local_.AddComponent(u"sessions"), false},
  };
  // Resolving and checking happen row by row, since folders made by one row remain for those after
  // it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    base::FilePath path;
    ASSERT_TRUE(Resolve(c.key, &path));
    EXPECT_EQ(path, c.expected);
    // Only the keys that make their folder leave one behind.
    EXPECT_EQ(base::IsExistingDirectory(path), c.made);
  }
}

TEST_F(AppPathKeysTest, AFolderThatCannotBeMadeFailsItsKeyAndTheKeysBuiltOnIt) {
  // A plain file where the local data folder should be: nothing can be made below it.
  const base::FilePath blocker = root_.AddComponent(u"blocker");
  ASSERT_TRUE(base::WriteFileAtomically(blocker, "x"));
  // The new local data path runs through a plain file, so creating a directory there has to fail.
  ASSERT_TRUE(base::OverridePathForKey(base::kPathLocalAppData, blocker.AddComponent(u"local"),
                                       /*is_absolute=*/true, /*create=*/false));
  // 1001, 1002 and 1003 fail at their own creation step, the others because they build on 1002.
  // Key 1004 is left out: it creates nothing and does not go through 1002, so it would still be
  // answered.
  for (int32_t key : {1001, 1002, 1003, 1018, 1020, 1021, 1026, 1028, 1034}) {
    SCOPED_TRACE(key);
    base::FilePath path(u"/untouched");
    EXPECT_FALSE(ResolveAppPath(key, &path));
    EXPECT_EQ(path, base::FilePath(u"/untouched"));
  }
  // A missing folder is made with its parents.
  const base::FilePath deep = root_.AddComponent(u"a").AddComponent(u"b");
  // Neither "a" nor "b" exists yet, so one lookup has to make both levels.
  ASSERT_TRUE(base::OverridePathForKey(base::kPathLocalAppData, deep, true, false));
  base::FilePath path;
  ASSERT_TRUE(Resolve(1002, &path));
  EXPECT_TRUE(base::IsExistingDirectory(deep));
}

TEST_F(AppPathKeysTest, KeysThatMustExistAreOnlyAnsweredWhenThereAndNeverMade) {
  const struct {
    int32_t key;
    base::FilePath expected;
  } cases[] = {
      {1035, module_.AddComponent(u"kiln-dump")},
      {1036, source_.AddComponent(u"engine").AddComponent(u"test").AddComponent(u"data")},
      {1037, source_.AddComponent(u"engine").AddComponent(u"layout").AddComponent(u"test")},
  };
  base::FileError error;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    base::FilePath path;
    EXPECT_FALSE(Resolve(c.key, &path));
    // Shows that the failed lookup did not create the path as a side effect.
    EXPECT_FALSE(base::IsExistingPath(c.expected));
    // A directory serves even for 1035, because the provider asks only whether something exists at
    // the path, not what kind it is.
    ASSERT_TRUE(base::CreateDirectoryTree(c.expected, &error));
    // The refusal was not cached.
    ASSERT_TRUE(Resolve(c.key, &path));
    EXPECT_EQ(path, c.expected);
  }
  base::FilePath path;
  EXPECT_FALSE(Resolve(1032, &path));
  EXPECT_FALSE(Resolve(1033, &path));
}

TEST_F(AppPathKeysTest, DownloadsFallBackBelowDocumentsWithoutTheKnownFolderFunction) {
  base::FilePath documents, path;
  ASSERT_TRUE(GetShellFolderPath(win::kCsidlPersonal, &documents));
  // Only the function looked up by name is affected. The fallback reaches documents through a
  // direct call to SHGetFolderPathW, which still answers.
  win::SetModuleMissingForTesting(u"shell32.dll", true);
  ASSERT_TRUE(GetKnownFolderPathWithFallback(&path));
  EXPECT_EQ(path, documents.AddComponent(u"Downloads"));
}

TEST_F(AppPathKeysTest, PlugInLocationsComeFromTheMachineRegistry) {
  base::FilePath path(u"/untouched");
  // No key yet.
  EXPECT_FALSE(ResolveAppPath(1023, &path));
  EXPECT_FALSE(ResolveAppPath(1024, &path));
  EXPECT_EQ(path, base::FilePath(u"/untouched"));
  // The size is in bytes and includes the terminator: the 17 units of "%HOME%/bundled.so" are
  // stored as (17 + 1) * 2 = 36 bytes. A failed ASSERT in here leaves only the lambda, not the
  // test.
  auto set = [](const char16_t* key_path, win::DWORD type, const std::u16string& text) {
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegCreateKeyExW(win::kHkeyLocalMachine, key_path, 0, nullptr, 0,
                                   win::kKeyAllAccess, nullptr, &key, nullptr),
              win::kErrorSuccess);
    ASSERT_EQ(win::RegSetValueExW(key, u"PluginPath", 0, type,
                                  reinterpret_cast<const win::BYTE*>(text.c_str()),
                                  static_cast<win::DWORD>((text.size() + 1) * 2)),
              win::kErrorSuccess);
    win::RegCloseKey(key);
  };
  set(u"SOFTWARE\\Kiln\\Plugins\\Machine\\Current", win::kRegSz,
      std::u16string(u"/opt/plugins/machine.so\0tail", 29));
  set(u"SOFTWARE\\Kiln\\Plugins\\Bundled\\Current", win::kRegExpandSz, u"%HOME%/bundled.so");
  ASSERT_TRUE(ResolveAppPath(1023, &path));
  // The stored text goes on with "tail" after a NUL; the path ends before it.
  EXPECT_EQ(path, base::FilePath(u"/opt/plugins/machine.so"));
  ASSERT_TRUE(ResolveAppPath(1024, &path));
  // The expandable type has its %HOME% replaced while it is read, so the provider returns a
  // finished path.
  EXPECT_EQ(path.value(), base::ConvertUtf8ToWide(getenv("HOME")) + u"/bundled.so");
  // A value of another type is no path.
  win::DWORD number = 7;
  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegOpenKeyExW(win::kHkeyLocalMachine, u"SOFTWARE\\Kiln\\Plugins\\Machine\\Current",
                               0, win::kKeyAllAccess, &key),
            win::kErrorSuccess);
  // Overwrites the value that 1023 was just answered from, so the failure below comes from the
  // type and not from a missing key or value.
  win::RegSetValueExW(key, u"PluginPath", 0, win::kRegDword,
                      reinterpret_cast<const win::BYTE*>(&number), sizeof(number));
  win::RegCloseKey(key);
  // Called on the provider directly, which reads the registry again, so the earlier answer cannot
  // come back.
  EXPECT_FALSE(ResolveAppPath(1023, &path));
}

}  // namespace
}  // namespace app
