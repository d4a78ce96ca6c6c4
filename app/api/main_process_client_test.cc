#include "app/api/main_process_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/api/application/page_preferences.h"
#include "app/api/content_registration_client.h"
#include "app/api/page_process_client.h"
#include "app/api/session/test/test_pages.h"
#include "app/host/application_switches.h"
#include "app/host/page_permissions.h"
#include "base/callback/bind.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/values/json_reader.h"
#include "runtime_base/process/process_types.h"
#include "win/shell/recent_documents.h"

namespace app {
namespace {

class MainProcessClientTest : public testing::Test {
 protected:
  void SetUp() override { base::CommandLine::InitProcessInstance(); }
  void TearDown() override { StoreSchemeListForChildren({}); }

  base::CommandLine PageLine() {
    base::FilePath program;
    EXPECT_TRUE(base::GetPathForKey(kChildProgramPathKey, &program));
    base::CommandLine line(program);
    line.AddSwitchAscii(runtime_base::kProcessTypeSwitch, runtime_base::kPageProcessType);
    return line;
  }
};

TEST_F(MainProcessClientTest, TheKeepProcessFlagKeepsOneNavigationOnly) {
  MainProcessClient client;
  auto site = runtime_base::SiteInstance::ForUrl(runtime_base::ParsedUrl("https://a.test/"));
  const runtime_base::ParsedUrl elsewhere("https://b.test/");
  EXPECT_TRUE(client.DecideNavigationInstance(site.get(), 1, elsewhere));
  SetKeepProcessOnce();
  EXPECT_FALSE(client.DecideNavigationInstance(site.get(), 1, elsewhere));
  EXPECT_TRUE(client.DecideNavigationInstance(site.get(), 1, elsewhere)) << "only once";
  EXPECT_FALSE(client.DecideNavigationInstance(
      site.get(), 1, runtime_base::ParsedUrl("kiln-application://main/")));
  client.SetChildFlags(2, {true, false, false});
  EXPECT_FALSE(client.DecideNavigationInstance(site.get(), 2,
                                               runtime_base::ParsedUrl("https://a.test:8/x")));
  EXPECT_TRUE(client.DecideNavigationInstance(site.get(), 2, elsewhere));
}

TEST_F(MainProcessClientTest, OpenRequestsFollowTheChildFlags) {
  MainProcessClient client;
  EXPECT_EQ(client.GetChildFlags(9).keep_navigations, false);
  EXPECT_EQ(client.GetChildFlags(9).guest, false);
  EXPECT_EQ(client.GetChildFlags(9).refuse_new_pages, false);
  struct Case {
    ChildFlags flags;
    bool answer;
  } cases[] = {
      {{false, false, false}, false},  // left to the script side: refused natively for now
      {{true, false, false}, true},   {{true, true, true}, true},
      {{false, true, false}, true},   {{false, true, true}, false},
  };
  for (const Case& c : cases) {
    client.SetChildFlags(3, c.flags);
    bool forward = true;
    EXPECT_EQ(client.DecideOpenRequest(3, &forward), c.answer);
    if (c.answer) {
      EXPECT_FALSE(forward);
    }
  }
  bool forward = true;
  EXPECT_FALSE(client.DecideOpenRequest(77, &forward)) << "an unprepared child";
  client.OnChildHostDestroyed(3);
  EXPECT_FALSE(client.GetChildFlags(3).keep_navigations);
  client.OnChildLaunched(4, 4242);
  EXPECT_EQ(client.ProcessIdOf(4), 4242);
  client.OnChildExited(4);
  EXPECT_EQ(client.ProcessIdOf(4), 0);
}

TEST_F(MainProcessClientTest, PageProcessesGetTheStoredSchemesOnlyWhenThereAreAny) {
  MainProcessClient client;
  base::CommandLine plain = PageLine();
  client.AppendChildSwitches(&plain, 1);
  EXPECT_FALSE(plain.HasNamedSwitch(kSecureSchemesSwitch)) << "an empty list adds no switch";
  StoreSchemeListForChildren({"notes", "docs"});
  base::CommandLine with = PageLine();
  client.AppendChildSwitches(&with, 1);
  EXPECT_EQ(with.SwitchValueNarrow(kSecureSchemesSwitch), "notes,docs");
}

TEST_F(MainProcessClientTest, ChildFlagsComeFromThePagesPreferences) {
  struct Case {
    const char* preferences;
    bool keep_navigations, guest, refuse_new_pages;
  } cases[] = {
      {"{}", false, false, false},
      {R"({"sandbox": true})", true, false, false},
      {R"({"nativeWindowOpen": true, "disablePopups": true})", false, true, true},
      // Only booleans count.
      {R"({"nativeWindowOpen": 1, "disablePopups": "yes"})", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preferences);
    TestPage page(/*process_id=*/31);
    std::unique_ptr<base::Value> options = base::ReadJson(c.preferences);
    base::ValueDictionary* dictionary = nullptr;
    ASSERT_TRUE(options && options->AsDictionary(&dictionary));
    PagePreferences::CreateFromValues(&page, std::move(*dictionary->Clone()));
    MainProcessClient client;
    EXPECT_EQ(client.GetPageForChild(31), &page);
    EXPECT_EQ(client.GetPageForChild(32), nullptr);
    const ChildFlags flags = ChildFlagsOfPage(client.GetPageForChild(31));
    EXPECT_EQ(flags.keep_navigations, c.keep_navigations);
    EXPECT_EQ(flags.guest, c.guest);
    EXPECT_EQ(flags.refuse_new_pages, c.refuse_new_pages);
  }
  const ChildFlags none = ChildFlagsOfPage(nullptr);
  EXPECT_FALSE(none.keep_navigations || none.guest || none.refuse_new_pages);
}

TEST_F(MainProcessClientTest, PageProcessesGetTheApplicationIdAndThePagesSwitches) {
  MainProcessClient client;
  TestPage page(/*process_id=*/41);
  base::ValueDictionary options;
  options.StoreBooleanForKey(page_preference_keys::kSandbox, true);
  PagePreferences::CreateFromValues(&page, std::move(options));
  base::CommandLine before = PageLine();
  client.AppendChildSwitches(&before, 41);
  EXPECT_FALSE(before.HasNamedSwitch(kAppUserModelIdSwitch)) << "no id set yet";
  EXPECT_FALSE(before.HasNamedSwitch(kAppPathSwitch)) << "no application object";
  EXPECT_TRUE(before.HasNamedSwitch(page_preference_switches::kSandbox));
  base::CommandLine pageless = PageLine();
  client.AppendChildSwitches(&pageless, 42);
  EXPECT_FALSE(pageless.HasNamedSwitch(page_preference_switches::kSandbox));

  ASSERT_EQ(win::SetCurrentProcessExplicitAppUserModelID(u"Kiln.Test.Notes"), win::kSOk);
  base::CommandLine after = PageLine();
  client.AppendChildSwitches(&after, 42);
  EXPECT_EQ(after.SwitchValue(kAppUserModelIdSwitch), u"Kiln.Test.Notes");
}

// A child's permission request goes to its page's record: without a page or a record it is refused
// without asking; otherwise status 0 alone grants.
TEST_F(MainProcessClientTest, AChildsPermissionIsAskedForItsPageOnly) {
  std::vector<PermissionRequest> asked;
  int32_t status = 0;
  SetPagePermissionHandler(
      [&asked, &status](const PermissionRequest& request, base::Callback<void(int32_t)> answer) {
        asked.push_back(request);
        answer.RunOnce(status);
      });
  MainProcessClient client;
  auto ask = [&client](int32_t child) {
    std::optional<bool> granted;
    client.RequestChildPermission(
        child,
        base::BindOnce([](std::optional<bool>* out, bool value) { *out = value; }, &granted));
    return granted;
  };
  TestPage page(/*process_id=*/61);
  PagePreferences::CreateFromValues(&page, base::ValueDictionary());
  EXPECT_EQ(ask(60), false) << "no page";
  EXPECT_EQ(ask(61), false) << "a page without its record";
  EXPECT_TRUE(asked.empty());

  AttachPageHostRecord(&page, std::make_unique<PageHostRecord>("https://a.test"));
  const struct {
    int32_t status;
    bool granted;
  } cases[] = {{0, true}, {1, false}, {2, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    status = c.status;
    asked.clear();
    EXPECT_EQ(ask(61), c.granted);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, kPermissionDesktopAlert);
    EXPECT_EQ(asked[0].origin, "https://a.test");
  }
  SetPagePermissionHandler(nullptr);
  asked.clear();
  EXPECT_EQ(ask(61), true) << "without a handler the application's own pages are granted";
  AttachPageHostRecord(&page, nullptr);
  EXPECT_EQ(FindPageHostRecord(&page), nullptr);
  EXPECT_EQ(FindPageHostRecord(nullptr), nullptr);
}

TEST(MainProcessClientDeathTest, AChildOfAnotherProgramIsAFatalTrap) {
  base::CommandLine::InitProcessInstance();
  MainProcessClient client;
  base::CommandLine other(base::FilePath(u"/bin/true"));
  EXPECT_DEATH(client.AppendChildSwitches(&other, 1), "a child process would run /bin/true");
}

TEST(ContentRegistrationClientTest, FirstSwitchVersionsArePaddedToFourPieces) {
  struct Case {
    const char* version;
    const char* padded;
  } cases[] = {
      {"", "10.0.999.999"},       {"7", "7.0.999.999"},   {"7.1", "7.1.999.999"},
      {"7.1.2", "7.1.2.999"},     {"7.1.2.3", "7.1.2.3"}, {" 7 . . 1 ", "7.1.999.999"},
      {"1.2.3.4.5", "1.2.3.4.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    PluginRecord record = MakeFirstSwitchPluginRecord(u"/p/plugin.so", c.version);
    EXPECT_EQ(record.version, c.padded);
    EXPECT_EQ(record.permissions, 0x3Fu);
    EXPECT_EQ(record.mime_entries.size(), 2u);
  }
}

TEST(ContentRegistrationClientTest, PluginsAndSchemesFromSwitches) {
  base::CommandLine line;
  line.LoadFromArgumentList({u"kiln", u"--plugin-load-path=/p/a.so", u"--plugin-load-version=3",
                             u"--widget-addon-path=/no/such/file", u"--widget-addon-version=2.0",
                             u"--secure-schemes=a, b,,c", u"--cors-enabled-schemes=caf\u00e9"});
  ContentRegistrationClient client(&line);
  std::vector<PluginRecord> plugins;
  client.AddPlugins(&plugins);
  ASSERT_EQ(plugins.size(), 2u) << "the add-on's file does not exist";
  EXPECT_EQ(plugins[0].path, u"/p/a.so");
  EXPECT_EQ(plugins[0].version, "3.0.999.999");
  EXPECT_TRUE(plugins[1].is_builtin);
  SchemeLists lists;
  client.AddSchemes(&lists);
  EXPECT_EQ(lists.standard, std::vector<std::string>{"kiln-application"});
  EXPECT_EQ(lists.secure, (std::vector<std::string>{"a", "b", "c", "kiln-fs"}));
  EXPECT_TRUE(lists.cors_enabled.empty()) << "a value that is not ASCII adds nothing";

  base::CommandLine existing;
  existing.LoadFromArgumentList(
      {u"kiln", u"--widget-addon-path=/bin/sh", u"--widget-addon-version=2.0"});
  plugins.clear();
  ContentRegistrationClient(&existing).AddPlugins(&plugins);
  ASSERT_EQ(plugins.size(), 2u);
  EXPECT_EQ(plugins[0].version, "2.0");
  EXPECT_EQ(plugins[0].permissions, 3u);
}

}  // namespace
}  // namespace app
