#include "engine/html/window/window_animation_frames.h"

#include <utility>
#include <vector>

#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/hooks/user_callback_probe.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/html/performance.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The global's map from id to callback, and the last id given.
v8::Local<v8::Private> CallbacksKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, EngineStringFromText(isolate, "Window#frameCallbacks"));
}

v8::Local<v8::Private> LastIdKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, EngineStringFromText(isolate, "Window#lastFrameCallback"));
}

// The map of the context's global, made on first use (empty when it cannot be).
v8::Local<v8::Map> CallbacksOf(v8::Local<v8::Context> context, bool make) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> value;
  if (global->GetPrivate(context, CallbacksKey(isolate)).ToLocal(&value) && value->IsMap()) {
    return value.As<v8::Map>();
  }
  if (!make) return {};
  v8::Local<v8::Map> map = v8::Map::New(isolate);
  if (!global->SetPrivate(context, CallbacksKey(isolate), map).FromMaybe(false)) return {};
  return map;
}

WindowObject* WindowOf(v8::Local<v8::Context> context) {
  WrappableObject* object = WindowObjectOfContext(context);
  return object != nullptr && IsWindowObject(object) ? static_cast<WindowObject*>(object) : nullptr;
}

// One frame: the callbacks waiting as it began, in the order they were requested, each with the
// frame's time; the map is emptied first, so what they request waits for the next frame.
void RunFrameCallbacks(ScriptContextState* state) {
  if (!state->IsUsable()) return;
  v8::Isolate* isolate = state->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = state->GetContext();
  if (context.IsEmpty()) return;
  v8::Context::Scope enter(context);
  WindowObject* window = WindowObjectOfScriptState(state);
  v8::Local<v8::Map> map = CallbacksOf(context, false);
  if (window == nullptr || map.IsEmpty() || map->Size() == 0) return;
  v8::Local<v8::Array> entries = map->AsArray();
  map->Clear();
  v8::Local<v8::Value> time = v8::Number::New(isolate, window->performance()->Now());
  ExecutionContext* owner = ResolveScriptContextOwner(context);
  // The array holds key, value, key, value...
  for (uint32_t i = 1; i < entries->Length(); i += 2) {
    v8::Local<v8::Value> callback;
    if (!entries->Get(context, i).ToLocal(&callback) || !callback->IsFunction()) continue;
    v8::TryCatch try_catch(isolate);
    try_catch.SetVerbose(true);
    v8::Local<v8::Value> result;
    // Note: an animation asks for the next frame from each callback, so frame callbacks count
    // as the page's recurring work.
    ScopedUserCallback user_callback(owner, "requestAnimationFrame", /*recurring=*/true);
    (void)CallScriptFunctionGuarded(&result, callback.As<v8::Function>(), owner,
                                    v8::Undefined(isolate), 1, &time, isolate);
    // What the callback queued (a promise it settled) runs before the next callback, as after
    // any callback: an idle page has no later task whose checkpoint would run it.
    PerformMicrotaskCheckpoint(isolate);
    if (!state->IsUsable()) return;
  }
}

void RequestAnimationFrameMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Window", "requestAnimationFrame");
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "a function").c_str());
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  WindowObject* window = WindowOf(context);
  ScriptContextState* state = ScriptContextState::FromContext(context);
  if (window == nullptr || window->document() == nullptr || state == nullptr) return;
  v8::Local<v8::Map> map = CallbacksOf(context, true);
  if (map.IsEmpty()) return;
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> last;
  double id = 1;
  if (global->GetPrivate(context, LastIdKey(isolate)).ToLocal(&last) && last->IsNumber()) {
    id = last.As<v8::Number>()->Value() + 1;
  }
  (void)global->SetPrivate(context, LastIdKey(isolate), v8::Number::New(isolate, id));
  const bool first = map->Size() == 0;
  v8::Local<v8::Value> key = v8::Number::New(isolate, id);
  if (map->Set(context, key, info[0]).IsEmpty()) return;
  // The first callback of a frame queues the frame's run.
  if (first) {
    window->document()->EnsureAnimationFrameQueue()->QueueFrameCallbackRun(
        [kept = PlainRefPointer<ScriptContextState>(state)] { RunFrameCallbacks(kept.get()); });
  }
  info.GetReturnValue().Set(key);
}

void CancelAnimationFrameMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Map> map = CallbacksOf(context, false);
  double id = 0;
  if (map.IsEmpty() || !info[0]->NumberValue(context).To(&id)) return;
  map->Delete(context, v8::Number::New(isolate, id)).IsNothing();
}

}  // namespace

void InstallWindowAnimationFrames(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> window) {
  window->InstanceTemplate()->Set(
      EngineStringFromText(isolate, "requestAnimationFrame"),
      v8::FunctionTemplate::New(isolate, &RequestAnimationFrameMethod, {}, {}, 1), v8::DontEnum);
  window->InstanceTemplate()->Set(
      EngineStringFromText(isolate, "cancelAnimationFrame"),
      v8::FunctionTemplate::New(isolate, &CancelAnimationFrameMethod, {}, {}, 1), v8::DontEnum);
}

}  // namespace engine
