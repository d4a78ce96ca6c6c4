/*
 * Runs the crash-report service on the calling thread and gives back its exit code.
 * RunCrashService blocks SIGTERM and SIGHUP, then calls RunService, which reads the command line,
 * sets up logging, overwrites some switches and hands that same command line to a
 * CrashReportService. An EndSessionWatch turns either signal into a window message, so the message
 * loop learns of it on its own thread. The order matters: the signal mask first, logging before
 * the service, the service before the watch.
 */
#include "app/startup/crash_service_main.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "app/startup/crash_report_service.h"
#include "app/startup/crash_service_switches.h"
#include "app/startup/service_window.h"
#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/memory/exit_callback_stack.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/text/numbered_placeholders.h"
#include "crashlib/service_names.h"
#include "win/desktop/message_queue.h"
#include "win/kernel/thread_pool.h"

namespace app {
namespace {

// SIGTERM and SIGHUP, which end a service as the end of the user's session does. They are
// blocked in every thread (the mask is set before the first one starts) and read from a signal
// descriptor that a registered wait watches.
class EndSessionWatch {
 public:
  explicit EndSessionWatch(const sigset_t& signals) {
    fd_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    // The wait fires once and has no timeout, so one signal gives one message. A failed signalfd
    // skips the registration and leaves wait_ null; either failure costs only a warning and the
    // service runs on.
    if (fd_ < 0 || !win::RegisterWaitForSingleObject(
                       &wait_, fd_, &EndSessionWatch::OnSignal, this, win::kInfinite,
                       win::kWtExecuteOnlyOnce | win::kWtExecuteInWaitThread)) {
      KILN_LOG(base::kLogWarning) << "SIGTERM and SIGHUP are not watched";
    }
  }
  ~EndSessionWatch() {
    // The wait goes before the descriptor it watches. With the invalid handle value the call
    // returns only after a running OnSignal has finished, so the callback cannot meet a closed
    // descriptor or a destroyed object.
    if (wait_ != nullptr) win::UnregisterWaitEx(wait_, win::kInvalidHandleValue);
    if (fd_ >= 0) close(fd_);
  }
  EndSessionWatch(const EndSessionWatch&) = delete;
  EndSessionWatch& operator=(const EndSessionWatch&) = delete;

 private:
  static void OnSignal(void* self, unsigned char /*timed_out*/) {
    signalfd_siginfo info;
    if (read(static_cast<EndSessionWatch*>(self)->fd_, &info, sizeof(info)) == sizeof(info)) {
      KILN_VLOG(1) << "signal " << info.ssi_signo << " ends the session";
    }
    // Posted even when the read gave nothing, and posted rather than handled here because this
    // runs on the wait's thread.
    win::PostMessageW(GetServiceWindow(), kWmEndSession, 1, 0);
  }

  int fd_ = -1;
  win::WaitHandle wait_ = nullptr;
};

int RunService(const char* command_line_text, const sigset_t& ending_signals) {
  base::CommandLine::InitProcessInstance();
  base::CommandLine* line = base::CommandLine::MutableProcessInstance();
  if (!line->HasNamedSwitch(kApplicationNameSwitch)) {
    KILN_LOG(base::kLogError) << "the crash-report service needs --" << kApplicationNameSwitch;
    return 1;
  }
  const std::u16string application_name = line->SwitchValue(kApplicationNameSwitch);
  if (!line->HasNamedSwitch(kCrashDirectorySwitch)) {
    KILN_LOG(base::kLogError) << "the crash-report service needs --" << kCrashDirectorySwitch;
    return 1;
  }
  const base::FilePath crash_directory(CutAtFirstZero(line->SwitchValue(kCrashDirectorySwitch)));
  if (!base::IsExistingPath(crash_directory)) {
    base::FileError error;
    base::CreateDirectoryTree(crash_directory, &error);  // logging and dumps fail on their own
  }

  // A named local, because settings.log_file is only a pointer into this string, which has to
  // outlive the InitLogging call.
  const std::u16string log_file =
      crash_directory.AddComponent(std::u16string(kServiceLogFileName)).value();
  base::LogSettings settings;
  settings.destinations = base::kLogToFile | base::kLogToSystemDebugLog;
  settings.log_file = log_file.c_str();
  settings.append = 1;
  base::InitLogging(settings);
  base::HeaderShowsProcessId = true;
  base::HeaderShowsThreadId = true;
  base::HeaderShowsTime = true;
  base::HeaderShowsTicks = false;
  KILN_VLOG(1) << "the crash-report service starts: "
               << (command_line_text != nullptr ? command_line_text : "");

  const std::u16string pipe_name =
      base::ReplacePlaceholder(crashlib::kCrashServicePipeTemplate, application_name, nullptr);
  line->AddBareSwitch(kNoWindowSwitch);
  line->AddSwitchAscii(kReportLimitSwitch, kServiceModeReportLimit);
  line->AddSwitchAscii(kReporterTagSwitch, kServiceModeReporterTag);
  line->AddSwitch(kPipeNameSwitch, pipe_name);

  CrashReportService service(line);
  if (!service.Initialize(application_name, crash_directory, crash_directory)) return 2;
  // Built after Initialize and destroyed before the service, so no callback runs while the service
  // is torn down. A signal that came earlier stays pending while blocked, and the descriptor
  // reports it as soon as it is watched.
  EndSessionWatch end_session(ending_signals);
  KILN_VLOG(1) << "the crash-report service is ready";
  const int32_t result = service.RunMessageLoop();
  KILN_VLOG(1) << "the crash-report service's loop gave " << result;
  return result;
}

}  // namespace

int RunCrashService(const char* command_line_text) {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  // Threads started later inherit this mask. A thread without it could take the signal with its
  // default action, which kills the process before the descriptor is read.
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  int result;
  {
    base::ExitCallbackStack exit_callbacks;
    result = RunService(command_line_text, ending);
    // Leaving the block runs the exit callbacks registered during the run, last first.
  }
  return result;
}

}  // namespace app
