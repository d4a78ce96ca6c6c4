// The script-runtime mode: the executable behaves as a plain script runtime on the application's
// script engine, with no window, and returns the exit code that the runtime reports.
//
//   int exit_code = app::StartScriptRuntime(argc, argv);   // argv: UTF-8, program first
//
// Called once per process, on the main thread, by the program entry, with an ExitCallbackStack
// current and the Unicode data installed. The arguments are handed to the runtime (options
// before the script, the script and its own arguments after it) and are not freed here. Before
// the main script runs the runtime's process object gets the process module's functions
// (app/api/process/process_module.h), with
//
//   process.put(text)             writes the text as UTF-8 to standard output, no line end added
//   process.fault()               crashes the process at once (for testing crash dumps)
//
// among them, and one addition of its own:
//
//   process.dumpReporting.start(options)
//                                 starts crash reporting when a crash-report client exists
//
// The loop runs one blocking iteration at a time; an iteration that comes back empty first
// drains the engine platform's tasks of the instance (work on the engine's worker threads
// settles through them, unseen by the loop). When nothing is pending it raises the before-exit
// event and stops only if the loop is still idle after one more non-blocking iteration; then it
// raises the exit event and tears down. process.exit() ends the loop through
// the runtime's exit handler, so the teardown and the exit callbacks still run.

#ifndef APP_STARTUP_SCRIPT_RUNTIME_MODE_H_
#define APP_STARTUP_SCRIPT_RUNTIME_MODE_H_

#include <string_view>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

namespace app {

inline constexpr std::string_view kCrashReportingObjectName = "dumpReporting";
inline constexpr std::string_view kCrashReportingStartName = "start";

int StartScriptRuntime(int argc, char** argv);

// The runtime's process object of `context` (a fatal trap when it has none).
v8::Local<v8::Object> GetProcessObject(v8::Isolate* isolate, v8::Local<v8::Context> context);
// Adds the program's object above (and, with the test switch, the collection function) to a
// process object that has the process module (the application mode has them too).
void AddProcessFunctions(v8::Isolate* isolate, v8::Local<v8::Context> context,
                         v8::Local<v8::Object> process_object);

}  // namespace app

#endif  // APP_STARTUP_SCRIPT_RUNTIME_MODE_H_
