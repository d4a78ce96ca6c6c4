/*
 * Checks the provider against the platform's own answers: the expected paths are built from
 * registry lookups, then compared with what ResolveAppPath returns. The name rules are tested
 * apart from that.
 */
#include "app/api/app_path_provider.h"

#include <gtest/gtest.h>

#include "base/files/path_keys.h"

namespace app {
namespace {

TEST(AppPathProviderTest, ApplicationKeysDeriveFromThePlatformsAndUnknownOnesPassOn) {
  // Key 11002 is asked of the registry for key 11000.
  RegisterAppPathProvider();
  base::FilePath roaming, cache, module_file, path;
  ASSERT_TRUE(base::GetPathForKey(base::kPathRoamingAppData, &roaming));
  ASSERT_TRUE(base::GetPathForKey(base::kPathInternetCache, &cache));
  ASSERT_TRUE(base::GetPathForKey(base::kPathModuleFile, &module_file));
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
    // Cleared for each case, so the path of the case before cannot pass for an answer.
    path = base::FilePath();
    EXPECT_TRUE(ResolveAppPath(c.key, &path));
    EXPECT_EQ(path, c.expected);
  }
  // 10999 and 11003 lie just outside the directory keys 11000 to 11002. The preset path shows that
  // a refusal writes nothing.
  for (int32_t key : {1032, 1033, 10999, 11003}) {
    SCOPED_TRACE(key);
    path = base::FilePath(u"/untouched");
    EXPECT_FALSE(ResolveAppPath(key, &path));
    EXPECT_EQ(path, base::FilePath(u"/untouched"));
  }
}

TEST(AppPathProviderTest, ADirectoryNameMustBeOnePlainComponent) {
  for (const char* name : {"", ".", "..", "a/b", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SetApplicationDirectoryName(name));
  }
  // Spaces and parentheses are allowed; only separators, NUL, and blank or dot names are refused.
  EXPECT_TRUE(SetApplicationDirectoryName("Notes (beta)"));
}

}  // namespace
}  // namespace app
