// RunCrashService: the main routine of the crash-report service mode, which the program entry
// runs when the crash-service environment switch is set.
//
//   return app::RunCrashService(command_line_text);
//
// The service (its pipe, the dump writing and uploading) is not part of this build yet: the
// routine says so on standard error and answers a non-zero exit code.

#ifndef APP_STARTUP_CRASH_SERVICE_MAIN_H_
#define APP_STARTUP_CRASH_SERVICE_MAIN_H_

namespace app {

// The exit code of a start mode that this build does not contain.
inline constexpr int kModeNotBuiltExitCode = 3;

int RunCrashService(const char* command_line_text);

}  // namespace app

#endif  // APP_STARTUP_CRASH_SERVICE_MAIN_H_
