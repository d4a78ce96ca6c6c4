#include "app/api/application/startup_host.h"

#include <stdio.h>

#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

const char kUsageText[] =
    "usage: kiln [switches] APPLICATION_FOLDER\n"
    "  runs the application in APPLICATION_FOLDER (a folder with a package.json manifest);\n"
    "  KILN_RUN_AS_SCRIPT=1 kiln SCRIPT runs a script in the script runtime instead\n";

namespace {

// The first plain argument; a leading "--" only ends the switches.
bool ApplicationArgument(const base::CommandLine& line, base::FilePath* out) {
  const std::vector<std::u16string>& argv = line.argv();
  for (size_t i = line.first_plain(); i < argv.size(); ++i) {
    if (argv[i] == u"--") continue;
    *out = base::FilePath(argv[i]);
    return true;
  }
  return false;
}

}  // namespace

StartupHost::StartupHost(const base::CommandLine& line, base::Duration join_timeout)
    : line_(line), join_timeout_(join_timeout) {}

StartupHost::~StartupHost() = default;

bool StartupHost::PreMainLoop(int* exit_code) {
  base::FilePath argument;
  if (!ApplicationArgument(line_, &argument)) {
    fputs(kUsageText, stderr);
    *exit_code = kStartupFailedExitCode;
    return false;
  }
  std::string error;
  if (!ResolveApplicationEntry(argument, &entry_, &error)) {
    fprintf(stderr, "kiln: cannot start the application: %s\n", error.c_str());
    *exit_code = kStartupFailedExitCode;
    return false;
  }
  KILN_LOG(base::kLogInfo) << "application " << base::ConvertWideToUtf8(entry_.folder.value())
                           << ", main script "
                           << base::ConvertWideToUtf8(entry_.main_script.value());
  // The main loop does not exist yet: the start waits in the start-up queue.
  startup_queue_ = base::MakeRefCounted<StartupTaskQueue>();
  startup_queue_->PostTask(KILN_FROM_HERE,
                           base::BindOnce(&StartupHost::Start, weak_links_.GetWeakLink()));
  return true;
}

void StartupHost::MainLoopStarting(runtime_base::MainLoopControl* control) {
  control_ = control;
  startup_queue_->Flush();
  startup_queue_ = nullptr;
}

void StartupHost::PostMainLoop() {
  page_.reset();
  control_ = nullptr;
}

void StartupHost::Start() {
  runtime_base::ChildProcessHost::Observer* observer = this;
  page_ =
      std::make_unique<runtime_base::ChildProcessHost>(runtime_base::kPageProcessType, observer);
  if (!page_->Launch()) {
    Finish(kStartupFailedExitCode);
    return;
  }
  runtime_base::PostDelayedTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(&StartupHost::OnJoinTimeout, weak_links_.GetWeakLink()), join_timeout_);
}

void StartupHost::OnJoinTimeout() {
  if (!page_ || page_->joined() || page_->exited()) return;
  KILN_LOG(base::kLogError) << page_->Describe() << " did not join within "
                            << join_timeout_.ToMilliseconds() << " ms; it is ended";
  timed_out_ = true;
  page_->Terminate();
}

void StartupHost::OnChildJoined(runtime_base::ChildProcessHost* host) { host->RequestShutDown(); }

void StartupHost::OnChildExited(runtime_base::ChildProcessHost* host, int exit_code) {
  if (timed_out_ || !host->joined() || exit_code != 0) {
    if (!timed_out_) {
      KILN_LOG(base::kLogError) << host->Describe() << " ended abnormally (exit code " << exit_code
                                << (host->joined() ? "" : ", before it joined") << ")";
    }
    Finish(kStartupFailedExitCode);
    return;
  }
  Finish(0);
}

void StartupHost::Finish(int exit_code) {
  if (control_ != nullptr) control_->QuitMainLoop(exit_code);
}

}  // namespace app
