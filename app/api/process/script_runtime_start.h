// InitializeScriptRuntime: the script runtime's one-time set-up in a process whose engine and
// engine platform are this program's (the main process and the page processes alike).
//
//   std::string error;
//   if (!app::InitializeScriptRuntime(&error)) return Fail(error);
//   // environments may be created now
//
// Runs once per process; later calls answer true at once. Main thread, before the first
// environment.

#ifndef APP_API_PROCESS_SCRIPT_RUNTIME_START_H_
#define APP_API_PROCESS_SCRIPT_RUNTIME_START_H_

#include <string>
#include <vector>

namespace app {

// False, with `*error` set, when the runtime refused to start. `options` are runtime options
// after the program name (the main process passes its inspection options).
bool InitializeScriptRuntime(std::string* error, std::vector<std::string> options = {});
// Whether the runtime started in the process; any thread.
bool IsScriptRuntimeInitialized();

}  // namespace app

#endif  // APP_API_PROCESS_SCRIPT_RUNTIME_START_H_
