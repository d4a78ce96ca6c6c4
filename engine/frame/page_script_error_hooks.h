// Page script error reporting: the engine's script message hooks for the documents of a page
// process. An exception no script caught (a listener's, an observer's, any callback the engine ran
// without catching) becomes an error of the console of the window whose script threw it, "Uncaught
// " and the exception's message, with the script's URL and line; other engine messages (warnings)
// become console messages of their level there. A promise rejected with no handler that is still
// unhandled when the rejection tracker looks at it becomes "Uncaught (in promise) " and its reason
// on that console.
//
//   engine::InstallPageScriptErrorHooks();     // at start-up, beside the frame's script hooks
//   ...
//   if (engine::TakeReportedPageScriptError(isolate, exception)) return;  // told already
//   engine::UninstallPageScriptErrorHooks();
//
// FIXME: the window's error and rejection events (onerror, "error" and "unhandledrejection"
// listeners) are not dispatched yet: the error event does not carry the error's message and place
// and there is no rejection event, so both go to the console directly.
// Main thread of the page process.

#ifndef ENGINE_FRAME_PAGE_SCRIPT_ERROR_HOOKS_H_
#define ENGINE_FRAME_PAGE_SCRIPT_ERROR_HOOKS_H_

#include <v8.h>

namespace engine {

void InstallPageScriptErrorHooks();
void UninstallPageScriptErrorHooks();

// Whether `exception` is the last uncaught exception the hooks put on a console; the record is
// cleared either way, so a later throw of the same value is told again. Other listeners of the
// same uncaught exception ask this so that one error is told once.
[[nodiscard]] bool TakeReportedPageScriptError(v8::Isolate* isolate,
                                               v8::Local<v8::Value> exception);

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_SCRIPT_ERROR_HOOKS_H_
