// RunCrashService: the main routine of the crash-report service mode, which the program entry
// runs when the crash-service environment switch is set.
//
//   return app::RunCrashService(command_line_text);
//
// It reads --application-name and --crash-data-folder (both required: without either it logs
// the missing switch and gives 1 before anything is made), makes the crash directory when it is
// missing, logs to its log file there, fixes its own switches (the window is hidden, the per-day
// report limit is positive, the reporter tag is the service mode's, the pipe is named from the
// application name; values the starting process gave for these are replaced), and runs a
// CrashReportService (crash_report_service.h) with the crash directory as its dump directory:
// 2 when it cannot start, else the exit code of its message loop (0 once its last client has
// gone, or on SIGTERM or SIGHUP, which stand for the end of the session). Runs on the main
// thread before any other thread starts, under an ExitCallbackStack of its own.

#ifndef APP_STARTUP_CRASH_SERVICE_MAIN_H_
#define APP_STARTUP_CRASH_SERVICE_MAIN_H_

namespace app {

// The exit code of a start mode that this build does not contain.
inline constexpr int kModeNotBuiltExitCode = 3;

// The raw command-line text is only logged.
int RunCrashService(const char* command_line_text);

}  // namespace app

#endif  // APP_STARTUP_CRASH_SERVICE_MAIN_H_
