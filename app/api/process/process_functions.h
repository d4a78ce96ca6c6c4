// Native functions that the process module puts on a script runtime's process object: deliberate
// crashing and writing to standard output.
//
//   app::WriteToStandardStream(u"ready\n");   // as UTF-8, flushed, no line end added
//   app::CrashProcessDeliberately();           // never returns
//
// They are bound as plain functions (app/startup/function_templates.h) and called on the engine
// thread, but have no thread requirement of their own.

#ifndef APP_API_PROCESS_PROCESS_FUNCTIONS_H_
#define APP_API_PROCESS_PROCESS_FUNCTIONS_H_

#include <string>

namespace app {

// Ends the process at once with an access violation (a write to address 0), which the crash
// reporter turns into a dump. Nothing runs after it.
[[noreturn]] void CrashProcessDeliberately();

// Writes the text as UTF-8 (unpaired surrogates become U+FFFD) to the standard output stream and
// flushes it. No line end is added.
void WriteToStandardStream(const std::u16string& text);

}  // namespace app

#endif  // APP_API_PROCESS_PROCESS_FUNCTIONS_H_
