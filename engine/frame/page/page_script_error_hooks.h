// Page script error reporting: the engine's script message hooks for the documents of a page
// process. An exception no script caught (a listener's, an observer's, any callback the engine ran
// without catching) is first an "error" event (an ErrorEvent with the message, file, line, column
// and the error value) at the window whose script threw it, where `onerror` hears it with five
// arguments; unless a listener canceled it (`onerror` answering true, or preventDefault), it then
// becomes an error of that window's console, "Uncaught " and the exception's message, with the
// script's URL and line. An error thrown while an error event is being dispatched goes to the
// console only. Errors of scripts of another origin make the sanitised event ("Script error.",
// no place, no value); the document's own scripts are never another origin's. Other engine
// messages (warnings) become console messages of their level. A promise rejected with no handler
// that is still unhandled when the rejection tracker looks at it is an "unhandledrejection" event
// (cancelable, with the promise and the reason) at the window and, unless canceled,
// "Uncaught (in promise) " and its reason on that console; a handler added after that report is a
// "rejectionhandled" event there. A worker scope keeps its own tracker, and its rejections are
// those events at the scope (on the worker's thread; it has no window console). What a document's
// scripts report with no script on the stack is placed at the document's address.
//
//   engine::InstallPageScriptErrorHooks();     // at start-up, beside the frame's script hooks
//   ...
//   if (engine::TakeReportedPageScriptError(isolate, exception)) return;  // told already
//   engine::UninstallPageScriptErrorHooks();
//
// Main thread of the page process; the rejection hooks also on worker threads, for their scopes.

#ifndef ENGINE_FRAME_PAGE_PAGE_SCRIPT_ERROR_HOOKS_H_
#define ENGINE_FRAME_PAGE_PAGE_SCRIPT_ERROR_HOOKS_H_

#include <v8.h>

namespace engine {

void InstallPageScriptErrorHooks();
void UninstallPageScriptErrorHooks();

// Whether `exception` is the last uncaught exception the hooks reported (to the console, or to a
// window whose listener canceled it); the record is
// cleared either way, so a later throw of the same value is told again. Other listeners of the
// same uncaught exception ask this so that one error is told once.
[[nodiscard]] bool TakeReportedPageScriptError(v8::Isolate* isolate,
                                               v8::Local<v8::Value> exception);

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_PAGE_SCRIPT_ERROR_HOOKS_H_
