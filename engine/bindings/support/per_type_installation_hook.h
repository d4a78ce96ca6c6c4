// The per-type installation hook: the process-wide routine that adds to a new script context the
// members of an interface that are switched on for that context only (by a trial, say), after
// the interface's template members are in place.
//
//   engine::SetPerTypeInstallationHook(&InstallTrialMembers);          // once, at start-up
//   engine::RunPerTypeInstallationHook(&kWindowRecord, state, {}, {});  // a window context is set
//   up
//
// The hook gets the interface's record, the context's state and the interface's prototype object
// and interface object when the caller has them (empty otherwise: a window's global object is its
// own instance). Without a hook nothing is added. Set at start-up; runs on the context's thread.

#ifndef ENGINE_BINDINGS_SUPPORT_PER_TYPE_INSTALLATION_HOOK_H_
#define ENGINE_BINDINGS_SUPPORT_PER_TYPE_INSTALLATION_HOOK_H_

#include <v8.h>

#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

class ScriptContextState;

using PerTypeInstallationHook = void (*)(const WrapperTypeRecord* record,
                                         ScriptContextState* context,
                                         v8::Local<v8::Object> prototype_object,
                                         v8::Local<v8::Function> interface_object);

// Installs `hook` (null removes it).
void SetPerTypeInstallationHook(PerTypeInstallationHook hook);
// Calls the hook, when one is installed, with the arguments.
void RunPerTypeInstallationHook(const WrapperTypeRecord* record, ScriptContextState* context,
                                v8::Local<v8::Object> prototype_object,
                                v8::Local<v8::Function> interface_object);

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_PER_TYPE_INSTALLATION_HOOK_H_
