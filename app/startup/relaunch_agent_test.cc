// The relaunch agent as it runs: `kiln` beside this test program is the agent, this test program
// (one of its child tests) the requester and the target. The target records the arguments it got
// and whether the requester was still running when it started, then sets a named event.

#include "app/startup/relaunch_agent.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/api/process/relaunch_handshake.h"
#include "app/api/process/relaunch_request.h"
#include "base/check/test/child_process_tests.h"
#include "base/files/path_keys.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/process/command_line.h"
#include "base/process/test/child_launcher.h"
#include "base/text/utf_conversion.h"
#include "win/kernel/handles.h"
#include "win/kernel/synch.h"

namespace app {
namespace {

// Set in the target's environment (the agent passes its own on).
constexpr char kRecordVariable[] = "KILN_RELAUNCH_TEST_RECORD";
constexpr char kStartedEventVariable[] = "KILN_RELAUNCH_TEST_STARTED";
constexpr char kRequesterVariable[] = "KILN_RELAUNCH_TEST_REQUESTER";
constexpr char kTargetTest[] = "RelaunchChild.Target";
// On the requester's command line.
constexpr char kModeSwitch[] = "relaunch-mode";
constexpr char kRecordSwitch[] = "relaunch-record";
constexpr char kEventSwitch[] = "relaunch-started-event";

constexpr uint32_t kBoundMilliseconds = 60000;

std::string ThisProgram() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::u16string Kiln() {
  const std::string self = ThisProgram();
  return base::ConvertUtf8ToWide(self.substr(0, self.rfind('/') + 1) + "kiln");
}

// True when the process has ended (gone, or a zombie that is not reaped yet).
bool HasEnded(const std::string& process_id) {
  std::string stat;
  if (!base::ReadWholeFile(base::FilePath::FromUtf8Text("/proc/" + process_id + "/stat"), &stat)) {
    return true;
  }
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' ||
         stat[close + 2] == 'X';
}

// The environment that makes this program run only the target, recording into `record`.
void PrepareTargetEnvironment(const std::string& record, const std::string& event) {
  setenv("GTEST_FILTER", kTargetTest, 1);
  setenv("GTEST_BRIEF", "1", 1);
  setenv(kRecordVariable, record.c_str(), 1);
  setenv(kStartedEventVariable, event.c_str(), 1);
}

// The target: the requester's state, then its arguments after the program, each ended by NUL.
KILN_CHILD_PROCESS_TEST(RelaunchChild, Target) {
  const char* record = getenv(kRecordVariable);
  if (record == nullptr) GTEST_SKIP() << "runs as the relaunch target only";
  const char* requester = getenv(kRequesterVariable);
  std::string text = requester == nullptr ? "none" : HasEnded(requester) ? "ended" : "running";
  text += '\n';
  const std::vector<std::u16string> arguments = base::ReadProcessArguments();
  for (size_t i = 1; i < arguments.size(); ++i)
    text += base::ConvertWideToUtf8(arguments[i]) + '\0';
  ASSERT_TRUE(base::WriteWholeFile(base::FilePath::FromUtf8Text(record), text.data(),
                                   static_cast<int>(text.size())) == static_cast<int>(text.size()));
  const std::u16string event = base::ConvertUtf8ToWide(getenv(kStartedEventVariable));
  const win::HANDLE started = win::OpenEventW(win::kEventModifyState, 0, event.c_str());
  ASSERT_GT(started, 0);
  win::SetEvent(started);
  win::CloseHandle(started);
}

// The agent this process started (its only child), once it is ready: it has taken its parent and
// is waiting for this process to end.
void AwaitAgentReady() {
  std::string children;
  const std::string pid = std::to_string(getpid());
  ASSERT_TRUE(base::ReadWholeFile(
      base::FilePath::FromUtf8Text("/proc/" + pid + "/task/" + pid + "/children"), &children));
  const int32_t agent = atoi(children.c_str());
  ASSERT_GT(agent, 0) << children;
  const std::u16string name = MakeRelaunchEventName(agent);
  const win::HANDLE ready = win::CreateEventW(nullptr, 1, 0, name.c_str());
  ASSERT_GT(ready, 0);
  EXPECT_EQ(win::WaitForSingleObject(ready, kBoundMilliseconds), win::kWaitObject0);
  win::CloseHandle(ready);
}

// The requester: asks for the relaunch of this program (mode "request": through RequestRelaunch
// with awkward arguments; "bare": without agent or target arguments), then ends.
KILN_CHILD_PROCESS_TEST(RelaunchChild, Requester) {
  if (!base::IsChildTestRun()) GTEST_SKIP() << "runs as a child of RelaunchAgentTest";
  base::CommandLine line;
  line.LoadFromArgumentList(base::ReadProcessArguments());
  const std::string mode = line.SwitchValueNarrow(kModeSwitch);
  const std::string event = line.SwitchValueNarrow(kEventSwitch);
  PrepareTargetEnvironment(line.SwitchValueNarrow(kRecordSwitch), event);
  setenv(kRequesterVariable, std::to_string(getpid()).c_str(), 1);
  const std::u16string self = base::ConvertUtf8ToWide(ThisProgram());
  const auto start = std::chrono::steady_clock::now();
  if (mode == "request") {
    ASSERT_TRUE(
        base::OverridePathForKey(base::kPathExecutableFile, base::FilePath(Kiln()), true, false));
    EXPECT_TRUE(RequestRelaunch({self, u"a b", u"", u"---", u"q\"uote\\", u"--type=page"}));
  } else {
    EXPECT_TRUE(StartRelaunchAgent(base::FilePath(Kiln()), {}, {self}));
  }
  // The requester waits at most one second for the agent.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  AwaitAgentReady();
  // The agent waits for this process: the target has not started.
  const std::u16string started_name = base::ConvertUtf8ToWide(event);
  const win::HANDLE started = win::OpenEventW(win::kSynchronize, 0, started_name.c_str());
  ASSERT_GT(started, 0);
  EXPECT_EQ(win::WaitForSingleObject(started, 200), win::kWaitTimeout);
  win::CloseHandle(started);
  base::FinishChildTest();
}

class RelaunchAgentTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.CreateUnique());
    record_ = base::ConvertWideToUtf8(scratch_.path().AddAsciiComponent("record").value());
    event_name_ = u"Local\\kiln-relaunch-test-" +
                  base::ConvertUtf8ToWide(std::to_string(getpid()) + "-" + std::to_string(next_++));
    started_ = win::CreateEventW(nullptr, 1, 0, event_name_.c_str());
    ASSERT_GT(started_, 0);
  }
  void TearDown() override {
    if (started_ > 0) win::CloseHandle(started_);
    for (const char* name :
         {"GTEST_FILTER", "GTEST_BRIEF", kRecordVariable, kStartedEventVariable}) {
      unsetenv(name);
    }
  }

  // Runs the requester child in `mode` and waits for it.
  void RunRequester(const char* mode) {
    base::ChildLaunch requester;
    requester.command_line().AddSwitchAscii(kModeSwitch, mode);
    requester.command_line().AddSwitchAscii(kRecordSwitch, record_);
    requester.command_line().AddSwitch(kEventSwitch, event_name_);
    ASSERT_TRUE(requester.StartTest("RelaunchChild.Requester"));
    EXPECT_EQ(requester.AwaitExitCode(), base::kChildTestPassed);
  }

  // Waits for the target's start; its record: the first line, then its arguments.
  void AwaitTarget(std::string* requester, std::vector<std::string>* arguments) {
    ASSERT_EQ(win::WaitForSingleObject(started_, kBoundMilliseconds), win::kWaitObject0);
    std::string text;
    ASSERT_TRUE(base::ReadWholeFile(base::FilePath::FromUtf8Text(record_), &text));
    const size_t end = text.find('\n');
    ASSERT_NE(end, std::string::npos);
    *requester = text.substr(0, end);
    for (size_t at = end + 1; at < text.size();) {
      const size_t nul = text.find('\0', at);
      ASSERT_NE(nul, std::string::npos);
      arguments->push_back(text.substr(at, nul - at));
      at = nul + 1;
    }
  }

  static int next_;
  base::TemporaryDirectory scratch_;
  std::string record_;
  std::u16string event_name_;
  win::HANDLE started_ = 0;
};

