// ProgramMain: the entry routine of the executable. It picks the start mode from the
// environment and the command line, prepares what the mode needs, runs it and answers its exit
// code.
//
//   int main(int argc, char** argv) { return app::ProgramMain(nullptr, nullptr, text, 0); }
//
// The modes, in the order they are tested:
//   - the script-runtime mode, when kScriptRuntimeVariable is set: the arguments are handed to
//     the script runtime (app/startup/script_runtime_mode.h);
//   - the crash-report service mode, when kCrashServiceVariable is set;
//   - otherwise the application mode: after the command-line check of
//     app/startup/command_line_check.h (a blocked switch ends the process with -1 before
//     anything else runs) the entry hands over to the runtime base layer's application main
//     routine.
// Each variable only counts as set or not; its value is never read. Main thread, once.

#ifndef APP_STARTUP_PROGRAM_MAIN_H_
#define APP_STARTUP_PROGRAM_MAIN_H_

#include <stdlib.h>

#include <string>

namespace app {

// Selects the script-runtime mode.
inline constexpr char kScriptRuntimeVariable[] = "KILN_RUN_AS_SCRIPT";
// Keeps the process from attaching to its parent's console (not consulted in the script-runtime
// mode).
inline constexpr char kNoConsoleVariable[] = "KILN_NO_PARENT_CONSOLE";
// Selects the crash-report service mode (not consulted in the script-runtime mode).
inline constexpr char kCrashServiceVariable[] = "KILN_CRASH_SERVICE";

int ProgramMain(void* instance, void* previous_instance, const char* command_line_text,
                int show_state);

// Converts each wide argument of [first, end) to UTF-8 into `out` (C-runtime allocations the
// caller frees with free()) and answers the end of the filled output.
char** DuplicateArgumentsAsUtf8(const std::u16string* first, const std::u16string* end, char** out);

}  // namespace app

#endif  // APP_STARTUP_PROGRAM_MAIN_H_
