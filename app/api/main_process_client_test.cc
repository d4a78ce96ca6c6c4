#include "app/api/main_process_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/api/content_registration_client.h"
#include "app/api/plugins/document_viewer_support.h"
#include "app/api/network/registered_names.h"
#include "app/api/page_process_client.h"
#include "app/api/session/page_preferences.h"
#include "app/api/session/test/test_pages.h"
#include "app/host/application_switches.h"
#include "app/host/page_permissions.h"
#include "base/callback/bind.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/tasks/task_loop.h"
#include "base/values/json_reader.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/threads/host_threads.h"
#include "win/shell/recent_documents.h"

namespace app {
namespace {

class MainProcessClientTest : public testing::Test {
 protected:
  // The explicit application id is process-wide: earlier tests of the program may have set one.
  void SetUp() override {
    base::CommandLine::InitProcessInstance();
    win::ResetCurrentProcessExplicitAppUserModelIDForTesting();
  }
  void TearDown() override {
    StoreSchemeListForChildren({});
    win::ResetCurrentProcessExplicitAppUserModelIDForTesting();
  }

  base::CommandLine PageLine() {
    base::FilePath program;
    EXPECT_TRUE(base::GetPathForKey(kChildProgramPathKey, &program));
    base::CommandLine line(program);
    line.AddSwitchAscii(runtime_base::kProcessTypeSwitch, runtime_base::kPageProcessType);
    return line;
  }
};

// Whether `client` gives a navigation of `page`, rendering in `current`, to `url` a new instance.
bool Moves(MainProcessClient* client, runtime_base::HostedPage* page,
           runtime_base::SiteProcessGroup* current, const char* url) {
  base::RefPtr<runtime_base::SiteProcessGroup> next;
  client->DecideNavigationInstance(page, nullptr, current, runtime_base::ParsedUrl(url), &next);
  return next != nullptr;
}

TEST_F(MainProcessClientTest, TheKeepProcessFlagKeepsOneNavigationOnly) {
  MainProcessClient client;
  TestPage page(/*process_id=*/1);
  auto site = runtime_base::SiteProcessGroup::ForUrl(runtime_base::ParsedUrl("https://a.test/"), 1);
  EXPECT_TRUE(Moves(&client, &page, site.get(), "https://b.test/"));
  SetKeepProcessOnce();
  EXPECT_FALSE(Moves(&client, &page, site.get(), "https://b.test/"));
  EXPECT_TRUE(Moves(&client, &page, site.get(), "https://b.test/")) << "only once";
  EXPECT_FALSE(Moves(&client, &page, site.get(), "kiln-application://main/"));
  auto kept = runtime_base::SiteProcessGroup::ForUrl(runtime_base::ParsedUrl("https://a.test/"), 2);
  client.SetChildFlags(2, {true, false, false});
  EXPECT_FALSE(Moves(&client, &page, kept.get(), "https://a.test:8/x"));
  EXPECT_TRUE(Moves(&client, &page, kept.get(), "https://b.test/"));
}

// Step by step: the application's scheme stays; a child without the keep-navigations flag moves
// unless it has the guest flag and its page is a live page view's (a plain page here is not);
// otherwise only another site moves.
TEST_F(MainProcessClientTest, TheChildsFlagsDecideWhetherTheSiteIsAsked) {
  struct Case {
    ChildFlags flags;
    const char* url;
    bool moves;
  } cases[] = {
      {{false, false, false}, "https://a.test/same", true},
      {{false, false, false}, "https://b.test/", true},
      {{false, false, false}, "kiln-application://main/", false},
      {{true, false, false}, "https://a.test:444/same", false},
      {{true, false, false}, "https://b.test/", true},
      {{true, false, false}, "http://a.test/", true},
      {{true, true, false}, "https://a.test/same", false},
      {{false, true, false}, "https://a.test/same", true},  // not a live page view's page
      {{false, true, true}, "https://b.test/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    MainProcessClient client;
    TestPage page(/*process_id=*/5);
    auto site =
        runtime_base::SiteProcessGroup::ForUrl(runtime_base::ParsedUrl("https://a.test/"), 5);
    client.SetChildFlags(5, c.flags);
    EXPECT_EQ(
        client.ShouldUseNewInstance(&page, nullptr, site.get(), runtime_base::ParsedUrl(c.url)),
        c.moves);
  }
}

// A moving navigation's new child is recorded as its page's until the child's host goes, and the
// new instance names a child no host has yet.
TEST_F(MainProcessClientTest, AMovingNavigationRecordsItsPageUnderTheNewChild) {
  MainProcessClient client;
  // A process id far above any child id this program hands out, so the new child never has it.
  constexpr int kOldChild = 70000;
  TestPage page(/*process_id=*/kOldChild);
  auto site =
      runtime_base::SiteProcessGroup::ForUrl(runtime_base::ParsedUrl("https://a.test/"), kOldChild);
  base::RefPtr<runtime_base::SiteProcessGroup> next;
  client.DecideNavigationInstance(&page, nullptr, site.get(),
                                  runtime_base::ParsedUrl("https://b.test/x"), &next);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->site_url().text(), "https://b.test/");
  EXPECT_GT(next->child_id(), 0);
  EXPECT_NE(next->child_id(), kOldChild);
  EXPECT_EQ(client.GetPageForChild(next->child_id()), &page);
  EXPECT_EQ(client.GetPageForChild(kOldChild), nullptr)
      << "the old child has no preference record to find it";
  client.OnChildHostDestroyed(next->child_id());
  EXPECT_EQ(client.GetPageForChild(next->child_id()), nullptr);
}

// The client holds a new instance until a task of the main thread's has run.
TEST_F(MainProcessClientTest, ANewInstanceIsHeldUntilAMainThreadTaskRan) {
  runtime_base::HostThreads threads;
  ASSERT_TRUE(threads.Start());
  MainProcessClient client;
  TestPage page(/*process_id=*/8);
  auto site = runtime_base::SiteProcessGroup::ForUrl(runtime_base::ParsedUrl("https://a.test/"), 8);
  base::RefPtr<runtime_base::SiteProcessGroup> next;
  client.DecideNavigationInstance(&page, nullptr, site.get(),
                                  runtime_base::ParsedUrl("https://b.test/"), &next);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->HasOneRef());
  base::LoopRun run;
  // Posted after the client's task, so it runs after it.
  ASSERT_TRUE(runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                             base::BindOnce(&base::LoopRun::Quit, &run)));
  run.Run();
  EXPECT_TRUE(next->HasOneRef());
  client.OnChildHostDestroyed(next->child_id());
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
      {{false, false, false}, false},  // without an application object: refused
      {{true, false, false}, true},   {{true, true, true}, true},
      {{false, true, false}, true},   {{false, true, true}, false},
  };
  for (const Case& c : cases) {
    client.SetChildFlags(3, c.flags);
    bool forward = true;
    EXPECT_EQ(client.DecideOpenRequest(3, 1, runtime_base::ParsedUrl("https://a.test/"), "", 3, {},
                                       nullptr, &forward),
              c.answer);
    if (c.answer) {
      EXPECT_FALSE(forward);
    }
  }
  bool forward = true;
  EXPECT_FALSE(client.DecideOpenRequest(77, 1, runtime_base::ParsedUrl("https://a.test/"), "", 3,
                                        {}, nullptr, &forward))
      << "an unprepared child";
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

