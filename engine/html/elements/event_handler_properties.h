// Event handler properties: the `on...` members through which scripts set and read event
// handlers, installed by one installer on the window, on the HTML element interface and on the
// document. Each names the handler of one event type at its target (onclick: click), one per
// type, shared with the handler content attribute of the same name:
//
//   el.onclick = function (event) { return false; };   // in script: runs with this = el
//   el.onclick;              // that function; or the attribute's text compiled now; or null
//   el.onclick = 5;          // anything but a function (a callable object) sets null
//   document.body.onload;    // window.onload: the body and frameset forward the window's handlers
//
// Setting a handler that is already set puts the new function in the old one's place among the
// target's listeners, and so does setting the content attribute afterwards; null removes it.
// The HTML element interface and the document carry the handlers of the handler attribute table
// (event_handler_attributes.h); the window carries those and its own (onpopstate, onmessage,
// onhashchange, ...), which of the elements only the body and frameset interfaces carry. On the
// body and frameset elements the window-reflecting handlers (onload, onerror, onfocus, onblur,
// onresize, onscroll) and the window's own ones are the window's.
//
// The window's `onerror` (also through the body) is called with five arguments for an error event
// (message, file name, line, column and the error value, null when it has none) and a true answer
// cancels the event, so the error is not put on the console; every other handler gets the event
// and a false answer cancels it (event_handler_invocation.h). Main thread.

#ifndef ENGINE_HTML_ELEMENTS_EVENT_HANDLER_PROPERTIES_H_
#define ENGINE_HTML_ELEMENTS_EVENT_HANDLER_PROPERTIES_H_

#include <stdint.h>
#include <v8.h>

namespace engine {

// The interface whose template receives the handler properties.
enum class HandlerPropertyHolder : int32_t {
  kWindow = 0,
  kHtmlElement = 1,
  kDocument = 2,
  // The body and frameset interfaces: the window's own handlers, which they forward.
  kWindowForwardingElement = 3,
};

// Adds the handler properties to `t`: the window's on its instance template, the element's, the
// document's and the body's and frameset's (the window's own handlers only) on the prototype
// template with a receiver check.
void InstallEventHandlerProperties(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> t,
                                   HandlerPropertyHolder holder);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_EVENT_HANDLER_PROPERTIES_H_
