#include "engine/bindings/script_call.h"

#include "base/check/check.h"
#include "engine/bindings/script_string_cache.h"
#include "engine/bindings/script_world.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

thread_local int t_depth = 0;

void ThrowScriptForbiddenError(v8::Isolate* isolate) {
  if (isolate->IsExecutionTerminating()) return;
  isolate->ThrowException(v8::Exception::Error(
      EngineStringFromText(isolate, "Script execution is forbidden at this point.")));
}

}  // namespace

int ScriptCallDepth() { return t_depth; }

bool CallScriptFunctionGuarded(v8::Local<v8::Value>* result, v8::Local<v8::Function> function,
                               const void*, v8::Local<v8::Value> receiver, int argc,
                               v8::Local<v8::Value>* argv, v8::Isolate* isolate) {
  *result = v8::Local<v8::Value>();
  if (t_depth >= kMaxScriptCallDepth) {
    if (!isolate->IsExecutionTerminating()) {
      isolate->ThrowException(v8::Exception::RangeError(
          EngineStringFromText(isolate, "Maximum call stack size exceeded.")));
    }
    return false;
  }
  if (runtime_base::IsMainThread() && ScriptForbiddenCount() != 0) {
    ThrowScriptForbiddenError(isolate);
    return false;
  }
  KILN_CHECK(CurrentGcThreadData()->collection_phase == 0, "script called during a collection");
  ++t_depth;
  v8::MaybeLocal<v8::Value> called =
      function->Call(isolate->GetCurrentContext(), receiver, argc, argv);
  --t_depth;
  return called.ToLocal(result);
}

}  // namespace engine
