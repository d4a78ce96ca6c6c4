// A real page process: this test program started again as a child of the type, joined by the
// socket pair, with the shared trials, control messages both ways and the shut-down.

#include "runtime_base/process/child_process_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/callback/bind.h"
#include "base/check/test/child_process_tests.h"
#include "base/check/test/child_test_run.h"
#include "base/process/command_line.h"
#include "base/process/test/child_launcher.h"
#include "base/tasks/task_loop.h"
#include "base/trials/trial_registry.h"
#include "base/values/message_reader.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/process/child_process_observer.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/process/test/page_child.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {
namespace {

constexpr char kHostChildVariable[] = "KILN_CHILD_PROCESS_HOST_CHILD";
constexpr uint32_t kAskTrial = MakeMessageType(0x10, 1);
constexpr uint32_t kTrialAnswer = MakeMessageType(0x10, 2);

// --- The child side: a page client that answers the parent's question about a trial. ---

class AnsweringObserver final : public HostMessageObserver {
 public:
  bool OnControlMessageReceived(const HostMessage& message) override {
    if (message.type() != kAskTrial) return false;
    std::string trial;
    base::MessageReader reader(message);
    if (!reader.NextString8(&trial)) return false;
    auto answer = std::make_unique<HostMessage>(kControlRoutingId, kTrialAnswer);
    answer->WriteString8(base::TrialRegistry::GroupNameOf(trial));
    PageProcessThread::Get()->Send(std::move(answer));
    return true;
  }
};

class AnsweringClient final : public PageProcessClientInterface {
 public:
  void OnProcessStarted(PageProcessThread* thread) override { thread->AddObserver(&observer_); }

 private:
  AnsweringObserver observer_;
};

KILN_CHILD_PROCESS_TEST(ChildProcessHostChild, RunsAsAPageProcess) {
  if (getenv(kHostChildVariable) == nullptr)
    GTEST_SKIP() << "runs as a child of ChildProcessHostTest";
  RunAsPageChild<AnsweringClient>();
}

// --- The parent side. ---

// Starts the children as this test program running the child test above.
class TestMainClient final : public ChildTestMainClient {
 public:
  TestMainClient() : ChildTestMainClient("ChildProcessHostChild.RunsAsAPageProcess") {}
};

class Recorder final : public ChildProcessHost::Observer {
 public:
  explicit Recorder(base::LoopRun* run) : run_(run) {}
  void OnChildLaunched(ChildProcessHost*) override { events += "launched "; }
  void OnChildJoined(ChildProcessHost* host) override {
    events += "joined ";
    auto ask = std::make_unique<HostMessage>(kControlRoutingId, kAskTrial);
    ask->WriteString8("KilnSharedTrial");
    host->Send(std::move(ask));
  }
  void OnChildMessage(ChildProcessHost* host, const HostMessage& message) override {
    base::MessageReader reader(message);
    if (message.type() == kTrialAnswer && reader.NextString8(&trial_group)) {
      events += "answered ";
      host->RequestShutDown();
    }
  }
  void OnChildExited(ChildProcessHost*, int code) override {
    events += "exited";
    exit_code = code;
    run_->Quit();
  }

  std::string events;
  std::string trial_group;
  int exit_code = -1;

 private:
  base::LoopRun* run_;
};

// The parent side of one test: the children run the child test above; the host threads run.
class ChildProcessHostTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv(kHostChildVariable, "1", 1);
    SetMainProcessClient(&client_);
    ASSERT_TRUE(threads_.Start());
  }
  void TearDown() override {
    SetMainProcessClient(nullptr);
    unsetenv(kHostChildVariable);
  }

  TestMainClient client_;
  HostThreads threads_;
};

