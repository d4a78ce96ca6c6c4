// InstallProcessModule: the process module's functions and version texts on the process object of
// a new script-runtime environment.
//
//   app::ProcessModuleState state;
//   state.Construct(loop);
//   app::InstallProcessModule(&state, isolate, process_object);
//   // in script: process.getIOCounters().readOperationCount ...
//
// First the thread's engine instance gets HandleFatalScriptError as its fatal-error handler
// (app/api/process/fatal_script_error.h). Then the functions, in this order:
//   fault()                  crashes the process at once (a write to address 0, for crash dumps)
//   hang()                   sleeps a second at a time, forever
//   put(text)                writes the text as UTF-8 to standard output, no line end added
//   getProcessMemoryInfo()   {workingSetSize, peakWorkingSetSize[, privateBytes, sharedBytes]} KiB
//   getSystemMemoryInfo()    {total, free, swapTotal, swapFree} KiB; an Error when unreadable
//   getCPUUsage()            {percentCPUUsage (since the previous call), idleWakeupsPerSecond: 0}
//   getIOCounters()          the six I/O figures of the process (an empty object when unreadable)
//   activateUvLoop()         asks the loop to run the environment's pending callbacks once soon
//                            (a second request before that run is the same request)
// When the process object has a plain `versions` object, it gets three texts: appShell and
// appRuntime (the program's version) and engine (the script engine's version).
// Linux: the figures come from /proc; the page-file figures are the swap space's. Engine thread;
// `state` outlives every environment of its loop.

#ifndef APP_API_PROCESS_PROCESS_MODULE_H_
#define APP_API_PROCESS_PROCESS_MODULE_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "app/api/process/process_module_state.h"

namespace app {

inline constexpr char kWriteFunctionName[] = "put";
inline constexpr char kCrashFunctionName[] = "fault";

void InstallProcessModule(ProcessModuleState* state, v8::Isolate* isolate,
                          v8::Local<v8::Object> process_object);

// The reduced set of a sandboxed page's binding object, in `context`: mod(name) (the built-in
// module of that name, made once per context: app/api/process/linked_module_loader.h), crash(),
// hang(), getArgv() (the process's arguments, the program first), getProcessMemoryInfo() and
// getSystemMemoryInfo() as on the process object.
void InstallSandboxProcessFunctions(v8::Local<v8::Object> object, v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_PROCESS_PROCESS_MODULE_H_
