// Test support for tests that start this test program again as a page process: the child side
// runs a page client through the application main routine; the main side's client starts
// children that run one named test of this program.
//
//   TEST(MyPage, RunsAsThePage) {
//     if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs as a child of MyTest";
//     runtime_base::RunAsPageChild<MyPageClient>();
//   }
//   ...
//   runtime_base::ChildTestMainClient client("MyPage.RunsAsThePage");  // the main side
//
// The child ends its process with the main routine's result and never returns to the test.
// Main thread of the process.

#ifndef RUNTIME_BASE_PROCESS_TEST_PAGE_CHILD_H_
#define RUNTIME_BASE_PROCESS_TEST_PAGE_CHILD_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/process/command_line.h"
#include "runtime_base/process/application_main.h"
#include "runtime_base/process/process_clients.h"

namespace runtime_base {

// A delegate whose page process runs a `Client`.
template <typename Client>
class PageChildDelegate final : public MainDelegateInterface {
 public:
  PageProcessClientInterface* CreatePageProcessClient() override { return &client_; }

 private:
  Client client_;
};

// Runs the application main routine with `delegate` and ends the process with its result.
[[noreturn]] void RunApplicationMainAndExit(MainDelegateInterface* delegate);

template <typename Client>
[[noreturn]] void RunAsPageChild() {
  PageChildDelegate<Client> delegate;
  RunApplicationMainAndExit(&delegate);
}

// A main-process client without an application host whose children run `child_test`.
class ChildTestMainClient : public MainProcessClientInterface {
 public:
  explicit ChildTestMainClient(std::string child_test) : child_test_(std::move(child_test)) {}

  std::unique_ptr<MainProcessHost> CreateApplicationHost(const ApplicationMainParams&) override {
    return nullptr;
  }
  void AppendChildSwitches(base::CommandLine* line, int32_t) override {
    line->AddSwitchAscii("gtest_filter", child_test_);
  }

 private:
  std::string child_test_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_TEST_PAGE_CHILD_H_
