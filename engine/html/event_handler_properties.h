// The window's handler properties: `onerror`, `onunhandledrejection` and `onrejectionhandled`,
// and the handlers of the window's other events (`onload`, `onresize`, `onscroll`, `onmessage`,
// `onfocus`, `onblur`, `onpageshow`, `onpopstate`, `onhashchange`, `onclick`, `onkeydown` and
// the others of the list in window_handler_properties.cc). Each holds one listener of its event
// type at the window, replaced when the property is set again and removed by a value that is not
// a function (the getter then answers null).
//
//   window.onerror = (message, source, line, column, error) => true;   // in script
//   window.onload = (event) => start();
//
// `onerror` is called with five arguments for an error event (the event's message, file name,
// line, column and error value, null when it has none) and a true answer cancels the event, so
// the error is not put on the console; for any other event it gets the event, as the other
// handlers do, and a false answer cancels it. Main thread.

#ifndef ENGINE_HTML_WINDOW_HANDLER_PROPERTIES_H_
#define ENGINE_HTML_WINDOW_HANDLER_PROPERTIES_H_

#include <v8.h>

namespace engine {

// Adds the handler properties to the window's instance template.
void InstallWindowHandlerProperties(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> window);

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_HANDLER_PROPERTIES_H_
