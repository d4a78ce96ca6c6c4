#include "app/api/process/process_module_wakeup.h"

#include <node.h>
#include <v8.h>

#include <list>

#include "app/api/process/process_module_state.h"

namespace app {

void RunRegisteredEnvironments(uv_async_t* wakeup) {
  auto* state = static_cast<ProcessModuleState*>(wakeup->data);
  if (state == nullptr) return;
  // New registrations made by the callbacks below wait for the next wake-up.
  std::list<ProcessModuleState::PendingEnvironment> pending;
  pending.swap(state->pending());
  uv_unref(reinterpret_cast<uv_handle_t*>(wakeup));
  for (ProcessModuleState::PendingEnvironment& entry : pending) {
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = entry.context.Get(isolate);
    v8::Context::Scope context_scope(context);
    // Closing the scope drains the environment's microtasks and tick queue unless the
    // environment is already inside a callback, whose own end then does it.
    node::CallbackScope callback_scope(entry.environment, v8::Object::New(isolate), {0, 0});
  }
}

}  // namespace app
