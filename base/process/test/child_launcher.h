// Starting a child process in tests: this test program again, running one test of its own, or
// any other program; through the system's process creation with a list of kept descriptors.
//
//   base::ChildLaunch child;
//   child.Keep(segment_fd);
//   child.command_line().AddSwitchAscii("trial-segment-handle", std::to_string(segment_fd));
//   ASSERT_TRUE(child.StartTest("TrialSharingChild.SeesTheSegment"));
//   EXPECT_EQ(child.AwaitExitCode(), base::kChildTestPassed);
//
// A child test skips itself unless the switch kChildTestSwitch is on its command line, and ends
// its process with kChildTestPassed when all its checks held. For one thread.

#ifndef BASE_PROCESS_TEST_CHILD_LAUNCHER_H_
#define BASE_PROCESS_TEST_CHILD_LAUNCHER_H_

#include <string>
#include <vector>

#include "base/process/child_process_info.h"
#include "base/process/command_line.h"
#include "base/process/process_exit_classification.h"

namespace base {

inline constexpr char kChildTestSwitch[] = "kiln-child-test";
inline constexpr int kChildTestPassed = 33;

class ChildLaunch {
 public:
  ChildLaunch();
  ~ChildLaunch();

  // Adds a descriptor the child keeps under its number.
  void Keep(int fd) { kept_.push_back(fd); }
  // Gives the child these descriptors as its standard input or output.
  void SetStdin(int fd) { stdin_fd_ = fd; }
  void SetStdout(int fd) { stdout_fd_ = fd; }
  // The child's command line; StartTest fills in the program and the test selection.
  CommandLine& command_line() { return command_line_; }

  // Starts this test program running `test_name` alone.
  bool StartTest(const std::string& test_name);
  // Starts `program` with the arguments already on the command line.
  bool Start(const std::u16string& program);

  // Waits for the end; the exit status, or 128 + the signal that ended the child.
  int AwaitExitCode();
  // Waits for the end and classifies it.
  ExitClassification AwaitClassification(int32_t* exit_code);

  ChildProcessInfo& info() { return info_; }

 private:
  void AwaitEnd();

  CommandLine command_line_;
  std::vector<int> kept_;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  ChildProcessInfo info_;
};

// In a child test: true when it runs as a child (else the test should skip).
bool IsChildTestRun();
// Ends a child test's process with kChildTestPassed when the test had no failure.
void FinishChildTest();

}  // namespace base

#endif  // BASE_PROCESS_TEST_CHILD_LAUNCHER_H_
