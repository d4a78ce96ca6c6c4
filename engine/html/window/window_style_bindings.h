// The window's members that reach the document's style: getComputedStyle, matchMedia and the CSS
// namespace object with registerProperty and supports, and the typed style value interfaces.
// Installed on the Window interface's template by the window's own bindings. Main thread only.

#ifndef ENGINE_HTML_WINDOW_WINDOW_STYLE_BINDINGS_H_
#define ENGINE_HTML_WINDOW_WINDOW_STYLE_BINDINGS_H_

#include <v8.h>

namespace engine {

class ScriptWorld;

void InstallWindowStyleMembers(v8::Isolate* isolate, const ScriptWorld& world,
                               v8::Local<v8::FunctionTemplate> window_template);

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_WINDOW_STYLE_BINDINGS_H_
