/*
 * Checks key lookup against the real system and against a small provider that answers three
 * application keys. The provider counts its calls for two of them, which shows whether an answer
 * came from the cache, an override or the provider itself. Overrides, cache and the cache switch
 * are global to the process, so each test starts with the first two cleared and a fresh temporary
 * directory, and the teardown turns the cache back on.
 */
#include "base/files/path_keys.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"

namespace base {
namespace {

// Application keys of these tests, each answered by a provider below.
constexpr int32_t kEmptyKey = 1001;
constexpr int32_t kParentReferenceKey = 1002;
constexpr int32_t kCountedKey = 1003;

// Calls for kEmptyKey are not counted.
int g_counted_calls = 0;

// For kEmptyKey it claims the key yet gives an empty path, to show that true alone is not enough
// for GetPathForKey.
bool ProvideTestPaths(int32_t key, FilePath* path) {
  switch (key) {
    case kEmptyKey:
      *path = FilePath();
      return true;
    case kParentReferenceKey:
      ++g_counted_calls;
      *path = FilePath::FromUtf8Text("/tmp/a/../b/./c");
      return true;
    case kCountedKey:
      ++g_counted_calls;
      *path = FilePath::FromUtf8Text("/counted");
      return true;
    default:
      return false;
  }
}

class PathKeysTest : public testing::Test {
 protected:
  // Registered once for the suite, since providers cannot be removed and doing it for each test
  // would add another copy to the chain.
  static void SetUpTestSuite() { RegisterPathKeyProvider(&ProvideTestPaths); }
  void SetUp() override {
    // This empties the cache too, so the first lookup in a test really reaches a provider.
    ClearPathKeyOverridesForTesting();
    g_counted_calls = 0;
    ASSERT_TRUE(MakeTempDirectory(u"path_keys_test", &directory_));
  }
  void TearDown() override {
    SetPathKeyCacheDisabled(false);
    ClearPathKeyOverridesForTesting();
    DeletePath(directory_, /*recursive=*/true);
  }
  static FilePath Get(int32_t key) {
    FilePath path;
    EXPECT_TRUE(GetPathForKey(key, &path)) << key;
    return path;
  }

  FilePath directory_;
};

TEST_F(PathKeysTest, BuiltInKeys) {
  char executable[4096];
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable));
  ASSERT_GT(length, 0);
  // readlink writes no terminator, so the string is built from the returned length.
  const FilePath exe = FilePath::FromUtf8Text(std::string(executable, length));
  EXPECT_EQ(Get(kPathExecutableFile), exe);
  EXPECT_EQ(Get(kPathModuleFile), exe);  // this code is linked into the executable
  EXPECT_EQ(Get(kPathExecutableDirectory), exe.Parent());
  EXPECT_EQ(Get(kPathModuleDirectory), exe.Parent());
  // For an executable /w/out/bin/t the three steps give /w/out/bin, /w/out and then /w.
  EXPECT_EQ(Get(kPathSourceRoot), exe.Parent().Parent().Parent());
  FilePath temp, cwd;
  ASSERT_TRUE(GetTempDirectoryPath(&temp));
  EXPECT_EQ(Get(kPathTempDirectory), temp);
  EXPECT_EQ(Get(kPathHomeDirectory), GetHomeDirectoryPath());
  ASSERT_TRUE(ReadWorkingDirectory(&cwd));
  EXPECT_EQ(Get(kPathCurrentDirectory), cwd);
  EXPECT_EQ(Get(kPathWindowsDirectory).ToUtf8Text(), "/usr");
  EXPECT_EQ(Get(kPathSystemDirectory).ToUtf8Text(), "/usr/lib");
  EXPECT_EQ(Get(kPathProgramFilesX86), Get(kPathProgramFiles));  // one /opt here
  FilePath none;
  EXPECT_FALSE(GetPathForKey(kPathCommonDesktop, &none));  // no counterpart
  // No provider answers 999, so the lookup walks the whole chain and fails.
  EXPECT_FALSE(GetPathForKey(999, &none));
}

