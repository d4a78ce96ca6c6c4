#include "app/services/application_delegates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/host/executable_texts.h"
#include "base/files/path_keys.h"
#include "base/files/temporary_directory.h"
#include "base/text/string_buffers.h"
#include "base/text/string_span.h"

namespace app {
namespace {

// While set, key 109 has no value, as on a machine without a roaming folder.
bool g_no_roaming_folder = false;

bool HideRoamingFolder(int32_t key, base::FilePath* path) {
  if (key != base::kPathRoamingAppData || !g_no_roaming_folder) return false;
  *path = base::FilePath();
  return true;
}

class ApplicationPathsTest : public testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) base::RegisterPathKeyProvider(&HideRoamingFolder);
    registered = true;
    base::ClearPathKeyOverridesForTesting();
  }
  void TearDown() override {
    g_no_roaming_folder = false;
    base::ClearPathKeyOverridesForTesting();
  }
};

TEST_F(ApplicationPathsTest, DataFolderKeyIsUnsetWithoutTheRoamingFolder) {
  g_no_roaming_folder = true;
  EXPECT_FALSE(SetUpApplicationPaths("Kiln Notes"));
  base::FilePath path;
  EXPECT_FALSE(base::GetPathForKey(kPathApplicationData, &path));
}

TEST_F(ApplicationPathsTest, DataFolderIsMadeUnderTheRoamingFolder) {
  base::TemporaryDirectory directory;
  ASSERT_TRUE(directory.CreateUnique());
  ASSERT_TRUE(base::OverridePathForKey(base::kPathRoamingAppData, directory.path(), true, false));
  // The name is cut at a NUL.
  ASSERT_TRUE(SetUpApplicationPaths(std::string("Kiln Notes\0hidden", 17)));
  base::FilePath path;
  ASSERT_TRUE(base::GetPathForKey(kPathApplicationData, &path));
  EXPECT_EQ(path, directory.path().AddAsciiComponent("Kiln Notes").AddAsciiComponent("Data"));
  EXPECT_TRUE(std::filesystem::is_directory(path.ToUtf8Text()));
}

// The bundled module lies in the home folder, and nowhere without one.
TEST_F(ApplicationPathsTest, TheBundledModuleIsInTheHomeFolder) {
  base::TemporaryDirectory directory;
  ASSERT_TRUE(directory.CreateUnique());
  ASSERT_TRUE(base::OverridePathForKey(base::kPathHomeDirectory, directory.path(), true, false));
  EXPECT_EQ(GetBundledModulePath(), directory.path().AddAsciiComponent("kiln.pack"));
  EXPECT_EQ(std::string(kBundledModuleFileName).size(), 9u);
}

TEST(ApplicationDelegatesTest, StandardSchemesAreAppendedAndAByteHolderOwnsAZeroByte) {
  std::vector<std::string> schemes = {"app"};
  AddStandardSchemes(&schemes);
  EXPECT_EQ(schemes, (std::vector<std::string>{"app", "kiln-resource", "kilnui"}));
  std::unique_ptr<ByteHolder> holder = CreateByteHolder();
  ASSERT_NE(holder->byte(), nullptr);
  EXPECT_EQ(*holder->byte(), 0);
  EXPECT_NE(CreateByteHolder()->byte(), holder->byte());
  // The process text is a copy: changing it leaves the shared text empty.
  std::string text = GetProcessText();
  EXPECT_EQ(text, "");
  text = "changed";
  EXPECT_EQ(GetProcessText(), "");
  EXPECT_TRUE(base::SharedEmptyString().empty());
}

TEST(ApplicationDelegatesTest, ProductTokenUserAgentAndProcessTexts) {
  EXPECT_EQ(BuildProductToken("Kiln Notes", "1.2.0"), "KilnNotes/1.2.0");
  EXPECT_EQ(BuildProductToken(" a/b\tc ", "0"), "abc/0");
  // The executable's version resource gives both halves, and the user agent carries the token.
  const std::string token = BuildProductToken();
  EXPECT_EQ(token, BuildProductToken(GetExecutableNameText(), GetExecutableVersionText()));
  EXPECT_NE(BuildApplicationUserAgent().find(token), std::string::npos);

  EXPECT_FALSE(ProcessResourceText(0).empty());
  EXPECT_FALSE(ProcessResourceText(1).empty());
  for (int32_t index : {2, 3, -1, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(ProcessResourceText(index), "");
  }
}

TEST(ApplicationDelegatesTest, SpanTextsKeepNulBytesAndANullSpanIsEmpty) {
  const char bytes[] = {'a', '\0', 'b'};
  EXPECT_EQ(base::StringSpan(bytes, 3).ToString(), std::string(bytes, 3));
  EXPECT_EQ(base::StringSpan(nullptr, 0).ToString(), "");
}

}  // namespace
}  // namespace app
