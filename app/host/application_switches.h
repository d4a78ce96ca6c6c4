// The command-line switches and environment variables of the application mode that more than
// one part of the application reads.
//
//   if (line.HasNamedSwitch(app::kLoggingSwitch)) ...
//
// The start-up delegate (app/startup/application_main_delegate.h) reads them in every process;
// the main process's client passes the ones marked "copied" on to the page processes it starts.
// Plain data, any thread.

#ifndef APP_HOST_APPLICATION_SWITCHES_H_
#define APP_HOST_APPLICATION_SWITCHES_H_

namespace app {

// Logging to standard error stays on (copied).
inline constexpr char kLoggingSwitch[] = "enable-logging";
// The same, from the environment: only whether it is set counts.
inline constexpr char kLoggingVariable[] = "KILN_ENABLE_APP_LOGGING";
// A crash prints the failing stack to standard error.
inline constexpr char kStackDumpVariable[] = "KILN_PRINT_CRASH_STACK_TRACES";
// Set to kPresetValue in every process when the environment does not set it: the scope of the
// application's own addresses, read by the request context.
inline constexpr char kPresetVariable[] = "KILN_APP_SCOPE";
inline constexpr char kPresetValue[] = "app.kiln.localhost/application-scope/v1";
// The main process keeps its switches as given: no page-client switch is added.
inline constexpr char kKeepDefaultsSwitch[] = "keep-default-switches";
// Page processes get the plain page client, without the script runtime (copied).
inline constexpr char kPlainPageSwitch[] = "plain-pages";
// Added beside the plain-page switch in the main process.
inline constexpr char kPlainPageCompanionSwitch[] = "no-page-runtime";
// Page processes run the script runtime in their pages (copied).
inline constexpr char kRuntimePageSwitch[] = "page-runtime";
// Added to every main process's command line.
inline constexpr char kAlwaysAddedSwitch[] = "application-mode";
// The locale of the interface's resources ("de-CH"); empty: the environment's (copied).
inline constexpr char kLocaleSwitch[] = "lang";
// The application's own path as its main script set it (setAppPath), given to every page process
// while the application's script object lives.
inline constexpr char kAppPathSwitch[] = "app-path";
// The process type of the relaunch agent.
inline constexpr char kRelaunchProcessType[] = "relauncher";

}  // namespace app

#endif  // APP_HOST_APPLICATION_SWITCHES_H_