TEST_F(PathKeysTest, OverridingAKeyMovesTheKeysDerivedFromIt) {
  // This lookup matters beyond its value: it fills the cache, so the check after the override
  // fails if the old answer is kept.
  const FilePath quick_launch = Get(kPathUserQuickLaunch);  // cached from the real roaming folder
  EXPECT_EQ(quick_launch, Get(kPathRoamingAppData)
                              .AddComponent(u"kiln-user")
                              .AddComponent(u"launcher-shortcut")
                              .AddComponent(u"quick-launch"));
  ASSERT_TRUE(OverridePathForKey(kPathRoamingAppData, directory_, /*is_absolute=*/true,
                                 /*create=*/false));
  EXPECT_EQ(Get(kPathRoamingAppData), directory_);
  const FilePath moved = Get(kPathUserQuickLaunch);
  EXPECT_TRUE(directory_.IsAncestorOf(moved)) << moved.ToUtf8Text();
  EXPECT_TRUE(moved.IsAncestorOf(Get(kPathTaskbarPins)));
  EXPECT_TRUE(moved.IsAncestorOf(Get(kPathImplicitAppShortcuts)));
}

TEST_F(PathKeysTest, OverridesCreateAndMakeAbsolute) {
  const FilePath made = directory_.AddComponent(u"one").AddComponent(u"two");
  // None of the test provider's keys is 1000, so the answer below comes from the override.
  ASSERT_TRUE(OverridePathForKey(kPathFirstApplicationKey, made, true, /*create=*/true));
  EXPECT_TRUE(IsExistingDirectory(made));
  EXPECT_EQ(Get(kPathFirstApplicationKey), made);

  FilePath cwd;
  ASSERT_TRUE(ReadWorkingDirectory(&cwd));
  // The path becomes the working directory plus rel/../x, and the parent reference cancels rel,
  // leaving x directly below the working directory.
  ASSERT_TRUE(OverridePathForKey(kPathFirstApplicationKey, FilePath::FromUtf8Text("rel/../x"),
                                 /*is_absolute=*/false, false));
  EXPECT_EQ(Get(kPathFirstApplicationKey), cwd.AddComponent(u"x"));
}

TEST_F(PathKeysTest, ProviderAnswersAreCheckedAndCached) {
  FilePath path;
  EXPECT_FALSE(GetPathForKey(kEmptyKey, &path));  // an empty answer is no answer
  EXPECT_EQ(Get(kParentReferenceKey).ToUtf8Text(), "/tmp/b/c");
  EXPECT_EQ(Get(kParentReferenceKey).ToUtf8Text(), "/tmp/b/c");  // the absolute form is cached
  // The first lookup asked the provider and the second was served from the cache.
  EXPECT_EQ(g_counted_calls, 1);
}

TEST_F(PathKeysTest, WithTheCacheDisabledProvidersAreAskedEveryTime) {
  SetPathKeyCacheDisabled(true);
  Get(kCountedKey);
  Get(kCountedKey);
  EXPECT_EQ(g_counted_calls, 2);
  ASSERT_TRUE(OverridePathForKey(kCountedKey, directory_, true, false));
  EXPECT_EQ(Get(kCountedKey), directory_);  // overrides still apply
  // The override is found before the chain is walked, so the count stays at 2.
  EXPECT_EQ(g_counted_calls, 2);
  SetPathKeyCacheDisabled(false);
  ClearPathKeyOverridesForTesting();
  Get(kCountedKey);
  Get(kCountedKey);
  // With the override gone and the cache on, the first lookup asks the provider, raising 2 to 3,
  // and the second finds the cached answer.
  EXPECT_EQ(g_counted_calls, 3);
}

}  // namespace
}  // namespace base
