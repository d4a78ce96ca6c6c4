// Starting child processes with real children: handle lists, jobs, waits, users, the shell form
// and the launch records.

#include "base/process/child_process_start.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/process/process_activity_hooks.h"
#include "base/process/test/child_launcher.h"
#include "base/text/utf_conversion.h"
#include "win/kernel/jobs.h"
#include "win/kernel/synch.h"
#include "win/kernel/user_tokens.h"

namespace base {
namespace {

// What the activity hooks saw during one test; the hooks run on the starting threads.
struct Seen {
  std::mutex mutex;
  std::vector<std::pair<int64_t, std::u16string>> launches;
  std::vector<std::pair<int32_t, int>> exits;
};
Seen* g_seen = nullptr;

void NoWait(LockActivityRecord*, const void*, int64_t) {}
void NoEnd(LockActivityRecord*) {}
void SeeExit(int32_t process_id, int exit_code) {
  std::lock_guard<std::mutex> held(g_seen->mutex);
  g_seen->exits.emplace_back(process_id, exit_code);
}
void SeeLaunch(int64_t process_id, std::u16string_view line) {
  std::lock_guard<std::mutex> held(g_seen->mutex);
  g_seen->launches.emplace_back(process_id, std::u16string(line));
}
void SeeShellLaunch(int64_t process_id, std::u16string_view program, std::u16string_view args) {
  std::lock_guard<std::mutex> held(g_seen->mutex);
  g_seen->launches.emplace_back(process_id, std::u16string(program) + u"|" + std::u16string(args));
}
constexpr ProcessActivityHooks kSeeingHooks = {&NoWait, &NoEnd, &SeeExit, &SeeLaunch,
                                               &SeeShellLaunch};

class ChildProcessStartTest : public testing::Test {
 protected:
  void SetUp() override {
    g_seen = &seen_;
    previous_ = GetProcessActivityHooks();
    InstallProcessActivityHooks(&kSeeingHooks);
  }
  void TearDown() override {
    InstallProcessActivityHooks(previous_);
    g_seen = nullptr;
  }

