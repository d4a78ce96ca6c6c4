// The application main routine with a recording delegate: the hooks in order, the early ends, and
// typed processes (run in child processes, which carry the type on their command lines).

#include "runtime_base/process/application_main.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/check/test/child_process_tests.h"
#include "base/check/test/child_test_run.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/url/scheme_registry.h"

namespace runtime_base {
namespace {

// Set only in the environment of the child runs. It holds the same text as their --type switch, so
// the child can check which type the delegate was asked about.
constexpr char kChildVariable[] = "KILN_APPLICATION_MAIN_CHILD";

using Record = std::vector<std::string>;

// Writes each call into the delegate's record. The vector has no lock: the I/O thread's write
// happens after the main thread's post to it and before the post back that ends the loop, so two
// threads never touch it at once.
class RecordingHost final : public MainProcessHost {
 public:
  RecordingHost(Record* record, bool run_loop) : record_(record), run_loop_(run_loop) {}
  // The code 4 is written whether or not the loop runs. It becomes the process's exit code only
  // when the answer is false; after a loop that ran, the code given to QuitMainLoop counts
  // instead.
  bool PreMainLoop(int* exit_code) override {
    record_->push_back("PreMainLoop");
    *exit_code = 4;
    return run_loop_;
  }
  void MainLoopStarting(MainLoopControl* control) override {
    record_->push_back("MainLoopStarting");
    // Through the I/O thread and back: the loop and the host threads run.
    PostTaskToThread(
        kHostThreadIo, KILN_FROM_HERE, base::BindOnce([this, control] {
          record_->push_back(IsOnHostThread(kHostThreadIo) ? "on the I/O thread" : "elsewhere");
          // The loop is ended from a task on the main thread rather than from the I/O thread, so
          // the 9 comes back only if both threads run their tasks.
          PostTaskToThread(kHostThreadMain, KILN_FROM_HERE,
                           base::BindOnce([control] { control->QuitMainLoop(9); }));
        }));
  }
  void PostMainLoop() override { record_->push_back("PostMainLoop"); }

 private:
  Record* record_;
  bool run_loop_;
};

class RecordingClient final : public MainProcessClientInterface {
 public:
  RecordingClient(Record* record, bool run_loop) : record_(record), run_loop_(run_loop) {}
  std::unique_ptr<MainProcessHost> CreateApplicationHost(const ApplicationMainParams&) override {
    // Notes whether the main routine had already registered this client when it asked for the
    // host; a wrong order shows up as "unregistered" in the record.
    record_->push_back(GetMainProcessClient() == this ? "CreateApplicationHost" : "unregistered");
    // True only if the schemes from AddExtraSchemes were taken into the registry before the host
    // was made.
    if (SchemeRegistry::Get()->IsStandardScheme("kiln-extra-test")) {
      record_->push_back("extra scheme registered");
    }
    return std::make_unique<RecordingHost>(record_, run_loop_);
  }
  void AddExtraSchemes(std::vector<std::string>* schemes) override {
    record_->push_back("AddExtraSchemes");
    schemes->push_back("kiln-extra-test");
    // The space makes this an invalid scheme name, which the first test expects the registry to
    // leave out while it still takes the one before it.
    schemes->push_back("no scheme");
  }

 private:
  Record* record_;
  bool run_loop_;
};

// Owns the record that the client and the host write to through plain pointers, so it has to
// outlive the main routine's run.
class RecordingDelegate final : public MainDelegateInterface {
 public:
  // Gives 5 even when start-up goes on, so a main routine that took the code without looking at
  // the answer would fail the tests that expect 9 or 4.
  bool OnStartup(int* exit_code) override {
    record.push_back("OnStartup");
    *exit_code = 5;
    return stop_at_startup;
  }
  void PrepareProcess() override { record.push_back("PrepareProcess"); }
  int RunProcessType(const std::string& type, const ApplicationMainParams&) override {
    record.push_back("RunProcessType " + type);
    // Only "counted" is a type of the application's own; for other types the main routine goes on
    // to those of the base layer.
    return type == "counted" ? 42 : kNotThisProcessType;
  }
  MainProcessClientInterface* CreateMainProcessClient() override {
    record.push_back("CreateMainProcessClient");
    client = std::make_unique<RecordingClient>(&record, run_loop);
    // The delegate keeps the client, as factories must; the main routine gets a plain pointer that
    // stays good after it returns.
    return client.get();
  }

