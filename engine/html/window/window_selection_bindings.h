// window.getSelection(): the selection object of the window's document (the editing layer makes
// it; null while the document has no frame or without an editing layer). Main thread.

#ifndef ENGINE_HTML_WINDOW_WINDOW_SELECTION_BINDINGS_H_
#define ENGINE_HTML_WINDOW_WINDOW_SELECTION_BINDINGS_H_

#include <v8.h>

namespace engine {

class ScriptWorld;

void InstallWindowSelectionMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                   v8::Local<v8::FunctionTemplate> window_template);

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_WINDOW_SELECTION_BINDINGS_H_