  Seen seen_;
  const ProcessActivityHooks* previous_ = nullptr;
};

// A line that runs a shell script.
CommandLine Shell(const std::string& script) {
  CommandLine line(FilePath(u"/bin/sh"));
  line.AddArgumentUtf8("-c");
  line.AddArgumentUtf8(script);
  return line;
}

// A line that runs this test program's descriptor check as a child, expecting exactly `fds`.
CommandLine DescriptorCheck(const std::string& fds) {
  CommandLine line(FilePath(u"/proc/self/exe"));
  line.AddSwitchAscii("gtest_filter", "LaunchChild.HasExactlyTheExpectedDescriptors");
  line.AddBareSwitch(kChildTestSwitch);
  line.AddSwitchAscii("expected-fds", fds);
  return line;
}

// The descriptors of this process that a child inheriting everything inheritable keeps.
std::string InheritableDescriptors() {
  std::string list;
  DIR* directory = opendir("/proc/self/fd");
  int own = dirfd(directory);
  while (dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    int fd = atoi(entry->d_name);
    if (fd == own || (fcntl(fd, F_GETFD) & FD_CLOEXEC)) continue;
    list += (list.empty() ? "" : ",") + std::to_string(fd);
  }
  closedir(directory);
  return list;
}

int ExitCodeOf(const LaunchedProcess& process) {
  int code = -1;
  EXPECT_TRUE(process.AwaitExit(&code));
  return code;
}

TEST_F(ChildProcessStartTest, AnEmptyListKeepsOnlyTheStandardStreamsEvenWithInherit) {
  int open_pipe[2];
  ASSERT_EQ(pipe(open_pipe), 0);  // inheritable: a plain inherit would pass it on
  std::vector<win::HANDLE> none;
  ProcessStartOptions options;
  options.handles_to_inherit = &none;
  options.inherit_handles = true;
  LaunchedProcess child = StartChildProcessFromCommandLine(DescriptorCheck("0,1,2"), options);
  ASSERT_TRUE(child.IsValid());
  EXPECT_EQ(ExitCodeOf(child), kChildTestPassed);
  close(open_pipe[0]);
  close(open_pipe[1]);
}

// Two threads start children at the same time: one hands each child its own descriptor through a
// list, the other inherits everything inheritable. Neither kind of child may see the other's
// descriptors: the list is applied per start and never marks the descriptor in this process.
TEST_F(ChildProcessStartTest, ListsApplyToTheirOwnStartWhileAnotherThreadStarts) {
  constexpr int kStartsPerThread = 8;
  int kept[2];
  ASSERT_EQ(pipe2(kept, O_CLOEXEC), 0);
  const std::string inheritable = InheritableDescriptors();
  std::atomic<int> ready{0};
  std::atomic<int> listed_passed{0};
  std::atomic<int> plain_passed{0};
  auto wait_for_both = [&ready] {
    ready.fetch_add(1);
    while (ready.load() < 2) std::this_thread::yield();
  };
  std::thread listing([&] {
    wait_for_both();
    std::vector<win::HANDLE> list = {kept[1]};
    ProcessStartOptions options;
    options.handles_to_inherit = &list;
    for (int i = 0; i < kStartsPerThread; ++i) {
      LaunchedProcess child = StartChildProcessFromCommandLine(
          DescriptorCheck("0,1,2," + std::to_string(kept[1])), options);
      int code = -1;
      if (child.IsValid() && child.AwaitExit(&code) && code == kChildTestPassed) ++listed_passed;
    }
  });
  std::thread inheriting([&] {
    wait_for_both();
    ProcessStartOptions options;
    options.inherit_handles = true;
    for (int i = 0; i < kStartsPerThread; ++i) {
      LaunchedProcess child =
          StartChildProcessFromCommandLine(DescriptorCheck(inheritable), options);
      int code = -1;
      if (child.IsValid() && child.AwaitExit(&code) && code == kChildTestPassed) ++plain_passed;
    }
  });
  listing.join();
  inheriting.join();
  EXPECT_EQ(listed_passed.load(), kStartsPerThread);
  EXPECT_EQ(plain_passed.load(), kStartsPerThread);
  // The listed descriptor is still close-on-exec here.
  EXPECT_TRUE(fcntl(kept[1], F_GETFD) & FD_CLOEXEC);
  close(kept[0]);
  close(kept[1]);
  EXPECT_EQ(seen_.launches.size(), 2u * kStartsPerThread);
}

TEST_F(ChildProcessStartTest, AFailedJobAssignmentKillsTheChildAndFails) {
  win::HANDLE not_a_job = win::CreateEventW(nullptr, 1, 0, nullptr);
  ASSERT_GT(not_a_job, 0);
  const FilePath marker(u"/tmp/kiln-job-marker-" + ConvertUtf8ToWide(std::to_string(getpid())));
  ProcessStartOptions options;
  options.job = not_a_job;
  LaunchedProcess child = StartChildProcessFromCommandLine(
      Shell("touch " + ConvertWideToUtf8(marker.value())), options);
  EXPECT_FALSE(child.IsValid());
  // The child was killed (its end recorded with exit code 1) before its program ran, and it is
  // gone: nothing was launched, nothing was touched.
  ASSERT_EQ(seen_.exits.size(), 1u);
  EXPECT_EQ(seen_.exits[0].second, 1);
  EXPECT_EQ(kill(seen_.exits[0].first, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_TRUE(seen_.launches.empty());
  EXPECT_NE(access(ConvertWideToUtf8(marker.value()).c_str(), F_OK), 0);
  win::CloseHandle(not_a_job);
}

TEST_F(ChildProcessStartTest, AJobGathersItsProcessesInOneGroup) {
  win::HANDLE job = win::CreateJobObjectW(nullptr, nullptr);
  ASSERT_GT(job, 0);
  ProcessStartOptions options;
  options.job = job;
  // Each child reports its own group through its exit code's relation to the expected group.
  LaunchedProcess first = StartChildProcessFromCommandLine(Shell("exit 0"), options);
  ASSERT_TRUE(first.IsValid());
  const int group = win::GetJobGroupId(job);
  EXPECT_EQ(group, first.Id());
  LaunchedProcess second = StartChildProcessFromCommandLine(
      Shell("test \"$(ps -o pgid= -p $$ | tr -d ' ')\" = " + std::to_string(group)), options);
  ASSERT_TRUE(second.IsValid());
  EXPECT_EQ(ExitCodeOf(second), 0);
  EXPECT_EQ(ExitCodeOf(first), 0);
  win::CloseHandle(job);
}

TEST_F(ChildProcessStartTest, WaitReturnsAfterTheEndAndStillOwnsTheHandle) {
  ProcessStartOptions options;
  options.wait = true;
  LaunchedProcess child = StartChildProcessFromCommandLine(Shell("sleep 0.2; exit 7"), options);
  ASSERT_TRUE(child.IsValid());
  int code = -1;
  // A poll, not a wait: the process must have ended already.
  EXPECT_TRUE(child.AwaitExitWithin(Duration::FromMilliseconds(-1), &code));
  EXPECT_EQ(code, 7);
  EXPECT_GT(child.Id(), 0);
}

TEST_F(ChildProcessStartTest, LaunchesAreRecordedWithTheirCommandLines) {
  CommandLine line = Shell("exit 3");
  LaunchedProcess child = StartChildProcessFromCommandLine(line, ProcessStartOptions());
  ASSERT_TRUE(child.IsValid());
  ASSERT_EQ(seen_.launches.size(), 1u);
  EXPECT_EQ(seen_.launches[0].first, child.Id());
  EXPECT_EQ(seen_.launches[0].second, u"/bin/sh -c \"exit 3\"");
  EXPECT_EQ(ExitCodeOf(child), 3);

  // A program that cannot run starts nothing and records nothing.
  EXPECT_FALSE(StartChildProcessFromCommandLine(CommandLine(FilePath(u"/nonexistent/kiln")),
                                                ProcessStartOptions())
                   .IsValid());
  EXPECT_EQ(seen_.launches.size(), 1u);
}

TEST_F(ChildProcessStartTest, StandardHandlesAndDirectoryReachTheChild) {
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  ProcessStartOptions options;
  options.standard_input = 0;
  options.standard_output = output[1];
  options.standard_error = 2;
  options.current_directory = FilePath(u"/tmp");
  options.start_hidden = true;
  options.empty_desktop = true;
  LaunchedProcess child = StartChildProcessFromCommandLine(Shell("pwd"), options);
  ASSERT_TRUE(child.IsValid());
  close(output[1]);
  char text[64] = {};
  EXPECT_GT(read(output[0], text, sizeof(text) - 1), 0);
  EXPECT_STREQ(text, "/tmp\n");
  close(output[0]);
  EXPECT_EQ(ExitCodeOf(child), 0);
}

TEST_F(ChildProcessStartTest, AUserTokenGivesTheUsersEnvironment) {
  win::HANDLE token = win::kNullHandle;
  ASSERT_TRUE(win::OpenProcessToken(win::GetCurrentProcess(), win::kTokenQuery, &token));
  passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  setenv("KILN_ONLY_IN_THE_CALLER", "1", 1);
  ProcessStartOptions options;
  options.user_token = token;
  LaunchedProcess child =
      StartChildProcessFromCommandLine(Shell(std::string("test \"$HOME\" = '") + me->pw_dir +
                                             "' && test -z \"$KILN_ONLY_IN_THE_CALLER\""),
                                       options);
  unsetenv("KILN_ONLY_IN_THE_CALLER");
  ASSERT_TRUE(child.IsValid());
  EXPECT_EQ(ExitCodeOf(child), 0);
  win::CloseHandle(token);
}

// Starting as another user with the privilege to change ids (the test runs as the superuser)
// runs the child as that user; without it the start fails.
TEST_F(ChildProcessStartTest, AnotherUsersTokenNeedsThePrivilege) {
  passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' on this system";
  const uid_t nobody_uid = nobody->pw_uid;
  win::HANDLE other = win::kNullHandle;
  ASSERT_TRUE(win::CreateUserTokenForName(u"nobody", &other));
  win::HANDLE root = win::kNullHandle;
  ASSERT_TRUE(win::CreateUserTokenForName(u"root", &root));
  win::HANDLE unknown = win::kNullHandle;
  EXPECT_FALSE(win::CreateUserTokenForName(u"no-such-user-of-kiln", &unknown));
  EXPECT_EQ(win::GetLastError(), win::kErrorNoSuchUser);

  if (geteuid() == 0) {
    ProcessStartOptions options;
    options.user_token = other;
    LaunchedProcess child = StartChildProcessFromCommandLine(
        Shell("test \"$(id -u)\" = " + std::to_string(nobody_uid) + " && test \"$USER\" = nobody"),
        options);
    ASSERT_TRUE(child.IsValid());
    EXPECT_EQ(ExitCodeOf(child), 0);
  }
  // Without the privilege: a process that is not the superuser tries to start as root.
  pid_t helper = fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    if (geteuid() == 0 && (setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
                           setresuid(nobody_uid, nobody_uid, nobody_uid) != 0)) {
      _exit(2);
    }
    ProcessStartOptions options;
    options.user_token = root;
    LaunchedProcess child = StartChildProcessFromCommandLine(Shell("exit 0"), options);
    _exit(!child.IsValid() && win::GetLastError() == win::kErrorPrivilegeNotHeld ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(helper, &status, 0), helper);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  win::CloseHandle(other);
  win::CloseHandle(root);
}

TEST_F(ChildProcessStartTest, TheShellFormStartsTheProgramDirectly) {
  CommandLine line = Shell("exit 5");
  ProcessStartOptions options;
  options.wait = true;
  options.start_hidden = true;
  LaunchedProcess child = StartProcessThroughShell(line, options);
  ASSERT_TRUE(child.IsValid());
  int code = -1;
  EXPECT_TRUE(child.AwaitExitWithin(Duration::FromMilliseconds(-1), &code));
  EXPECT_EQ(code, 5);
  ASSERT_EQ(seen_.launches.size(), 1u);
  EXPECT_EQ(seen_.launches[0].second, u"/bin/sh|-c \"exit 5\"");

  EXPECT_FALSE(
      StartProcessThroughShell(CommandLine(FilePath(u"/nonexistent/kiln")), ProcessStartOptions())
          .IsValid());
  EXPECT_EQ(seen_.launches.size(), 1u);
}

}  // namespace
}  // namespace base
