#include "base/process/process.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace {

using base::Duration;
using base::Process;

// A child shell that waits for one line on its standard input and exits with it as its code: the
// test decides when it ends by writing the line (or closing the pipe).
class WaitingChild {
 public:
  WaitingChild() {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
    const char* argv[] = {"/bin/sh", "-c", "read code; exit $code", nullptr};
    if (posix_spawn(&pid_, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[0]);
    input_ = pipe_ends[1];
  }
  ~WaitingChild() {
    if (input_ >= 0) close(input_);
    // Reap it if no Process did.
    if (pid_ > 0) waitpid(pid_, nullptr, WNOHANG);
  }

  pid_t pid() const { return pid_; }
  void ExitWith(int code) {
    std::string line = std::to_string(code) + "\n";
    ASSERT_EQ(write(input_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

TEST(ProcessTest, CurrentProcessNeedsNoHandle) {
  Process self = Process::ForSelf();
  EXPECT_TRUE(self.IsValid());
  EXPECT_EQ(self.SystemHandle(), base::kCurrentProcessHandle);
  EXPECT_EQ(self.Id(), getpid());
  Process again = self.Duplicate();
  EXPECT_TRUE(again.IsValid());
  EXPECT_EQ(again.SystemHandle(), base::kCurrentProcessHandle);
  EXPECT_FALSE(self.AwaitExitWithin(Duration(), nullptr));  // never waits for itself
}

TEST(ProcessTest, OpeningAMissingProcessGivesAnInvalidOne) {
  Process missing = Process::Open(0x3FFFFFF0);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.Id(), 0);
  EXPECT_FALSE(missing.Duplicate().IsValid());
  EXPECT_FALSE(missing.Terminate(1, false));
  EXPECT_FALSE(Process().IsValid());
}

TEST(ProcessTest, ChildIsWaitedForWithATimeLimitAndItsExitCodeRead) {
  WaitingChild child;
  ASSERT_GT(child.pid(), 0);
  Process process = Process::Open(child.pid());
  ASSERT_TRUE(process.IsValid());
  EXPECT_GE(process.SystemHandle(), 3);
  EXPECT_EQ(process.Id(), child.pid());

  int code = -1;
  EXPECT_FALSE(process.AwaitExitWithin(Duration(), &code));  // still waiting for its line
  EXPECT_FALSE(process.AwaitExitWithin(Duration::FromMilliseconds(-5), &code));  // polls once
  EXPECT_FALSE(process.AwaitExitWithin(Duration::FromMilliseconds(20), &code));
  EXPECT_EQ(code, -1);

  child.ExitWith(7);
  EXPECT_TRUE(process.AwaitExitWithin(Duration::Max(), &code));
  EXPECT_EQ(code, 7);
  // The code stays readable while the process is held, also through a duplicate.
  Process duplicate = process.Duplicate();
  ASSERT_TRUE(duplicate.IsValid());
  EXPECT_EQ(duplicate.Id(), child.pid());
  code = -1;
  EXPECT_TRUE(duplicate.AwaitExit(&code));
  EXPECT_EQ(code, 7);
  EXPECT_TRUE(process.AwaitExit(nullptr));

  // Closing reaps the ended child.
  process.Close();
  EXPECT_FALSE(process.IsValid());
  errno = 0;
  EXPECT_EQ(waitpid(child.pid(), nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(ProcessTest, TerminatedChildEndsFromTheSignal) {
  WaitingChild child;
  Process process = Process::Open(child.pid());
  ASSERT_TRUE(process.IsValid());
  EXPECT_TRUE(process.Terminate(3, /*wait=*/true));
  int code = 0;
  ASSERT_TRUE(process.AwaitExitWithin(Duration::FromSeconds(0), &code));
  EXPECT_EQ(code, 128 + SIGKILL);
}

TEST(ProcessTest, MovingLeavesTheSourceEmpty) {
  WaitingChild child;
  Process source = Process::Open(child.pid());
  const intptr_t handle = source.SystemHandle();
  Process target(std::move(source));
  EXPECT_FALSE(source.IsValid());
  EXPECT_EQ(target.SystemHandle(), handle);
  Process current = Process::ForSelf();
  Process assigned;
  assigned = std::move(current);
  EXPECT_FALSE(current.IsValid());
  EXPECT_EQ(assigned.Id(), getpid());
  child.ExitWith(0);
  EXPECT_TRUE(target.AwaitExit(nullptr));
}

TEST(ProcessTest, PriorityOfAnotherProcess) {
  WaitingChild child;
  Process process = Process::Open(child.pid());
  ASSERT_TRUE(process.IsValid());
  // The child starts with this process's priority (low when the tests themselves run niced).
  EXPECT_EQ(process.IsLowPriority(), Process::ForSelf().IsLowPriority());
  EXPECT_TRUE(process.SetLowPriority(true));
  EXPECT_TRUE(process.IsLowPriority());
  if (geteuid() == 0) {  // raising a priority again needs the privilege
    EXPECT_TRUE(process.SetLowPriority(false));
    EXPECT_FALSE(process.IsLowPriority());
  }
  child.ExitWith(0);
  EXPECT_TRUE(process.AwaitExit(nullptr));
}

TEST(ProcessTest, ClampToUnsigned32) {
  EXPECT_EQ(base::ClampToUnsigned32(-1), 0u);
  EXPECT_EQ(base::ClampToUnsigned32(0), 0u);
  EXPECT_EQ(base::ClampToUnsigned32(0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(base::ClampToUnsigned32(0x100000000), 0xFFFFFFFFu);
  EXPECT_EQ(base::ClampToUnsigned32(INT64_MAX), 0xFFFFFFFFu);
}

TEST(ProcessDeathTest, ThePseudoHandleIsNeverStored) {
  EXPECT_DEATH(Process{base::kCurrentProcessHandle}, "Process::ForSelf");
}

TEST(ProcessDeathTest, TerminatingTheCurrentProcessEndsItWithTheCode) {
  EXPECT_EXIT(Process::ForSelf().Terminate(42, false), testing::ExitedWithCode(42), "");
  EXPECT_EXIT(base::TerminateCurrentProcess(9), testing::ExitedWithCode(9), "");
}

}  // namespace