TEST_F(ChildProcessHostTest, APageProcessJoinsSeesTheTrialsAnswersAndEnds) {
  base::TrialRegistry trials(nullptr);
  ASSERT_TRUE(base::TrialRegistry::ForceTrial("KilnSharedTrial", "Wide"));
  base::LoopRun run;
  Recorder recorder(&run);
  ChildProcessHost page(kPageProcessType, &recorder);
  ASSERT_TRUE(page.Launch());
  EXPECT_GT(page.process_id(), 0);
  EXPECT_EQ(page.Describe(), "page process " + std::to_string(page.process_id()));
  run.Run();
  EXPECT_EQ(recorder.events, "launched joined answered exited");
  EXPECT_EQ(recorder.trial_group, "Wide");  // through the segment the greeting carried
  EXPECT_EQ(recorder.exit_code, kChildShutDownExitCode);
  EXPECT_TRUE(page.joined());
  EXPECT_TRUE(page.exited());
}

// Destroying the host closes the channel: the child sees its parent's end and exits on its own.
TEST_F(ChildProcessHostTest, AChildWhoseChannelEndsExitsByItself) {
  auto page = std::make_unique<ChildProcessHost>(kPageProcessType, nullptr);
  ASSERT_TRUE(page->Launch());
  base::LaunchedProcess child = base::Process::Open(page->process_id());
  ASSERT_TRUE(child.IsValid());
  page.reset();
  int code = -1;
  // A child of this process: its exit code is readable through any descriptor of it.
  EXPECT_TRUE(child.AwaitExitWithin(base::Duration::FromSeconds(30), &code));
  EXPECT_EQ(code, kChildOrphanedExitCode);
}

// Records the process-wide notifications; the first one heard may remove another observer.
class TableObserver final : public ChildProcessObserver {
 public:
  void OnChildProcessLaunched(const ChildProcessData& child) override {
    Record("launched", child);
    if (remove_on_launch != nullptr) RemoveChildProcessObserver(remove_on_launch);
  }
  void OnChildProcessExited(const ChildProcessData& child) override { Record("exited", child); }
  void OnChildProcessHostDestroyed(const ChildProcessData& child) override {
    Record("destroyed", child);
  }

  std::string events;
  ChildProcessObserver* remove_on_launch = nullptr;

 private:
  void Record(const char* what, const ChildProcessData& child) {
    events += std::string(what) + " " + std::to_string(child.child_id) + "/" +
              std::to_string(child.process_kind) + "/" + std::to_string(child.process_id) + "; ";
  }
};

// Every child is reported once launched and once ended: when its end is seen, or when its host
// goes first; then its host's destruction. An observer removed during a notification hears
// nothing more.
TEST_F(ChildProcessHostTest, ChildrenAreReportedToTheProcessWideObserversOnceEach) {
  TableObserver table;
  TableObserver removed;
  table.remove_on_launch = &removed;
  AddChildProcessObserver(&table);
  AddChildProcessObserver(&table);  // kept once
  AddChildProcessObserver(&removed);

  base::TrialRegistry trials(nullptr);
  base::LoopRun run;
  Recorder recorder(&run);
  auto ended = std::make_unique<ChildProcessHost>(kPageProcessType, &recorder);
  ASSERT_TRUE(ended->Launch());
  const std::string ended_child =
      std::to_string(ended->child_id()) + "/3/" + std::to_string(ended->process_id()) + "; ";
  run.Run();
  EXPECT_EQ(recorder.events, "launched joined answered exited");
  ended.reset();

  auto dropped = std::make_unique<ChildProcessHost>(kAuxiliaryProcessType, nullptr);
  ASSERT_TRUE(dropped->Launch());
  const std::string dropped_child =
      std::to_string(dropped->child_id()) + "/6/" + std::to_string(dropped->process_id()) + "; ";
  dropped.reset();
  // A host whose child never started.
  auto unstarted = std::make_unique<ChildProcessHost>(kPageProcessType, nullptr);
  const std::string unstarted_child = std::to_string(unstarted->child_id()) + "/3/0; ";
  unstarted.reset();
  RemoveChildProcessObserver(&table);

  EXPECT_EQ(table.events, "launched " + ended_child + "exited " + ended_child + "destroyed " +
                              ended_child + "launched " + dropped_child + "exited " +
                              dropped_child + "destroyed " + dropped_child + "destroyed " +
                              unstarted_child);
  EXPECT_EQ(removed.events, "");
  EXPECT_STREQ(ProcessKindText(kPageProcessKind), "Page");
  EXPECT_STREQ(ProcessKindText(kMainProcessKind), "Main");
  EXPECT_STREQ(ProcessKindText(ProcessKindOfType(kAuxiliaryProcessType)), "Utility");
}

