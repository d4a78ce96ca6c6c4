// The window's scrolling and viewport members: scroll, scrollTo and scrollBy (two numbers or an
// options dictionary), scrollX and scrollY (also named pageXOffset and pageYOffset), innerWidth
// and innerHeight. Installed on the Window interface's template by the window's own bindings.
// Main thread only.

#ifndef ENGINE_HTML_WINDOW_WINDOW_SCROLLING_BINDINGS_H_
#define ENGINE_HTML_WINDOW_WINDOW_SCROLLING_BINDINGS_H_

#include <v8.h>

namespace engine {

class ScriptWorld;

void InstallWindowScrollingMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                   v8::Local<v8::FunctionTemplate> window_template);

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_WINDOW_SCROLLING_BINDINGS_H_
