// The scroll-customisation members of the Element interface, added to its template by the
// interface's own installation (element_bindings.cc):
//
//   element.setDistributeScroll(state => { ... }, "perform-after-native-scroll");
//   element.setApplyScroll(state => state.consumeDelta(state.deltaX, 0), "disable-native-scroll");
//
// The ScrollState interface itself installs from its wrapper record. Main thread only.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_SCROLL_STATE_BINDINGS_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_SCROLL_STATE_BINDINGS_H_

#include <v8.h>

#include "engine/bindings/core/interface_template.h"

namespace engine {

void InstallElementScrollCustomizationMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                              v8::Local<v8::FunctionTemplate> t,
                                              v8::Local<v8::Signature> signature);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_SCROLL_STATE_BINDINGS_H_
