// The shared members of the HTMLElement interface (innerText, outerText, contentEditable,
// isContentEditable, translate, draggable and the offset geometry), installed on its template.
//
//   engine::InstallHtmlElementMembers(isolate, world, html_element_template);
//
// Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_HTML_ELEMENT_BINDINGS_H_
#define ENGINE_HTML_ELEMENTS_HTML_ELEMENT_BINDINGS_H_

#include <v8.h>

namespace engine {

class ScriptWorld;

void InstallHtmlElementMembers(v8::Isolate* isolate, const ScriptWorld& world,
                               v8::Local<v8::FunctionTemplate> t);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_HTML_ELEMENT_BINDINGS_H_