// --- A main process that is killed while its page process runs. ---

constexpr char kMainVariable[] = "KILN_CHILD_PROCESS_HOST_MAIN";

// Writes the page's id to the descriptor named by kMainVariable once the page joined, then waits.
class ReportingObserver final : public ChildProcessHost::Observer {
 public:
  explicit ReportingObserver(int descriptor) : descriptor_(descriptor) {}
  void OnChildJoined(ChildProcessHost* host) override {
    const int32_t id = host->process_id();
    ASSERT_EQ(write(descriptor_, &id, sizeof(id)), static_cast<ssize_t>(sizeof(id)));
  }

 private:
  int descriptor_;
};

KILN_CHILD_PROCESS_TEST(ChildProcessHostMain, KeepsItsPageRunning) {
  const char* descriptor = getenv(kMainVariable);
  if (descriptor == nullptr) GTEST_SKIP() << "runs as a child of ChildProcessHostTest";
  unsetenv(kMainVariable);
  setenv(kHostChildVariable, "1", 1);
  TestMainClient client;
  SetMainProcessClient(&client);
  HostThreads threads;
  ASSERT_TRUE(threads.Start());
  ReportingObserver observer(atoi(descriptor));
  ChildProcessHost page(kPageProcessType, &observer);
  ASSERT_TRUE(page.Launch());
  base::LoopRun run;
  run.Run();  // until this process is killed
}

TEST(ChildProcessHostKillTest, APageProcessEndsWithinASecondOfItsParentsKill) {
  int report[2];
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  base::ChildLaunch main;
  main.Keep(report[1]);
  setenv(kMainVariable, std::to_string(report[1]).c_str(), 1);
  ASSERT_TRUE(main.StartTest("ChildProcessHostMain.KeepsItsPageRunning"));
  unsetenv(kMainVariable);
  close(report[1]);
  int32_t page_id = 0;
  ASSERT_EQ(read(report[0], &page_id, sizeof(page_id)), static_cast<ssize_t>(sizeof(page_id)));
  close(report[0]);
  base::Process page = base::Process::Open(page_id);
  ASSERT_TRUE(page.IsValid());
  base::Process parent = base::Process::Open(static_cast<int32_t>(main.info().process_id()));
  ASSERT_TRUE(parent.Terminate(9, /*wait=*/false));
  // Not our child: the end shows as the descriptor turning readable, not as an exit code.
  pollfd ended = {static_cast<int>(page.SystemHandle()), POLLIN, 0};
  EXPECT_EQ(poll(&ended, 1, 1000), 1) << "the page process outlived its parent by a second";
  EXPECT_EQ(main.AwaitExitCode(), 128 + SIGKILL);
}

// Started without a channel, or with a descriptor that is no channel from its parent, a page
// process says why and ends at once.
TEST(ChildProcessHostRefusalTest, APageProcessWithoutAProperChannelRefusesToStart) {
  const std::string variable = std::string(kHostChildVariable) + "=1";
  const char* const kArguments[][2] = {
      {"--type=page", nullptr},
      {"--type=page", "--channel=2"},
      {"--type=page", "--channel=../3"},
      {"--type=page", "--channel=987"},
  };
  for (const auto& arguments : kArguments) {
    std::vector<std::string> list = {arguments[0]};
    if (arguments[1] != nullptr) list.push_back(arguments[1]);
    SCOPED_TRACE(list.back());
    EXPECT_EQ(
        base::test::RunTestInChild("ChildProcessHostChild.RunsAsAPageProcess", list, {variable}),
        kStartFailedExitCode);
  }
}

