/*
 * Runs a constructor on the engine's behalf with the constructor-mode byte set to 0, then puts the
 * earlier byte back.
 */
#include "engine/bindings/core/interface_instance.h"

#include "base/trace/trace_scope.h"
#include "engine/bindings/core/engine_instance_data.h"

namespace engine {

v8::MaybeLocal<v8::Object> ConstructInstance(v8::Local<v8::Context> context,
                                             v8::Local<v8::Function> function, int argc,
                                             v8::Local<v8::Value> argv[]) {
  KILN_TRACE_SCOPE("kiln.engine", "ConstructInstance");
  v8::Isolate* isolate = context->GetIsolate();
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  // Saved rather than assumed, so a nested call hands the outer call's mode back unchanged.
  uint8_t saved_mode = data->constructor_mode;
  data->constructor_mode = 0;
  v8::MaybeLocal<v8::Object> result;
  {
    v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kDoNotRunMicrotasks);
    result = function->NewInstance(context, argc, argv);
  }
  // Reached on failure too: a script exception shows as an empty result, not as a C++ throw.
  data->constructor_mode = saved_mode;
  return result;
}

}  // namespace engine
