#include "base/windows/shortcut_link.h"

#include <string>

#include <gtest/gtest.h>

#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/whole_file_io.h"
#include "win/shell/change_notify.h"

namespace base {
namespace {

constexpr uint32_t kAll = 0x7F;

class ShortcutLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeTempDirectory(u"shortcut_link_test", &directory_));
    link_ = directory_.AddComponent(u"Kiln.lnk");
    win::TakeShellChangeNotifications();
  }
  void TearDown() override { DeletePath(directory_, /*recursive=*/true); }

  static ShortcutProperties Full() {
    ShortcutProperties properties;
    properties.SetTarget(u"/opt/kiln/kiln");
    properties.SetWorkingDirectory(u"/home/me");
    properties.SetArguments(u"--app=notes \"a b\"");
    properties.SetDescription(u"Notes \u00e9");
    properties.SetIcon(u"/opt/kiln/notes.ico", 3);
    properties.SetAppId(u"Kiln.Notes");
    properties.SetDualMode(true);
    return properties;
  }
  ShortcutProperties Read() {
    ShortcutProperties read;
    EXPECT_TRUE(ResolveShortcutProperties(link_, kAll, &read));
    return read;
  }

  FilePath directory_;
  FilePath link_;
};

TEST_F(ShortcutLinkTest, WrittenLinksReadBack) {
  ASSERT_TRUE(WriteShortcutLink(link_, Full(), kShortcutCreateAlways));
  const ShortcutProperties read = Read();
  EXPECT_EQ(read.options, kAll);
  EXPECT_EQ(read.target, u"/opt/kiln/kiln");
  EXPECT_EQ(read.working_directory, u"/home/me");
  EXPECT_EQ(read.arguments, u"--app=notes \"a b\"");
  EXPECT_EQ(read.description, u"Notes \u00e9");
  EXPECT_EQ(read.icon, u"/opt/kiln/notes.ico");
  EXPECT_EQ(read.icon_index, 3);
  EXPECT_EQ(read.app_id, u"Kiln.Notes");
  EXPECT_TRUE(read.dual_mode);

  std::vector<win::ShellChangeNotification> sent = win::TakeShellChangeNotifications();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event, win::kShcneCreate);  // a new file
  EXPECT_EQ(sent[0].flags, win::kShcnfPathW);
  EXPECT_EQ(sent[0].path, link_.value());
  ASSERT_TRUE(WriteShortcutLink(link_, Full(), kShortcutCreateAlways));
  sent = win::TakeShellChangeNotifications();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event, win::kShcneAssocChanged);  // rewritten
}

TEST_F(ShortcutLinkTest, ResolveReadsOnlyWhatIsAsked) {
  ASSERT_TRUE(WriteShortcutLink(link_, Full(), kShortcutCreateAlways));
  ShortcutProperties read;
  ASSERT_TRUE(ResolveShortcutProperties(link_, ShortcutProperties::kTarget, &read));
  EXPECT_EQ(read.options, ShortcutProperties::kTarget);
  EXPECT_EQ(read.arguments, u"");
  std::u16string target, arguments;
  ASSERT_TRUE(ResolveShortcut(link_, &target, nullptr));
  EXPECT_EQ(target, u"/opt/kiln/kiln");
  ASSERT_TRUE(ResolveShortcut(link_, nullptr, &arguments));
  EXPECT_EQ(arguments, u"--app=notes \"a b\"");
}

TEST_F(ShortcutLinkTest, AMissingAppIdReadsAsTheDefault) {
  ShortcutProperties plain;
  plain.SetTarget(u"/bin/true");
  ASSERT_TRUE(WriteShortcutLink(link_, plain, kShortcutCreateAlways));
  const ShortcutProperties read = Read();
  EXPECT_EQ(read.app_id, kDefaultShortcutAppId);
  EXPECT_FALSE(read.dual_mode);
  EXPECT_EQ(read.working_directory, u"");
}

TEST_F(ShortcutLinkTest, CreatingNeedsATargetAndTouchesNothingWithout) {
  ShortcutProperties no_target;
  no_target.SetArguments(u"x");
  EXPECT_FALSE(WriteShortcutLink(link_, no_target, kShortcutCreateAlways));
  EXPECT_FALSE(WriteShortcutLink(link_, no_target, kShortcutReplaceExisting));
  EXPECT_FALSE(IsExistingPath(link_));
  EXPECT_TRUE(win::TakeShellChangeNotifications().empty());
  EXPECT_FALSE(WriteShortcutLink(link_, Full(), 7));  // no such operation
}

TEST_F(ShortcutLinkTest, UpdateChangesOnlyTheGivenFields) {
  ShortcutProperties update;
  update.SetDescription(u"new description");
  EXPECT_FALSE(WriteShortcutLink(link_, update, kShortcutUpdateExisting));  // no link yet
  const std::string not_a_link = "plain text";
  ASSERT_EQ(WriteWholeFile(link_, not_a_link.data(), static_cast<int>(not_a_link.size())),
            static_cast<int>(not_a_link.size()));
  EXPECT_FALSE(WriteShortcutLink(link_, update, kShortcutUpdateExisting));
  std::string kept;
  ASSERT_TRUE(ReadWholeFile(link_, &kept));
  EXPECT_EQ(kept, not_a_link);  // left as it was

  ASSERT_TRUE(WriteShortcutLink(link_, Full(), kShortcutCreateAlways));
  ASSERT_TRUE(WriteShortcutLink(link_, update, kShortcutUpdateExisting));
  const ShortcutProperties read = Read();
  EXPECT_EQ(read.description, u"new description");
  EXPECT_EQ(read.target, u"/opt/kiln/kiln");
  EXPECT_EQ(read.arguments, u"--app=notes \"a b\"");
  EXPECT_EQ(read.app_id, u"Kiln.Notes");
}

TEST_F(ShortcutLinkTest, ReplaceKeepsOnlyTheOldArguments) {
  ASSERT_TRUE(WriteShortcutLink(link_, Full(), kShortcutCreateAlways));
  ShortcutProperties replacement;
  replacement.SetTarget(u"/opt/kiln/kiln2");
  ASSERT_TRUE(WriteShortcutLink(link_, replacement, kShortcutReplaceExisting));
  const ShortcutProperties read = Read();
  EXPECT_EQ(read.target, u"/opt/kiln/kiln2");
  EXPECT_EQ(read.arguments, u"--app=notes \"a b\"");  // copied from the old link
  EXPECT_EQ(read.description, u"");                   // the rest is dropped
  EXPECT_EQ(read.working_directory, u"");
  EXPECT_EQ(read.app_id, kDefaultShortcutAppId);
  EXPECT_FALSE(WriteShortcutLink(directory_.AddComponent(u"none.lnk"), replacement,
                                 kShortcutReplaceExisting));  // nothing to replace
}

TEST_F(ShortcutLinkTest, OpenShellLinkReleasesWhatItHeld) {
  win::IShellLinkW* link = nullptr;
  win::IPersistFile* persist = nullptr;
  ASSERT_TRUE(OpenShellLink(nullptr, &link, &persist));
  ASSERT_NE(link, nullptr);
  ASSERT_NE(persist, nullptr);
  const FilePath missing = directory_.AddComponent(u"missing.lnk");
  EXPECT_FALSE(OpenShellLink(&missing, &link, &persist));
  EXPECT_EQ(link, nullptr);
  EXPECT_EQ(persist, nullptr);
}

}  // namespace
}  // namespace base
