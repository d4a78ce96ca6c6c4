// The console of a page's documents: console.debug, log, info, warn, error and assert in a
// document's script context become console messages of its frame, which the frame sends to the
// main process (ConsoleMessageReport, runtime_base/page/page_messages.h, through
// SendConsoleMessage); so do the uncaught errors of the document's scripts.
//
//   runtime_base::InstallPageConsole(context);   // the frame's context, once its clients set it up
//   // script: console.warn('low on', {disk: 3})  ->  level kConsoleWarning, "low on {"disk":3}",
//   //         with the calling script's address and line
//
// The methods replace those of the context's console object (one is made when there is none), so
// a console a client installed before (the script runtime's own) reports here too. A message's
// text is its arguments joined by spaces: strings as they are, other objects as their JSON text
// where they have one, anything else as its text. The place is the calling script's top frame;
// a call with no script on the stack names the frame's document and line 0. Calls from a context
// of no frame report nothing. Main thread of the page process, in the context's engine instance.

#ifndef RUNTIME_BASE_PAGE_PAGE_CONSOLE_H_
#define RUNTIME_BASE_PAGE_PAGE_CONSOLE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include <v8.h>

namespace runtime_base {

class DocumentFrame;

// A message's text and source are cut to this many UTF-16 units (an ellipsis marks the cut), so
// a page that logs a huge string or runs from a huge data: address sends a message the channel
// takes.
inline constexpr size_t kMaximumConsoleText = 65536;

// The console object `context` has now (undefined when none): read before the context's
// clients set it up, it is the script engine's own, which an inspection client of the page
// hears.
v8::Local<v8::Value> EngineConsoleOf(v8::Local<v8::Context> context);

// Sets the console methods on `context`'s console object. Each method, after sending its
// message, passes the call on to the same method of `engine_console` (the script engine's own
// console, as EngineConsoleOf read it; undefined: none), so that the engine's debugger and its
// inspection clients hear console calls as values with their place. Requires a handle scope.
void InstallPageConsole(v8::Local<v8::Context> context,
                        v8::Local<v8::Value> engine_console);

// True while a page console method passes its call on to the engine's console: the engine's
// debugger then leaves out its own report of the call to the frame, which this console sent.
bool IsPassingCallToEngineConsole();

// Sends the console message to the main process from `frame` (a DocumentFrame of this process),
// its text, source and stack text (empty: none) cut to kMaximumConsoleText.
void SendConsoleMessage(DocumentFrame* frame, int32_t level, std::u16string text, int32_t line,
                        std::u16string source, std::u16string stack = {});

// The text of a console call's arguments from `first` on, as described above. Requires the
// call's context to be entered.
std::u16string FormatConsoleArguments(const v8::FunctionCallbackInfo<v8::Value>& info, int first);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_CONSOLE_H_
