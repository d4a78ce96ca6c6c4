// The script members every text control's interface carries: selectionStart, selectionEnd,
// selectionDirection, maxLength, minLength, setSelectionRange, setRangeText and select. An
// interface whose objects are TextControlElements installs them on its template.
//
//   engine::InstallTextControlMembers(isolate, world, input_template);
//
// Main thread only.

#ifndef ENGINE_HTML_FORMS_TEXT_CONTROL_BINDINGS_H_
#define ENGINE_HTML_FORMS_TEXT_CONTROL_BINDINGS_H_

#include <v8.h>

namespace engine {

class ScriptWorld;

void InstallTextControlMembers(v8::Isolate* isolate, const ScriptWorld& world,
                               v8::Local<v8::FunctionTemplate> t);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_TEXT_CONTROL_BINDINGS_H_
