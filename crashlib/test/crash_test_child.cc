#include "crashlib/test/crash_test_child.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/check/deliberate_fault.h"
#include "base/process/command_line.h"
#include "base/text/utf_conversion.h"

namespace crashlib::test {
namespace {

constexpr char kReadySwitch[] = "crash-test-ready-fd";
constexpr char kReleaseSwitch[] = "crash-test-release-fd";

// Adds handle_segv=0 to the sanitizer options in `variable`, keeping what they hold.
[[maybe_unused]] void KeepSanitizerOutOfSignals(const char* variable) {
  const char* options = getenv(variable);
  const std::string own =
      options != nullptr && options[0] != '\0' ? std::string(options) + ":" : "";
  if (own.find("handle_segv=0") == std::string::npos) {
    setenv(variable, (own + "handle_segv=0").c_str(), 1);
  }
}

int DescriptorSwitch(const char* name) {
  return atoi(base::ConvertWideToUtf8(ChildSwitch(name)).c_str());
}

}  // namespace

TestChild::TestChild() = default;

TestChild::~TestChild() {
  for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) {
    if (fd >= 0) close(fd);
  }
}

bool TestChild::Start(const std::string& test_name,
                      const std::vector<std::pair<std::string, std::u16string>>& switches) {
#if defined(KILN_SANITIZER_BUILD)
  // The children's crashes are theirs to handle: the sanitizers keep out of fatal signals (the
  // children inherit the variables; this process has read its own already).
  for (const char* variable : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) KeepSanitizerOutOfSignals(variable);
#endif
  if (pipe2(ready_, O_CLOEXEC) != 0 || pipe2(release_, O_CLOEXEC) != 0) return false;
  launch_.Keep(ready_[1]);
  launch_.Keep(release_[0]);
  launch_.command_line().AddSwitchAscii(kReadySwitch, std::to_string(ready_[1]));
  launch_.command_line().AddSwitchAscii(kReleaseSwitch, std::to_string(release_[0]));
  for (const auto& [name, value] : switches) launch_.command_line().AddSwitch(name, value);
  const bool started = launch_.StartTest(test_name);
  pid_ = launch_.info().process_id();
  close(ready_[1]);
  close(release_[0]);
  ready_[1] = release_[0] = -1;
  return started;
}

bool TestChild::AwaitReady() {
  pollfd ready = {ready_[0], POLLIN, 0};
  int polled;
  while ((polled = poll(&ready, 1, 60000)) < 0 && errno == EINTR) {
  }
  char byte = 0;
  return polled == 1 && read(ready_[0], &byte, 1) == 1;
}

void TestChild::Release() {
  const char byte = 'r';
  if (write(release_[1], &byte, 1) != 1) {
    // The child is gone; its exit code tells the test.
  }
}

int TestChild::AwaitExitCode() { return launch_.AwaitExitCode(); }

std::u16string ChildSwitch(const std::string& name) {
  base::CommandLine line;
  line.LoadFromArgumentList(base::ReadProcessArguments());
  return line.SwitchValue(name);
}

void SignalReady() {
  const char byte = 'r';
  if (write(DescriptorSwitch(kReadySwitch), &byte, 1) != 1) _exit(90);
}

void AwaitRelease() {
  char byte = 0;
  while (read(DescriptorSwitch(kReleaseSwitch), &byte, 1) < 0 && errno == EINTR) {
  }
}

KILN_FAULTS_ON_PURPOSE void CrashHereOnPurpose() {
  volatile uintptr_t address = 0;
  *reinterpret_cast<volatile int*>(address) = 1;
}

void WaitInNamedFunction() {
  SignalReady();
  AwaitRelease();
  asm volatile("" ::: "memory");  // keeps this frame from being folded into its caller
}

}  // namespace crashlib::test
