// The stand-in application host with real page processes: kiln itself, a program that never
// joins and one that ends at once.

#include "app/api/application/startup_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/files/file_operations.h"
#include "base/files/path_keys.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/task_loop.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

class LoopControl final : public runtime_base::MainLoopControl {
 public:
  void QuitMainLoop(int exit_code) override {
    exit_code_ = exit_code;
    run_.Quit();
  }
  int Run() {
    run_.Run();
    return exit_code_;
  }

 private:
  base::LoopRun run_;
  int exit_code_ = -1;
};

class StartupHostTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.CreateUnique());
    app_ = scratch_.path().AddAsciiComponent("app");
    ASSERT_TRUE(base::CreateDirectoryTree(app_, nullptr));
    Write(app_.AddAsciiComponent("package.json"), R"({"main": "main.js"})");
    Write(app_.AddAsciiComponent("main.js"), "");
  }
  void TearDown() override { base::ClearPathKeyOverridesForTesting(); }

  static void Write(const base::FilePath& path, const std::string& text) {
    ASSERT_EQ(base::WriteWholeFile(path, text.data(), static_cast<int>(text.size())),
              static_cast<int>(text.size()));
  }

  // Page processes are started from `program` from now on.
  void StartPagesFrom(const base::FilePath& program) {
    ASSERT_TRUE(base::OverridePathForKey(base::kPathExecutableFile, program, true, false));
  }

  base::FilePath Script(const char* name, const std::string& body) {
    base::FilePath path = scratch_.path().AddAsciiComponent(name);
    Write(path, "#!/bin/sh\n" + body + "\n");
    chmod(base::ConvertWideToUtf8(path.value()).c_str(), 0755);
    return path;
  }

  base::CommandLine LineFor(const base::FilePath& folder) {
    base::CommandLine line(base::FilePath(u"/usr/bin/kiln"));
    line.AddArgumentUtf8(base::ConvertWideToUtf8(folder.value()));
    return line;
  }

  // Runs the host as the main routine does; its exit code.
  int RunHost(StartupHost* host) {
    int exit_code = -1;
    if (!host->PreMainLoop(&exit_code)) return exit_code;
    runtime_base::HostThreads threads;
    EXPECT_TRUE(threads.Start());
    LoopControl loop;
    host->MainLoopStarting(&loop);
    exit_code = loop.Run();
    host->PostMainLoop();
    return exit_code;
  }

  base::TemporaryDirectory scratch_;
  base::FilePath app_;
};

TEST_F(StartupHostTest, AKilnPageProcessJoinsAndIsShutDown) {
  base::FilePath directory;
  ASSERT_TRUE(base::GetPathForKey(base::kPathExecutableDirectory, &directory));
  StartPagesFrom(directory.AddAsciiComponent("kiln"));
  StartupHost host(LineFor(app_));
  EXPECT_EQ(RunHost(&host), 0);
  EXPECT_EQ(host.entry().main_script.value(), app_.AddAsciiComponent("main.js").value());
}

TEST_F(StartupHostTest, APageProcessThatNeverJoinsIsEndedAndFails) {
  StartPagesFrom(Script("silent", "exec sleep 30"));
  StartupHost host(LineFor(app_), base::Duration::FromMilliseconds(200));
  EXPECT_EQ(RunHost(&host), kStartupFailedExitCode);
}

TEST_F(StartupHostTest, APageProcessThatEndsAbnormallyFails) {
  StartPagesFrom(Script("failing", "exit 3"));
  StartupHost host(LineFor(app_));
  EXPECT_EQ(RunHost(&host), kStartupFailedExitCode);
}

TEST_F(StartupHostTest, NoApplicationOrABadOneEndsBeforeTheLoop) {
  StartPagesFrom(Script("never-started", "exit 0"));
  base::CommandLine bare(base::FilePath(u"/usr/bin/kiln"));
  bare.AddBareSwitch("enable-logging");
  const base::CommandLine lines[] = {
      bare, LineFor(scratch_.path().AddAsciiComponent("missing")),
      LineFor(scratch_.path()),  // a folder without a manifest
  };
  for (const base::CommandLine& line : lines) {
    SCOPED_TRACE(base::ConvertWideToUtf8(line.CommandLineText()));
    StartupHost host(line);
    int exit_code = -1;
    EXPECT_FALSE(host.PreMainLoop(&exit_code));
    EXPECT_EQ(exit_code, kStartupFailedExitCode);
  }
}

}  // namespace
}  // namespace app
