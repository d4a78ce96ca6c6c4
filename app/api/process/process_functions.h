// Native functions that the process module puts on a script runtime's process object: deliberate
// crashing and writing to standard output.
//
//   app::WriteToStandardStream(u"ready\n");   // as UTF-8, every byte, no line end added
//   app::CrashProcessDeliberately();           // never returns
//
// They are bound as plain functions (app/api/process/function_templates.h) and called on the engine
// thread of the script runtime.

#ifndef APP_API_PROCESS_PROCESS_FUNCTIONS_H_
#define APP_API_PROCESS_PROCESS_FUNCTIONS_H_

#include <string>

namespace app {

// Ends the process at once with an access violation (a write to address 0), which the crash
// reporter turns into a dump. Nothing runs after it.
[[noreturn]] void CrashProcessDeliberately();

// Writes the text as UTF-8 (unpaired surrogates become U+FFFD) to the standard output, every
// byte, in order with what the script runtime has written there. No line end is added. While the
// runtime's own standard-output stream holds bytes it could not write yet, the text goes into
// that stream behind them (its failures are reported as the stream reports them); otherwise it is
// written at once, waiting while the pipe is full (app/api/process/standard_output.h), and a
// failure (the reader has gone) throws an Error into the current engine instance, if any.
void WriteToStandardStream(const std::u16string& text);

}  // namespace app

#endif  // APP_API_PROCESS_PROCESS_FUNCTIONS_H_
