// Test support for window tests whose pages run in real page processes: the `kiln` program built
// beside the test binary, and a main-process client that starts page children with plain pages.
//
//   ASSERT_EQ(access(app::test::KilnProgram().c_str(), X_OK), 0);
//   app::test::PlainPages pages;
//   runtime_base::SetMainProcessClient(&pages);   // page children: `kiln` with plain pages
//
// Any thread; the client is not owned by the process clients and must outlive their use.

#ifndef APP_HOST_TEST_KILN_PAGE_PROCESSES_H_
#define APP_HOST_TEST_KILN_PAGE_PROCESSES_H_

#include <unistd.h>

#include <memory>
#include <string>

#include "app/host/application_switches.h"
#include "base/process/command_line.h"
#include "runtime_base/process/process_clients.h"

namespace app::test {

// The `kiln` program in the folder of the running test binary.
inline std::string KilnProgram() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  const std::string self = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
  return self.substr(0, self.rfind('/') + 1) + "kiln";
}

// Page processes run `kiln` with plain pages.
class PlainPages final : public runtime_base::MainProcessClientInterface {
 public:
  std::unique_ptr<runtime_base::MainProcessHost> CreateApplicationHost(
      const runtime_base::ApplicationMainParams&) override {
    return nullptr;
  }
  void AppendChildSwitches(base::CommandLine* line, int32_t) override {
    line->AddBareSwitch(kPlainPageSwitch);
  }
};

}  // namespace app::test

#endif  // APP_HOST_TEST_KILN_PAGE_PROCESSES_H_
