// StartupHost: the stand-in application host of the main process. It does the least an
// application host does at start-up: it finds the application the command line names, starts
// through the start-up task queue, starts one page process and waits for it to join, then shuts
// it down and ends the main loop when it has ended.
//
//   app::StartupHost host(*base::CommandLine::OfThisProcess());
//   int exit_code = 0;
//   if (!host.PreMainLoop(&exit_code)) return exit_code;   // usage or a bad application: 1
//   host.MainLoopStarting(&control);                      // the main loop runs next
//
// A command line without an application argument prints the usage and ends with 1. An
// application that cannot be resolved (app/host/application_entry.h) prints one error naming the
// path and ends with 1 before any child starts. A page process that does not join within the
// join time, or ends other than by the shut-down, is logged and the exit code is 1. The
// application host that runs the application's main script and keeps its windows replaces this
// class once the application host and the application module are built. Main thread.

#ifndef APP_API_APPLICATION_STARTUP_HOST_H_
#define APP_API_APPLICATION_STARTUP_HOST_H_

#include <memory>

#include "app/host/application_entry.h"
#include "app/host/startup_task_queue.h"
#include "base/memory/weak_link.h"
#include "base/process/command_line.h"
#include "base/time/time_values.h"
#include "runtime_base/process/child_process_host.h"
#include "runtime_base/process/process_clients.h"

namespace app {

// How long the page process has to join.
inline constexpr base::Duration kPageJoinTimeout = base::Duration::FromSeconds(10);
// The exit code of every failed start.
inline constexpr int kStartupFailedExitCode = 1;

class StartupHost final : public runtime_base::MainProcessHost,
                          private runtime_base::ChildProcessHost::Observer {
 public:
  explicit StartupHost(const base::CommandLine& line,
                       base::Duration join_timeout = kPageJoinTimeout);
  StartupHost(const StartupHost&) = delete;
  StartupHost& operator=(const StartupHost&) = delete;
  ~StartupHost() override;

  bool PreMainLoop(int* exit_code) override;
  void MainLoopStarting(runtime_base::MainLoopControl* control) override;
  void PostMainLoop() override;

  const ApplicationEntry& entry() const { return entry_; }

 private:
  void Start();
  void OnJoinTimeout();
  void Finish(int exit_code);

  // ChildProcessHost::Observer:
  void OnChildJoined(runtime_base::ChildProcessHost* host) override;
  void OnChildExited(runtime_base::ChildProcessHost* host, int exit_code) override;

  base::CommandLine line_;
  const base::Duration join_timeout_;
  ApplicationEntry entry_;
  base::RefPtr<StartupTaskQueue> startup_queue_;
  runtime_base::MainLoopControl* control_ = nullptr;
  std::unique_ptr<runtime_base::ChildProcessHost> page_;
  bool timed_out_ = false;
  base::WeakLinkIssuerFor<StartupHost> weak_links_{this};
};

// The usage text printed for a command line without an application.
extern const char kUsageText[];

}  // namespace app

#endif  // APP_API_APPLICATION_STARTUP_HOST_H_