// A stand-in for the scripts' application object: it records what the client hands it and
// keeps the replies it is given.
class RecordingApplication final : public ApplicationScriptClient {
 public:
  void OnCertificateProblem(runtime_base::HostedPageContents* contents, int net_error,
                            const std::string& url,
                            const base::RefPtr<runtime_base::X509Certificate>& certificate,
                            base::Callback<void(bool)> decide) override {
    problems.push_back(url + " " + std::to_string(net_error) +
                       (contents == kContents ? " page" : " other") +
                       (certificate ? " shown" : " unknown"));
    decisions.push_back(std::move(decide));
  }
  void OnClientCertificateChoice(
      runtime_base::HostedPageContents* contents,
      const runtime_base::ClientCertificateRequest& request,
      std::unique_ptr<runtime_base::ClientCertificateReply> reply) override {
    choices.push_back(request.url + " " + std::to_string(request.certificates.size()) +
                      (contents == kContents ? " page" : " other"));
    replies.push_back(std::move(reply));
  }
  std::u16string AppPathText() const override { return path_text; }

  // Never touched: the client passes the page through unchanged.
  static inline runtime_base::HostedPageContents* const kContents =
      reinterpret_cast<runtime_base::HostedPageContents*>(0x40);
  std::u16string path_text = u"/opt/app";
  std::vector<std::string> problems;
  std::vector<base::Callback<void(bool)>> decisions;
  std::vector<std::string> choices;
  std::vector<std::unique_ptr<runtime_base::ClientCertificateReply>> replies;
};

TEST_F(MainProcessClientTest, TheLiveClientIsPublishedAndHoldsTheApplicationObject) {
  ASSERT_EQ(MainProcessClient::Get(), nullptr);
  RecordingApplication object;
  {
    MainProcessClient client;
    base::CommandLine before = PageLine();
    EXPECT_EQ(MainProcessClient::Get(), &client);
    EXPECT_EQ(ServiceRegistry::Get(), &client);
    EXPECT_EQ(client.current_application_object(), nullptr);
    client.AppendChildSwitches(&before, 3);
    EXPECT_FALSE(before.HasNamedSwitch(kAppPathSwitch)) << "no application object";

    client.set_current_application_object(&object);
    base::CommandLine with_object = PageLine();
    client.AppendChildSwitches(&with_object, 3);
    EXPECT_EQ(with_object.SwitchValue(kAppPathSwitch), u"/opt/app");
    RecordingApplication stranger;
    client.ClearCurrentApplicationObject(&stranger);
    EXPECT_EQ(client.current_application_object(), &object) << "only the current one clears";

    {
      // A second client is the published one while it lives; it holds no object of its own.
      MainProcessClient second;
      EXPECT_EQ(MainProcessClient::Get(), &second);
      EXPECT_EQ(second.current_application_object(), nullptr);
    }
    EXPECT_EQ(MainProcessClient::Get(), nullptr) << "the newest's going clears the pointer";
    client.ClearCurrentApplicationObject(&object);
    EXPECT_EQ(client.current_application_object(), nullptr);
  }
  EXPECT_EQ(MainProcessClient::Get(), nullptr);
}

