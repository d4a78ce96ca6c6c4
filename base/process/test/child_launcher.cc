/*
 * Runs a child process for a test and collects how it ended. Start turns the kept descriptors and
 * stream choices into a CreateProcessW call and stores the result in info_; the Await methods then
 * poll the process handle and classify the end. The child side recognises itself by
 * kChildTestSwitch and reports success through its own exit status.
 */
#include "base/process/test/child_launcher.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "base/path/file_path.h"
#include "base/process/launch_attributes.h"
#include "win/kernel/processes.h"

namespace base {

ChildLaunch::ChildLaunch() : command_line_(FilePath(u"child")) {}

// The wait has no time limit, so a child still running holds up the test here.
ChildLaunch::~ChildLaunch() {
  if (info_.process_handle() > 0) AwaitEnd();
}

bool ChildLaunch::StartTest(const std::string& test_name) {
  command_line_.AddSwitchAscii("gtest_filter", test_name);
  command_line_.AddBareSwitch(kChildTestSwitch);
  return Start(u"/proc/self/exe");
}

bool ChildLaunch::Start(const std::u16string& program) {
  LaunchAttributes launch;
  // Must outlive the CreateProcessW call, as the attribute list is given its address.
  std::vector<win::HANDLE> handles(kept_.begin(), kept_.end());
  bool listed =
      handles.empty() || (launch.PrepareAttributeList(1) &&
                          launch.SetAttribute(win::kProcThreadAttributeHandleList, handles.data(),
                                              handles.size() * sizeof(win::HANDLE)));
  if (!listed) return false;
  win::STARTUPINFOEXW* startup = launch.startup_info();
  // The flag covers all three streams at once, so those not chosen are named explicitly:
  // SetStdout(7) alone gives 0, 7 and 2.
  if (stdin_fd_ >= 0 || stdout_fd_ >= 0) {
    startup->StartupInfo.dwFlags |= win::kStartfUseStdHandles;
    startup->StartupInfo.hStdInput = stdin_fd_ >= 0 ? stdin_fd_ : 0;
    startup->StartupInfo.hStdOutput = stdout_fd_ >= 0 ? stdout_fd_ : 1;
    startup->StartupInfo.hStdError = 2;
  }
  std::u16string text = command_line_.FullText(false);
  win::PROCESS_INFORMATION raw = {};
  // With an empty list nothing is kept but the standard streams.
  if (!win::CreateProcessW(program.c_str(), text.data(), nullptr, nullptr,
                           /*inherit_handles=*/handles.empty() ? 0 : 1,
                           handles.empty() ? 0 : win::kExtendedStartupInfoPresent, nullptr, nullptr,
                           &startup->StartupInfo, &raw)) {
    return false;
  }
  info_.Set(raw);
  return true;
}

void ChildLaunch::AwaitEnd() {
  pollfd end = {info_.process_handle(), POLLIN, 0};
  while (poll(&end, 1, -1) < 0 && errno == EINTR) {
  }
}

int ChildLaunch::AwaitExitCode() {
  int32_t code = -1;
  AwaitClassification(&code);
  return code;
}

ExitClassification ChildLaunch::AwaitClassification(int32_t* exit_code) {
  AwaitEnd();
  // Classified before info_ is closed, since this needs the process handle.
  ExitClassification result = ClassifyProcessExit(info_.process_handle(), exit_code);
  info_.Close();
  return result;
}

bool IsChildTestRun() {
  CommandLine line;
  line.LoadFromArgumentList(ReadProcessArguments());
  return line.ContainsSwitch(kChildTestSwitch);
}

void FinishChildTest() {
  // A failed test returns instead, so gtest can print its report and set the status.
  if (!testing::Test::HasFailure()) _exit(kChildTestPassed);
}

}  // namespace base
