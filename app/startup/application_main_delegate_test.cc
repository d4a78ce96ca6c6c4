// The start-up delegate's decisions, as tables over command lines and environments, and its hooks
// and factories on the process's own state.

#include "app/startup/application_main_delegate.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/api/main_process_client.h"
#include "app/api/page_runtime_client.h"
#include "app/api/sandboxed_page_client.h"
#include "app/api/utility_process_client.h"
#include "app/host/application_switches.h"
#include "app/startup/process_argument_list.h"
#include "base/files/path_keys.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/application_trust_store.h"
#include "runtime_base/process/embedder_client.h"
#include "runtime_base/process/process_types.h"

namespace app {
namespace {

base::CommandLine LineOf(const std::vector<std::string>& arguments) {
  std::vector<std::u16string> wide = {u"/usr/bin/kiln"};
  for (const std::string& argument : arguments) wide.push_back(base::ConvertUtf8ToWide(argument));
  base::CommandLine line;
  line.LoadFromArgumentList(wide);
  return line;
}

TEST(ApplicationMainDelegateTest, LoggingNeedsTheSwitchOrTheVariable) {
  std::unique_ptr<base::ProcessEnvironment> environment = base::ProcessEnvironment::Create();
  const struct {
    std::vector<std::string> arguments;
    bool variable;
    int32_t destinations;
    bool only_fatal;
  } kCases[] = {
      {{}, false, 0, true},
      {{"--enable-logging"}, false, base::kLogToSystemDebugLog, false},
      {{}, true, base::kLogToSystemDebugLog, false},
      {{"--Enable-Logging", "app"}, true, base::kLogToSystemDebugLog, false},
      {{"--enable-logging-later"}, false, 0, true},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::PrintToString(test.arguments) + (test.variable ? " +variable" : ""));
    if (test.variable) {
      environment->Write(kLoggingVariable, "");  // only being set counts
    } else {
      environment->Erase(kLoggingVariable);
    }
    const StartupLogging logging = ChooseStartupLogging(LineOf(test.arguments), environment.get());
    EXPECT_EQ(logging.settings.destinations, test.destinations);
    EXPECT_EQ(logging.settings.log_file, nullptr);
    EXPECT_EQ(logging.only_fatal, test.only_fatal);
  }
  environment->Erase(kLoggingVariable);
}

TEST(ApplicationMainDelegateTest, TheMainProcessGetsItsPageSwitches) {
  const struct {
    std::vector<std::string> given;
    std::vector<std::string> added;
  } kCases[] = {
      {{}, {kRuntimePageSwitch, kAlwaysAddedSwitch}},
      {{"--plain-pages"}, {kPlainPageCompanionSwitch, kAlwaysAddedSwitch}},
      {{"--keep-default-switches"}, {kAlwaysAddedSwitch}},
      {{"--keep-default-switches", "--plain-pages"}, {kAlwaysAddedSwitch}},
  };
  const std::vector<std::string> kPageSwitches = {kRuntimePageSwitch, kPlainPageCompanionSwitch,
                                                  kAlwaysAddedSwitch};
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::PrintToString(test.given));
    base::CommandLine line = LineOf(test.given);
    AppendDefaultPageSwitches(&line);
    for (const std::string& name : kPageSwitches) {
      const bool expected =
          std::find(test.added.begin(), test.added.end(), name) != test.added.end();
      EXPECT_EQ(line.HasNamedSwitch(name), expected) << name;
    }
  }
}

TEST(ApplicationMainDelegateTest, PageClientAndProcessKindsFollowTheSwitches) {
  const struct {
    std::vector<std::string> arguments;
    PageClientKind kind;
    bool main_process;
  } kCases[] = {
      {{}, PageClientKind::kPlain, true},
      {{"--page-runtime"}, PageClientKind::kScriptRuntime, true},
      {{"--plain-pages"}, PageClientKind::kPlain, true},
      {{"--plain-pages", "--page-runtime"}, PageClientKind::kPlain, true},
      {{"--type=page", "--page-runtime"}, PageClientKind::kScriptRuntime, false},
      {{"--type=page", "--page-runtime", "--node-integration=true"},
       PageClientKind::kScriptRuntime,
       false},
      // A page whose preferences say sandbox, or say no runtime, gets the sandboxed client.
      {{"--type=page", "--page-runtime", "--enable-sandbox"}, PageClientKind::kPlain, false},
      {{"--type=page", "--page-runtime", "--node-integration=false"},
       PageClientKind::kPlain,
       false},
      {{"--type=page", "--page-runtime", "--no-sandbox", "--enable-sandbox"},
       PageClientKind::kPlain,
       false},
      {{"--type=relauncher"}, PageClientKind::kPlain, false},
      // A type that is not pure ASCII is no type at all.
      {{"--type=p\xC3\xA4ge"}, PageClientKind::kPlain, true},
      {{"--type="}, PageClientKind::kPlain, true},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::PrintToString(test.arguments));
    const base::CommandLine line = LineOf(test.arguments);
    EXPECT_EQ(ChoosePageClientKind(line), test.kind);
    EXPECT_EQ(IsMainProcess(line), test.main_process);
  }
}