TEST_F(MainProcessClientTest, CertificateQuestionsReachTheApplicationObjectOrAreAnsweredNo) {
  // The client looks only at whether the offered list is empty, so a null entry stands for one.
  const std::vector<base::RefPtr<runtime_base::ClientIdentity>> one_certificate(1);
  struct Case {
    const char* name;
    bool object;
    bool certificates;
    bool forwarded;
  };
  const Case kCases[] = {
      {"object and certificates", true, true, true},
      {"object, empty list", true, false, false},
      {"no object", false, true, false},
      {"neither", false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MainProcessClient client;
    RecordingApplication object;
    if (c.object) client.set_current_application_object(&object);

    std::optional<runtime_base::ClientCertificateChoice> chosen;
    runtime_base::ClientCertificateRequest request{
        "https://a.test/", c.certificates
                               ? one_certificate
                               : std::vector<base::RefPtr<runtime_base::ClientIdentity>>()};
    client.ForwardClientCertificateChoice(
        RecordingApplication::kContents, request,
        std::make_unique<runtime_base::ClientCertificateReply>(base::BindOnce(
            [](std::optional<runtime_base::ClientCertificateChoice>* out,
               runtime_base::ClientCertificateChoice choice) { *out = std::move(choice); },
            &chosen)));
    if (c.forwarded) {
      EXPECT_EQ(object.choices, std::vector<std::string>{"https://a.test/ 1 page"});
      EXPECT_FALSE(chosen.has_value()) << "the object holds the reply";
      object.replies.clear();
    } else {
      EXPECT_TRUE(object.choices.empty());
    }
    ASSERT_TRUE(chosen.has_value()) << "a reply destroyed unanswered answers";
    EXPECT_FALSE(chosen->go_on) << "the load fails";

    std::optional<bool> decided;
    client.ForwardCertificateProblem(
        RecordingApplication::kContents, -202, "https://b.test/", nullptr,
        base::BindOnce([](std::optional<bool>* out, bool allow) { *out = allow; }, &decided));
    if (c.object) {
      EXPECT_EQ(object.problems, std::vector<std::string>{"https://b.test/ -202 page unknown"});
      EXPECT_FALSE(decided.has_value()) << "the object decides";
      object.decisions.at(0).RunOnce(true);
      EXPECT_EQ(decided, std::optional<bool>(true));
    } else {
      EXPECT_EQ(decided, std::optional<bool>(false)) << "refused, never left waiting";
    }
  }
}

TEST_F(MainProcessClientTest, ExtraSchemesAreTheDeclaredNamesThenTheRuntimesOwn) {
  MainProcessClient client;
  std::vector<std::string> schemes{"before"};
  client.AddExtraSchemes(&schemes);
  EXPECT_EQ(schemes, (std::vector<std::string>{"before", kResourcesScheme, kInternalPageScheme}))
      << "none declared";
  SetRegisteredNameList({"notes", "docs"});
  schemes.clear();
  client.AddExtraSchemes(&schemes);
  EXPECT_EQ(schemes,
            (std::vector<std::string>{"notes", "docs", kResourcesScheme, kInternalPageScheme}));
  SetRegisteredNameList({});
}

TEST(ClientCertificateReplyTest, TheFirstAnswerCountsAndAnUnansweredReplyFails) {
  std::vector<std::string> answers;
  auto record = [&answers]() {
    return base::BindOnce(
        [](std::vector<std::string>* out, runtime_base::ClientCertificateChoice choice) {
          out->push_back(choice.go_on ? "go on" : "fail");
        },
        &answers);
  };
  {
    runtime_base::ClientCertificateReply reply(record());
    EXPECT_FALSE(reply.answered());
    reply.Choose(runtime_base::ClientCertificateChoice{true, nullptr});
    EXPECT_TRUE(reply.answered());
    reply.Choose(runtime_base::ClientCertificateChoice{});
  }
  EXPECT_EQ(answers, std::vector<std::string>{"go on"}) << "answered once, nothing at destruction";
  { runtime_base::ClientCertificateReply unanswered(record()); }
  EXPECT_EQ(answers, (std::vector<std::string>{"go on", "fail"}));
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
