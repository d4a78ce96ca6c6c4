// The main process's part of the application main routine: the client, its host, the host
// threads and the main loop.

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "base/process/logging.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/process/internal/process_runners.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/ui/desktop_run.h"
#include "runtime_base/url/scheme_registry.h"

namespace runtime_base::internal {

namespace {

// The exit code of a run whose desktop dump could not be written.
constexpr int kDesktopDumpFailedExitCode = 1;

class MainLoopRunner final : public MainLoopControl {
 public:
  void QuitMainLoop(int exit_code) override {
    if (quit_) return;
    quit_ = true;
    exit_code_ = exit_code;
    run_.Quit();
  }

  // Runs until QuitMainLoop; at once when it came first.
  void Run() {
    if (!quit_) run_.Run();
  }

  int exit_code() const { return exit_code_; }

 private:
  base::LoopRun run_;
  bool quit_ = false;
  int exit_code_ = 0;
};

// Keeps the client registered for the child-process hosts while the main process runs.
class ScopedMainProcessClient {
 public:
  explicit ScopedMainProcessClient(MainProcessClientInterface* client) {
    SetMainProcessClient(client);
  }
  ~ScopedMainProcessClient() { SetMainProcessClient(nullptr); }
};

}  // namespace

int RunMainProcess(MainDelegateInterface* delegate, const ApplicationMainParams& params) {
  MainProcessClientInterface* client = delegate->CreateMainProcessClient();
  NoteHook("hook", "CreateMainProcessClient");
  if (client == nullptr) {
    fputs(
        "kiln: the application mode is not built yet; set KILN_RUN_AS_SCRIPT=1 to run a script "
        "in the script-runtime mode\n",
        stderr);
    return kApplicationModeNotBuiltExitCode;
  }
  ScopedMainProcessClient registered(client);
  std::vector<std::string> schemes;
  client->AddExtraSchemes(&schemes);
  for (const std::string& scheme : schemes) SchemeRegistry::Get()->AddStandardScheme(scheme);
  // The application's script may ask the desktop for things from its first line on (an open in
  // its `ready` handler): a dumped run records them from here.
  InstallDesktopRecords();
  std::unique_ptr<MainProcessHost> host = client->CreateApplicationHost(params);
  NoteHook("host factory", "CreateApplicationHost");
  int exit_code = 0;
  if (!host->PreMainLoop(&exit_code)) {
    NoteHook("host", "PreMainLoop", "ends the process before the main loop");
    return exit_code;
  }
  HostThreads threads;
  if (!threads.Start()) {
    KILN_LOG(base::kLogError) << "the host threads did not start";
    return kStartFailedExitCode;
  }
  {
    MainLoopRunner loop;
    host->MainLoopStarting(&loop);
    NoteHook("host", "MainLoopStarting", "the main loop runs");
    BeginDesktopRun();
    loop.Run();
    // The desktop is dumped while the host's windows still exist; a dump asked for and not
    // written fails a run that would have succeeded.
    const bool dumped = EndDesktopRun();
    host->PostMainLoop();
    NoteHook("host", "PostMainLoop");
    exit_code = loop.exit_code();
    if (!dumped && exit_code == 0) exit_code = kDesktopDumpFailedExitCode;
    // The host goes while the host threads still run: what it started on them stops first.
    host.reset();
  }
  return exit_code;
}

}  // namespace runtime_base::internal