TEST(ApplicationMainDelegateTest, FactoriesKeepTheNewestClientOfEachKind) {
  base::CommandLine::InitProcessInstance();
  ApplicationMainDelegate delegate;
  runtime_base::MainProcessClientInterface* first = delegate.CreateMainProcessClient();
  ASSERT_NE(dynamic_cast<MainProcessClient*>(first), nullptr);
  runtime_base::MainProcessClientInterface* second = delegate.CreateMainProcessClient();
  EXPECT_EQ(delegate.main_process_client(), second);
  // This test program's command line has neither page switch: the plain client.
  EXPECT_NE(dynamic_cast<SandboxedPageClient*>(delegate.CreatePageProcessClient()), nullptr);
  runtime_base::PageProcessClientInterface* page = delegate.CreatePageProcessClient();
  EXPECT_EQ(delegate.page_process_client(), page);
  delegate.CreateAuxiliaryProcessClient();
  runtime_base::AuxiliaryProcessClientInterface* auxiliary =
      delegate.CreateAuxiliaryProcessClient();
  EXPECT_EQ(delegate.auxiliary_process_client(), auxiliary);
  runtime_base::HostMessage message(1, 2);
  EXPECT_FALSE(delegate.auxiliary_process_client()->OnMessageReceived(message));

  // The relaunch type is the application's: the agent refuses this program's (empty) argument
  // list with 1. Other types are not the application's.
  runtime_base::ApplicationMainParams params{&delegate, nullptr, nullptr, nullptr, 0};
  ClearProcessArgumentList();
  EXPECT_EQ(delegate.RunProcessType(kRelaunchProcessType, params), 1);
  EXPECT_EQ(delegate.RunProcessType("relauncher2", params), runtime_base::kNotThisProcessType);
  EXPECT_EQ(delegate.RunProcessType(runtime_base::kPageProcessType, params),
            runtime_base::kNotThisProcessType);
}

// OnStartup on this process: without the logging switch or variable only fatal messages pass and
// nothing has a destination; the application's embedder client is registered; the path provider
// answers no application key.
TEST(ApplicationMainDelegateTest, StartupQuietsLoggingAndRegistersTheClient) {
  base::CommandLine::InitProcessInstance();
  unsetenv(kLoggingVariable);
  ApplicationMainDelegate delegate;
  int exit_code = 17;
  EXPECT_FALSE(delegate.OnStartup(&exit_code));
  // The start-up left the trust store waiting to open the user's real file: later tests of this
  // program must neither read nor write it.
  runtime_base::ApplicationTrustStore::Get().Open(base::FilePath());
  EXPECT_EQ(exit_code, 17);
  EXPECT_EQ(base::LogDestinations, 0);
  EXPECT_EQ(base::GetLogSeverityThreshold(), base::kLogFatal);
  EXPECT_TRUE(base::HeaderShowsProcessId);
  EXPECT_FALSE(base::HeaderShowsThreadId);
  ASSERT_NE(runtime_base::GetEmbedderClient(), nullptr);
  EXPECT_EQ(runtime_base::GetEmbedderClient(), delegate.embedder_client());
  EXPECT_EQ(runtime_base::GetEmbedderClient()->ProductName(), "kiln");
  // The application's provider answers its keys: the first is the module's directory.
  base::FilePath path, module_directory;
  EXPECT_TRUE(base::GetPathForKey(base::kPathFirstApplicationKey, &path));
  EXPECT_TRUE(base::GetPathForKey(base::kPathModuleDirectory, &module_directory));
  EXPECT_EQ(path, module_directory);

  // PrepareProcess sets the preset variable when it is missing and keeps a value it finds.
  unsetenv(kPresetVariable);
  delegate.PrepareProcess();
  ASSERT_NE(getenv(kPresetVariable), nullptr);
  EXPECT_STREQ(getenv(kPresetVariable), kPresetValue);
  setenv(kPresetVariable, "elsewhere", 1);
  delegate.PrepareProcess();
  EXPECT_STREQ(getenv(kPresetVariable), "elsewhere");
  // This test program is a main process: its line got the page switches.
  EXPECT_TRUE(base::CommandLine::OfThisProcess()->HasNamedSwitch(kRuntimePageSwitch));
  EXPECT_TRUE(base::CommandLine::OfThisProcess()->HasNamedSwitch(kAlwaysAddedSwitch));
}

}  // namespace
}  // namespace app