  Record record;
  bool stop_at_startup = false;
  bool run_loop = true;
  std::unique_ptr<RecordingClient> client;
};

int RunMain(RecordingDelegate* delegate) {
  StartupRecord startup = {};
  InitializeStartupRecord(&startup);
  ApplicationMainParams params{delegate, nullptr, &startup, nullptr, 0};
  return ApplicationMain(params);
}

// Three different codes are in play: 5 from OnStartup, 4 from PreMainLoop and 9 from QuitMainLoop.
// Getting 9 shows that the first two were passed over and the loop really ran.
TEST(ApplicationMainTest, TheMainProcessRunsTheHooksInOrder) {
  RecordingDelegate delegate;
  EXPECT_EQ(RunMain(&delegate), 9);
  EXPECT_EQ(delegate.record,
            (Record{"OnStartup", "PrepareProcess", "CreateMainProcessClient", "AddExtraSchemes",
                    "CreateApplicationHost", "extra scheme registered", "PreMainLoop",
                    "MainLoopStarting", "on the I/O thread", "PostMainLoop"}));
  EXPECT_FALSE(SchemeRegistry::Get()->IsStandardScheme("no scheme")) << "refused by the registry";
  // The client and the main thread's runner are taken back before the routine returns, which lets
  // the later tests run it again in the same process.
  EXPECT_EQ(GetMainProcessClient(), nullptr);
  EXPECT_EQ(GetHostThreadRunner(kHostThreadMain), nullptr);
}

TEST(ApplicationMainTest, StartupAndTheHostMayEndTheProcessEarly) {
  RecordingDelegate stopped;
  stopped.stop_at_startup = true;
  EXPECT_EQ(RunMain(&stopped), 5);
  EXPECT_EQ(stopped.record, (Record{"OnStartup"}));

  RecordingDelegate refused;
  refused.run_loop = false;
  EXPECT_EQ(RunMain(&refused), 4);
  // PostMainLoop is missing from the list because a host that refuses the loop in PreMainLoop is
  // not told of its end.
  EXPECT_EQ(refused.record,
            (Record{"OnStartup", "PrepareProcess", "CreateMainProcessClient", "AddExtraSchemes",
                    "CreateApplicationHost", "extra scheme registered", "PreMainLoop"}));
}

// The delegate's default CreateMainProcessClient answers null, and the main process then ends with
// 3 instead of making a host.
TEST(ApplicationMainTest, WithoutAMainProcessClientTheModeIsNotBuilt) {
  MainDelegateInterface plain;
  StartupRecord startup = {};
  ApplicationMainParams params{&plain, nullptr, &startup, nullptr, 0};
  EXPECT_EQ(ApplicationMain(params), kApplicationModeNotBuiltExitCode);
}

// Runs the routine as a child with --type=<type> and gives its exit code; the child checks the
// hooks it saw.
KILN_CHILD_PROCESS_TEST(ApplicationMainChild, RunsItsType) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs as a child of ApplicationMainTest";
  RecordingDelegate delegate;
  int code = RunMain(&delegate);
  const std::string type = getenv(kChildVariable);
  // 100 is neither 42 nor 1, the codes the parent expects, so a wrong list of hooks in the child
  // fails the parent's comparison.
  if (delegate.record != Record{"OnStartup", "PrepareProcess", "RunProcessType " + type}) {
    _exit(100);
  }
  // Leaves at once, so the routine's own code becomes the child's exit code and the test framework
  // cannot put its result in its place.
  _exit(code);
}

TEST(ApplicationMainTest, TypedProcessesAskTheDelegateFirst) {
  // The application's own type answers its exit code; one that is neither the application's nor
  // the base layer's ends with the start failure.
  EXPECT_EQ(base::test::RunTestInChild("ApplicationMainChild.RunsItsType", {"--type=counted"},
                                       {std::string(kChildVariable) + "=counted"}),
            42);
  EXPECT_EQ(base::test::RunTestInChild("ApplicationMainChild.RunsItsType", {"--type=unheard-of"},
                                       {std::string(kChildVariable) + "=unheard-of"}),
            kStartFailedExitCode);
}

}  // namespace
}  // namespace runtime_base
