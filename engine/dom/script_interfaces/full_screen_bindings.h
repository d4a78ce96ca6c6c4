// The full-screen members of the Element and Document interfaces, added to their templates by
// the interfaces' own installation (element_bindings.cc, document_bindings.cc):
//
//   element.requestFullscreen();      // and the prefixed vendorRequestFullscreen()
//   document.fullscreenElement;       // seen from the document's scope
//   document.exitFullscreen();
//
// Requests never throw: refusals are told by the error event. Main thread only.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_FULL_SCREEN_BINDINGS_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_FULL_SCREEN_BINDINGS_H_

#include <v8.h>

#include "engine/bindings/core/interface_template.h"

namespace engine {

void InstallElementFullScreenMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                     v8::Local<v8::FunctionTemplate> t,
                                     v8::Local<v8::Signature> signature);
void InstallDocumentFullScreenMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                      v8::Local<v8::FunctionTemplate> t,
                                      v8::Local<v8::Signature> signature);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_FULL_SCREEN_BINDINGS_H_
