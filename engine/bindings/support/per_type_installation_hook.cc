/*
 * Keeps one process-wide function pointer and forwards calls to it.
 */
#include "engine/bindings/support/per_type_installation_hook.h"

namespace engine {
namespace {

// Null means no hook, and the runner then does nothing. Setting a hook replaces the previous one.
PerTypeInstallationHook g_hook = nullptr;

}  // namespace

void SetPerTypeInstallationHook(PerTypeInstallationHook hook) { g_hook = hook; }

void RunPerTypeInstallationHook(const WrapperTypeRecord* record, ScriptContextState* context,
                                v8::Local<v8::Object> prototype_object,
                                v8::Local<v8::Function> interface_object) {
  if (g_hook != nullptr) g_hook(record, context, prototype_object, interface_object);
}

}  // namespace engine
