// Launch attributes, child process information and exit classification, with real children.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "base/check/test/child_process_tests.h"
#include "base/os/os_description.h"
#include "base/process/child_process_info.h"
#include "base/process/launch_attributes.h"
#include "base/process/process_exit_classification.h"
#include "base/process/test/child_launcher.h"

namespace base {
namespace {

constexpr char kExpectedFdsSwitch[] = "expected-fds";

TEST(LaunchAttributesTest, RecordFormFollowsTheVersionClass) {
  LaunchAttributes modern(kOsClassVista);
  EXPECT_EQ(modern.info().StartupInfo.cb, 112u);
  EXPECT_FALSE(modern.SetAttribute(win::kProcThreadAttributeHandleList, nullptr, 0));
  EXPECT_TRUE(modern.PrepareAttributeList(1));
  EXPECT_NE(modern.info().lpAttributeList, nullptr);
  EXPECT_FALSE(modern.PrepareAttributeList(1));  // one list only
  win::HANDLE keep[] = {2};
  EXPECT_TRUE(modern.SetAttribute(win::kProcThreadAttributeHandleList, keep, sizeof(keep)));
  EXPECT_FALSE(modern.SetAttribute(0x20007, keep, sizeof(keep)));  // unknown attribute

  LaunchAttributes old(kOsClassServer2003);
  EXPECT_EQ(old.info().StartupInfo.cb, 104u);
  EXPECT_FALSE(old.PrepareAttributeList(1));
  EXPECT_EQ(old.info().lpAttributeList, nullptr);
}

TEST(ChildProcessInfoTest, OwnsDuplicatesAndGivesUpHandles) {
  OwnedOsHandle untouched;
  EXPECT_TRUE(DuplicateOwnedHandle(win::kNullHandle, &untouched));
  EXPECT_FALSE(untouched.IsValid());
  OwnedOsHandle bad;
  EXPECT_FALSE(DuplicateOwnedHandle(987654, &bad));
  EXPECT_FALSE(bad.IsValid());

  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  win::PROCESS_INFORMATION raw = {pipe_fds[0], pipe_fds[1], 77, 78};
  ChildProcessInfo copy;
  ASSERT_TRUE(copy.DuplicateFrom(raw));
  EXPECT_NE(copy.process_handle(), pipe_fds[0]);
  EXPECT_EQ(copy.thread_id(), 78u);

  ChildProcessInfo info(std::move(raw));
  EXPECT_TRUE(info.IsValid());
  win::PROCESS_INFORMATION taken = info.Take();
  EXPECT_EQ(taken.hProcess, pipe_fds[0]);
  EXPECT_EQ(taken.dwProcessId, 77u);
  EXPECT_EQ(info.process_id(), 0u);
  EXPECT_EQ(info.thread_id(), 78u);
  EXPECT_TRUE(info.IsValid());  // the thread id is still there
  info.Set(taken);
  EXPECT_EQ(info.TakeThreadHandle(), pipe_fds[1]);
  EXPECT_EQ(info.thread_id(), 0u);
  close(pipe_fds[1]);
  info.Close();
  EXPECT_FALSE(info.IsValid());
  EXPECT_EQ(fcntl(pipe_fds[0], F_GETFD), -1);  // closed with the owner
  copy.Close();
}

// Runs `script` in a shell child and classifies its end.
ExitClassification ClassifyShell(const char* script, int32_t* exit_code) {
  ChildLaunch child;
  child.command_line().AddArgumentUtf8("-c");
  child.command_line().AddArgumentUtf8(script);
  EXPECT_TRUE(child.Start(u"/bin/sh"));
  return child.AwaitClassification(exit_code);
}

TEST(ProcessExitClassificationTest, MapsExitStatusesAndSignals) {
  const struct {
    const char* script;
    ExitClassification expected;
    int32_t exit_code;
  } kCases[] = {
      {"exit 0", kExitNormal, 0},
      {"exit 1", kExitKilled, 1},
      {"exit 8", kExitOutOfMemory, 8},
      {"exit 3", kExitCrashed, 3},
      {"kill -KILL $$", kExitKilled, 128 + SIGKILL},
      {"kill -TERM $$", kExitKilled, 128 + SIGTERM},
      {"kill -SEGV $$", kExitCrashed, 128 + SIGSEGV},
      {"kill -ABRT $$", kExitCrashed, 128 + SIGABRT},
      {"kill -USR1 $$", kExitAbnormal, 128 + SIGUSR1},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.script);
    int32_t exit_code = -1;
    EXPECT_EQ(ClassifyShell(test.script, &exit_code), test.expected);
    EXPECT_EQ(exit_code, test.exit_code);
  }
}

TEST(ProcessExitClassificationTest, ARunningChildAndAnUnreadableEnd) {
  int gate[2];
  ASSERT_EQ(pipe2(gate, O_CLOEXEC), 0);
  ChildLaunch child;
  child.command_line().AddArgumentUtf8("-c");
  child.command_line().AddArgumentUtf8("read line; exit 0");
  child.SetStdin(gate[0]);
  ASSERT_TRUE(child.Start(u"/bin/sh"));
  int32_t exit_code = -1;
  EXPECT_EQ(ClassifyProcessExit(child.info().process_handle(), &exit_code), kExitStillRunning);
  EXPECT_EQ(exit_code, 258);
  ASSERT_EQ(write(gate[1], "go\n", 3), 3);
  EXPECT_EQ(child.AwaitClassification(&exit_code), kExitNormal);
  close(gate[0]);
  close(gate[1]);

  // Not a child of ours, not a process at all: the end is unknown, never "normal".
  int parent = static_cast<int>(syscall(SYS_pidfd_open, getppid(), 0));
  ASSERT_GE(parent, 0);
  exit_code = -1;
  EXPECT_EQ(ClassifyProcessExit(parent, &exit_code), kExitAbnormal);
  EXPECT_EQ(exit_code, 0);
  close(parent);
  EXPECT_EQ(ClassifyProcessExit(win::kNullHandle, nullptr), kExitAbnormal);
  EXPECT_EQ(ClassifyProcessExit(1, nullptr), kExitAbnormal);
}

// The descriptors open in this process, without the one that lists them.
std::set<int> OpenDescriptors() {
  std::set<int> open;
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return open;
  int own = dirfd(directory);
  while (dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    int fd = atoi(entry->d_name);
    if (fd != own) open.insert(fd);
  }
  closedir(directory);
  return open;
}

TEST(LaunchChildTest, KeepsExactlyTheListedDescriptors) {
  int kept_pipe[2];
  int other_pipe[2];
  ASSERT_EQ(pipe2(kept_pipe, O_CLOEXEC), 0);
  ASSERT_EQ(pipe(other_pipe), 0);  // inheritable, but not listed
  ChildLaunch child;
  child.Keep(kept_pipe[1]);
  child.command_line().AddSwitchAscii(kExpectedFdsSwitch, "0,1,2," + std::to_string(kept_pipe[1]));
  ASSERT_TRUE(child.StartTest("LaunchChild.HasExactlyTheExpectedDescriptors"));
  EXPECT_EQ(child.AwaitExitCode(), kChildTestPassed);
  for (int fd : {kept_pipe[0], kept_pipe[1], other_pipe[0], other_pipe[1]}) close(fd);

  // A listed descriptor that is not open makes the launch fail.
  ChildLaunch refused;
  refused.Keep(987654);
  EXPECT_FALSE(refused.StartTest("LaunchChild.HasExactlyTheExpectedDescriptors"));
  // So does a program that cannot run; no child is left behind.
  ChildLaunch missing;
  EXPECT_FALSE(missing.Start(u"/nonexistent/program"));
  EXPECT_FALSE(missing.info().IsValid());
}

KILN_CHILD_PROCESS_TEST(LaunchChild, HasExactlyTheExpectedDescriptors) {
  if (!IsChildTestRun()) GTEST_SKIP() << "runs only as a child of LaunchChildTest";
  CommandLine line;
  line.LoadFromArgumentList(ReadProcessArguments());
  std::set<int> expected;
  std::string list = line.SwitchValueNarrow(kExpectedFdsSwitch);
  for (size_t start = 0; start < list.size();) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    expected.insert(atoi(list.substr(start, comma - start).c_str()));
    start = comma + 1;
  }
  EXPECT_EQ(OpenDescriptors(), expected);
  FinishChildTest();
}

}  // namespace
}  // namespace base
