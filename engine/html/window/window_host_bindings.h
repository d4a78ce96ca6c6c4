// The window's members about the window that shows the page and about other windows: screenX,
// screenY (also screenLeft and screenTop), outerWidth, outerHeight and orientation (replaceable
// attributes), moveBy, moveTo, resizeBy, resizeTo, alert, confirm, prompt, print and open.
// Installed on the Window interface's template by the window's own bindings. Main thread only.

#ifndef ENGINE_HTML_WINDOW_WINDOW_HOST_BINDINGS_H_
#define ENGINE_HTML_WINDOW_WINDOW_HOST_BINDINGS_H_

#include <v8.h>

namespace engine {

class ScriptWorld;

void InstallWindowHostMembers(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::FunctionTemplate> window_template);

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_WINDOW_HOST_BINDINGS_H_
