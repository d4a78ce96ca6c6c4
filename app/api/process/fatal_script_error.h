// HandleFatalScriptError: the fatal-error callback given to the script engine.
//
//   isolate->SetFatalErrorHandler(&app::HandleFatalScriptError);
//
// Prints the engine's location and message on standard error, with or without logging switches
// (and logs them too when the log goes to a file), then crashes the process with an access
// violation, so that a crash dump is written.
// Any thread the engine calls it on.

#ifndef APP_API_PROCESS_FATAL_SCRIPT_ERROR_H_
#define APP_API_PROCESS_FATAL_SCRIPT_ERROR_H_

namespace app {

[[noreturn]] void HandleFatalScriptError(const char* location, const char* message);

}  // namespace app

#endif  // APP_API_PROCESS_FATAL_SCRIPT_ERROR_H_
