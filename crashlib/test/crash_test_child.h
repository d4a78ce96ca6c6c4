// Child processes for the crash-reporting tests: this test program again, running one child
// test, with a pipe in each direction for deterministic hand-offs, and the crashing function
// those tests look for in dumps.
//
//   crashlib::test::TestChild child;
//   ASSERT_TRUE(child.Start("DumpClientChild.CrashesAfterRegistering", {{"pipe", pipe_name}}));
//   ASSERT_TRUE(child.AwaitReady());        // the child called SignalReady()
//   child.Release();                        // its AwaitRelease() returns
//   EXPECT_EQ(child.AwaitExitCode(), 128 + SIGSEGV);
//
// In the child test: `if (!base::IsChildTestRun()) GTEST_SKIP();`, then ChildSwitch, SignalReady
// and AwaitRelease. For one thread.

#ifndef CRASHLIB_TEST_CRASH_TEST_CHILD_H_
#define CRASHLIB_TEST_CRASH_TEST_CHILD_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "base/process/test/child_launcher.h"

namespace crashlib::test {

class TestChild {
 public:
  TestChild();
  ~TestChild();

  // Starts the child test with the switches given (name, value).
  bool Start(const std::string& test_name,
             const std::vector<std::pair<std::string, std::u16string>>& switches);
  // Waits (at most 60 s) for the child's SignalReady.
  bool AwaitReady();
  // Lets the child's AwaitRelease return.
  void Release();
  // The exit status, or 128 + the signal that ended the child.
  int AwaitExitCode();
  uint32_t pid() const { return pid_; }
  base::ChildLaunch& launch() { return launch_; }

 private:
  base::ChildLaunch launch_;
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  uint32_t pid_ = 0;
};

// In a child: the value of a switch its parent gave.
std::u16string ChildSwitch(const std::string& name);
// In a child: tells the parent it is ready / waits until the parent releases it.
void SignalReady();
void AwaitRelease();

// Writes through a null pointer: the dumps of the tests name this function.
[[gnu::noinline]] void CrashHereOnPurpose();
// Signals ready and waits for the release inside a function of its own name.
[[gnu::noinline]] void WaitInNamedFunction();

}  // namespace crashlib::test

#endif  // CRASHLIB_TEST_CRASH_TEST_CHILD_H_