// A one-byte message with room for one descriptor beside it.
struct OneDescriptorMessage {
  OneDescriptorMessage() {
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
  }
  OneDescriptorMessage(const OneDescriptorMessage&) = delete;
  OneDescriptorMessage& operator=(const OneDescriptorMessage&) = delete;

  char byte = 0;
  iovec part = {&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr header = {};
};

// Makes, in a process of its own, a socket pair whose peer is that process (not the page
// process's parent) and hands this process one end, open across a later start of a child. The
// maker ends after `linger_ms`, or when `*carrier` is closed if `linger_ms` is negative.
int ChannelFromAnotherProcess(int linger_ms, pid_t* maker, int* carrier) {
  int link[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) != 0) return -1;
  *maker = fork();
  if (*maker == 0) {
    close(link[0]);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) _exit(1);
    OneDescriptorMessage message;
    cmsghdr* header = CMSG_FIRSTHDR(&message.header);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    memcpy(CMSG_DATA(header), &pair[1], sizeof(int));
    if (sendmsg(link[1], &message.header, 0) != 1) _exit(1);
    if (linger_ms >= 0) {
      usleep(linger_ms * 1000);
    } else {
      while (read(link[1], &message.byte, 1) > 0) {
      }
    }
    _exit(0);
  }
  close(link[1]);
  *carrier = link[0];
  OneDescriptorMessage message;
  if (recvmsg(link[0], &message.header, 0) != 1) return -1;
  cmsghdr* header = CMSG_FIRSTHDR(&message.header);
  if (header == nullptr || header->cmsg_type != SCM_RIGHTS) return -1;
  int channel = -1;
  memcpy(&channel, CMSG_DATA(header), sizeof(int));
  return channel;
}

// A channel whose peer is not the page process's parent is refused, with the reason on standard
// error; unless that peer ends meanwhile, as a parent in the middle of ending does after it has
// handed its children on, when the page process ends without a word.
TEST(ChildProcessHostRefusalTest, APeerOtherThanTheParentIsRefusedUnlessItIsEnding) {
  const struct {
    int linger_ms;
    bool reason_told;
  } kCases[] = {{-1, true}, {300, false}};
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.linger_ms);
    pid_t maker = 0;
    int carrier = -1;
    const int channel = ChannelFromAnotherProcess(test_case.linger_ms, &maker, &carrier);
    ASSERT_GE(channel, 3);
    char error_path[] = "/tmp/kiln-refusal-XXXXXX";
    const int error_file = mkstemp(error_path);
    ASSERT_GE(error_file, 0);
    const int saved_error = dup(STDERR_FILENO);
    dup2(error_file, STDERR_FILENO);
    const int code =
        base::test::RunTestInChild("ChildProcessHostChild.RunsAsAPageProcess",
                                   {"--type=page", "--channel=" + std::to_string(channel)},
                                   {std::string(kHostChildVariable) + "=1"});
    dup2(saved_error, STDERR_FILENO);
    close(saved_error);
    close(error_file);
    close(channel);
    close(carrier);
    int status = 0;
    waitpid(maker, &status, 0);
    std::ifstream read_back(error_path);
    std::stringstream told;
    told << read_back.rdbuf();
    unlink(error_path);
    EXPECT_EQ(code, kStartFailedExitCode);
    EXPECT_EQ(told.str().find("is not this process's parent") != std::string::npos,
              test_case.reason_told)
        << told.str();
  }
}

}  // namespace
}  // namespace runtime_base
