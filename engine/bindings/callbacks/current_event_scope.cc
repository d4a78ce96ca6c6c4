/*
 * Swaps the event wrapper into a private slot on the window's global object and puts the earlier
 * value back on destruction, with `window_` telling the destructor whether there is anything to
 * undo.
 */
#include "engine/bindings/callbacks/current_event_scope.h"

#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"

namespace engine {

v8::Local<v8::Private> CurrentEventKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, EngineStringFromText(isolate, "Window#event"));
}

CurrentEventScope::CurrentEventScope(v8::Local<v8::Context> context,
                                     v8::Local<v8::Value> event_wrapper)
    : isolate_(context->GetIsolate()), context_(context) {
  if (event_wrapper.IsEmpty() || WindowObjectOfContext(context) == nullptr) return;
  // The slot lives on the global object behind the context's global proxy.
  v8::Local<v8::Value> global = context->Global()->GetPrototype();
  if (!global->IsObject()) return;
  v8::Local<v8::Object> window = global.As<v8::Object>();
  v8::Local<v8::Private> key = CurrentEventKey(isolate_);
  // The old value is read before it is overwritten. `window_` is set only when both calls succeed,
  // so a failed one leaves the scope inactive.
  if (!window->GetPrivate(context, key).ToLocal(&outer_event_) ||
      !window->SetPrivate(context, key, event_wrapper).FromMaybe(false)) {
    return;
  }
  window_ = window;
}

CurrentEventScope::~CurrentEventScope() {
  if (window_.IsEmpty() || isolate_->IsExecutionTerminating()) return;
  (void)window_->SetPrivate(context_, CurrentEventKey(isolate_), outer_event_);
}

}  // namespace engine