int RelaunchAgentTest::next_ = 0;

// Through RequestRelaunch: the target starts once the requester has ended, with its arguments as
// given (the empty one, a later separator and a process-type switch included).
TEST_F(RelaunchAgentTest, TheTargetStartsAfterTheRequesterEnded) {
  RunRequester("request");
  std::string requester;
  std::vector<std::string> arguments;
  AwaitTarget(&requester, &arguments);
  EXPECT_EQ(requester, "ended");
  EXPECT_EQ(arguments, (std::vector<std::string>{"a b", "", "---", "q\"uote\\", "--type=page"}));
}

// [program, agent argument, separator, target program]: the agent waits for its parent and starts
// the target without arguments.
TEST_F(RelaunchAgentTest, ABareListStartsTheTargetWithoutArguments) {
  RunRequester("bare");
  std::string requester;
  std::vector<std::string> arguments;
  AwaitTarget(&requester, &arguments);
  EXPECT_EQ(requester, "ended");
  EXPECT_TRUE(arguments.empty());
}

// A requester that ended before the agent looked: the agent does not wait (this process, its
// parent, runs on) and starts the target at once.
TEST_F(RelaunchAgentTest, ARequesterAlreadyGoneIsNotWaitedFor) {
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  PrepareTargetEnvironment(record_, base::ConvertWideToUtf8(event_name_));
  const std::u16string parent =
      kRelaunchParentSwitch + base::ConvertUtf8ToWide(std::to_string(gone));
  ASSERT_TRUE(StartRelaunchAgent(base::FilePath(Kiln()), {parent},
                                 {base::ConvertUtf8ToWide(ThisProgram()), u"now"}));
  std::string requester;
  std::vector<std::string> arguments;
  AwaitTarget(&requester, &arguments);
  EXPECT_EQ(requester, "none");
  EXPECT_EQ(arguments, std::vector<std::string>{"now"});
}

// Argument lists the agent refuses with 1, before it signals or waits.
TEST_F(RelaunchAgentTest, WrongArgumentListsEndWithOne) {
  const std::vector<std::vector<std::u16string>> kCases = {
      {u"--type=relauncher"},
      {u"--type=relauncher", u"---"},
      // Nothing after the separator.
      {u"--type=relauncher", u"--relaunch-parent=1", u"---"},
      // The process type is right, but the agent argument is not second.
      {u"---", u"--type=relauncher", u"x", u"y"},
  };
  for (const auto& arguments : kCases) {
    base::ChildLaunch agent;
    for (const std::u16string& argument : arguments) {
      agent.command_line().AddArgumentUtf8(base::ConvertWideToUtf8(argument));
    }
    SCOPED_TRACE(base::ConvertWideToUtf8(agent.command_line().FullText(false)));
    ASSERT_TRUE(agent.Start(Kiln()));
    EXPECT_EQ(agent.AwaitExitCode(), 1);
  }
}

}  // namespace
}  // namespace app
