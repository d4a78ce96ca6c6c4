#include "app/startup/script_runtime_mode.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/memory/exit_callback_stack.h"
#include "base/tasks/task_runner_handle.h"
#include "base/trials/feature_switchboard.h"
#include "runtime_base/process/script_engine_support.h"

namespace app {
namespace {

void ReportExitCallback(void* text) {
  fprintf(stderr, "%s\n", static_cast<const char*>(text));
  fflush(stderr);
}

// Runs `source` through StartScriptRuntime under an ExitCallbackStack the way the program entry
// does, reports what ran on the way out, and ends the process with the runtime's exit code.
[[noreturn]] void RunScriptAndExit(const char* source) {
  // One file per process: the tests may run at once in separate processes.
  std::string path =
      testing::TempDir() + "script_runtime_mode_test_" + std::to_string(getpid()) + ".js";
  std::ofstream(path) << source;
  char program[] = "kiln";
  std::string script = path;
  char* argv[] = {program, script.data(), nullptr};
  int exit_code;
  {
    base::ExitCallbackStack exit_callbacks;
    base::RegisterExitCallback(&ReportExitCallback, const_cast<char*>("exit callback ran"));
    exit_code = StartScriptRuntime(2, argv);
    fprintf(stderr, "runtime returned %d\n", exit_code);
  }
  fprintf(stderr, "engine torn down: %s\n",
          runtime_base::IsEngineSupportInitialized() ? "no" : "yes");
  fprintf(stderr, "task runner left behind: %s\n", base::HasCurrentTaskRunner() ? "yes" : "no");
  const base::FeatureSwitchboard* features = base::FeatureSwitchboard::Instance();
  fprintf(stderr, "feature list: %s\n",
          features == nullptr                          ? "none"
          : !features->initialized_from_command_line() ? "not from the command line"
          : features->overrides().empty()              ? "installed, empty"
                                                       : "installed, with overrides");
  fflush(stderr);
  _exit(exit_code);
}

TEST(ScriptRuntimeModeDeathTest, ProcessExitStillRunsTeardownAndExitCallbacks) {
  EXPECT_EXIT(RunScriptAndExit("setTimeout(() => {}, 10000); process.exit(3);"),
              testing::ExitedWithCode(3),
              "runtime returned 3\nexit callback ran\nengine torn down: yes\n"
              "task runner left behind: no");
}

TEST(ScriptRuntimeModeDeathTest, UncaughtErrorGoesThroughTheSameTeardown) {
  EXPECT_EXIT(RunScriptAndExit("Promise.reject(new RangeError('late'));"),
              testing::ExitedWithCode(1),
              "RangeError: late(.|\n)*runtime returned 1\nexit callback ran");
}

TEST(ScriptRuntimeModeDeathTest, NormalEndRunsExitCallbacksAfterTheExitEvent) {
  EXPECT_EXIT(RunScriptAndExit("process.on('exit', () => console.error('exit event'));"),
              testing::ExitedWithCode(0),
              "exit event\nruntime returned 0\nexit callback ran\nengine torn down: yes\n"
              "task runner left behind: no\nfeature list: installed, empty");
}

}  // namespace
}  // namespace app
