/*
 * Gives the window its "on..." properties and runs the functions script stores in them.
 * InstallWindowHandlerProperties adds one accessor per row of kHandlerTypes and passes the row's
 * index as the accessor's data; HandlerGetter and HandlerSetter share that index to find the event
 * type. The setter wraps the function in a WindowHandlerListener kept at the window, and the
 * getter takes the function back out of it. When the event comes, the listener enters the context
 * it was made with and leaves the call to RunEventHandlerFunction.
 */
#include "engine/html/window_handler_properties.h"

#include <iterator>
#include <string>

#include "engine/bindings/callbacks/event_listener.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/plain_counted.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string.h"
#include "engine/html/event_handler_invocation.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The listener a handler property installs: the script function, run in its own context.
class WindowHandlerListener final : public EventListener {
 public:
  // The handle is bound to this listener as its owner first and filled in the body, where the
  // isolate is taken from the state.
  WindowHandlerListener(ScriptContextState* state, v8::Local<v8::Function> function,
                        bool error_form)
      : EventListener(kNativeListener), state_(state), function_(this), error_form_(error_form) {
    function_.Set(state->isolate(), function);
  }

  bool IsAttributeListener() const override { return true; }
  // Reports the function to the collector through the listener, so it lives as long as the
  // listener is reachable. The state is held by count instead and is not traced.
  void Trace(GcTracer* tracer) const override { function_.Trace(tracer); }

  v8::Local<v8::Value> Function(v8::Isolate* isolate) const { return function_.Get(isolate); }

  // Ignores the execution context it is given: the function runs in the context it was set from.
  void HandleEvent(ExecutionContext*, Event* event) override {
    // The counted pointer keeps the state object, not a working context, so a listener can outlast
    // its context; the event is then passed over.
    if (!state_->IsUsable()) return;
    v8::Isolate* isolate = state_->isolate();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = state_->GetContext();
    v8::Local<v8::Value> value = function_.Get(isolate);
    if (context.IsEmpty() || value.IsEmpty() || !value->IsFunction()) return;
    // RunEventHandlerFunction expects its caller to have entered the context and to hold a handle
    // scope; both are set up here.
    v8::Context::Scope enter(context);
    (void)RunEventHandlerFunction(context, value.As<v8::Function>(), event,
                                  error_form_ ? kErrorEventHandlerForm : kEventHandlerForm);
  }

 private:
  PlainCountedPtr<ScriptContextState> state_;
  TracedScriptHandle function_;
  bool error_form_;
};

// The event types of the handler properties; the first (error) has the five-argument form.
constexpr const char* kHandlerTypes[] = {"error",
                                         "unhandledrejection",
                                         "rejectionhandled",
                                         "load",
                                         "resize",
                                         "scroll",
                                         "message",
                                         "messageerror",
                                         "focus",
                                         "blur",
                                         "unload",
                                         "pagehide",
                                         "pageshow",
                                         "popstate",
                                         "hashchange",
                                         "storage",
                                         "online",
                                         "offline",
                                         "languagechange",
                                         "click",
                                         "keydown",
                                         "keyup",
                                         "keypress",
                                         "input",
                                         "change"};
// Taken from the table, so a new row gets its property without another change. Rows may be added
// or moved as long as "error" stays at index 0, which the setter tests for.
constexpr size_t kHandlerTypeCount = std::size(kHandlerTypes);

// The data must be an index InstallWindowHandlerProperties stored, as it is used directly: 3 gives
// "load". The interned names are made on the first call and never freed, so the reference stays
// good for the process.
const InternedString& TypeOf(v8::Local<v8::Value> data) {
  static const InternedString* const kTypes = [] {
    auto* types = new InternedString[kHandlerTypeCount];
    for (size_t i = 0; i < kHandlerTypeCount; ++i) types[i] = InternedString(kHandlerTypes[i]);
    return types;
  }();
  return kTypes[data.As<v8::Integer>()->Value()];
}

// Gives null unless the holder leads to a native object that is a window; the check has to come
// before the cast.
WindowObject* HolderWindow(v8::Isolate* isolate, v8::Local<v8::Object> holder) {
  WrappableObject* object = ToWindowObject(isolate, holder);
  return object != nullptr && IsWindowObject(object) ? static_cast<WindowObject*>(object) : nullptr;
}

void HandlerGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  // Set first, so each early return below answers null.
  info.GetReturnValue().SetNull();
  WindowObject* window = HolderWindow(info.GetIsolate(), info.Holder());
  if (window == nullptr) return;
  auto* listener =
      dynamic_cast<WindowHandlerListener*>(window->FindAttributeListener(TypeOf(info.Data())));
  if (listener == nullptr) return;
  v8::Local<v8::Value> function = listener->Function(info.GetIsolate());
  if (!function.IsEmpty()) info.GetReturnValue().Set(function);
}

void HandlerSetter(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                   const v8::PropertyCallbackInfo<void>& info) {
  WindowObject* window = HolderWindow(info.GetIsolate(), info.Holder());
  if (window == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  const InternedString& type = TypeOf(info.Data());
  // Stays null for a value that is not a function, and storing null removes the handler: after
  // onload = 5 the getter answers null.
  EventListener* listener = nullptr;
  if (value->IsFunction()) {
    ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
    // Returns before the store, so an earlier handler stays in place.
    if (state == nullptr) return;
    // Index 0 is the "error" row, the one whose listener uses the error form.
    listener = MakeGarbageCollected<WindowHandlerListener>(
        state, value.As<v8::Function>(), info.Data().As<v8::Integer>()->Value() == 0);
  }
  (void)window->SetAttributeListener(type, listener);
}

}  // namespace

// Call it before windows are made from the template, since a template shapes the objects created
// after it is set up. Row 3, for example, becomes "onload" with the data 3.
void InstallWindowHandlerProperties(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> window) {
  for (size_t i = 0; i < kHandlerTypeCount; ++i) {
    std::string name = std::string("on") + kHandlerTypes[i];
    window->InstanceTemplate()->SetAccessor(EngineStringFromText(isolate, name.c_str()),
                                            &HandlerGetter, &HandlerSetter,
                                            v8::Integer::New(isolate, static_cast<int32_t>(i)));
  }
}

}  // namespace engine
