// The script interface of a media query list (MediaQueryList, an EventTarget): media, matches,
// onchange and the legacy addListener and removeListener, whose callbacks are called with the
// list after its result flipped.

#include <v8.h>

#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/css/cssom/media_query_list.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/script_interfaces/event_handler_property.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Accessors and methods alike go on the prototype, for the main world and the other worlds.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterfaceName[] = "MediaQueryList";

// A legacy listener made from a script function: one script listener per function (the event
// listener cache gives it), so adding the same function twice keeps one entry.
class ScriptMediaQueryListListener final : public MediaQueryListListener {
 public:
  explicit ScriptMediaQueryListListener(ScriptEventListener* listener) : listener_(listener) {}

  // Calls the script function with the list's wrapper as its one argument and undefined as
  // receiver. Each step that can fail ends the call quietly, so a listener whose function or
  // context is gone is skipped.
  void Call(MediaQueryList* list) override {
    v8::Isolate* isolate = listener_->isolate();
    // Holds the local handles made below; the call comes from native code, which may have no
    // handle scope open.
    v8::HandleScope handles(isolate);
    v8::Local<v8::Object> object = listener_->GetListenerObject();
    // Only functions are called. Any object passes ListenerArgument, so a kept listener that is a
    // plain object ends here.
    if (object.IsEmpty() || !object->IsFunction()) return;
    v8::Local<v8::Context> context;
    if (!object->GetCreationContext().ToLocal(&context)) return;
    // Two contexts matter here: the list's execution context decides whether script may run, while
    // the function's creation context is the one entered for the call.
    ExecutionContext* execution_context = list->context();
    if (execution_context == nullptr ||
        !execution_context->CanExecuteScripts(kAboutToExecuteScript)) {
      return;
    }
    v8::Context::Scope in_context(context);
    v8::TryCatch try_catch(isolate);
    // Without the verbose flag the TryCatch would swallow an exception silently; with it the
    // exception still reaches the isolate's message listeners.
    try_catch.SetVerbose(true);
    v8::Local<v8::Value> wrapper = WrapNative(list, context->Global(), isolate);
    if (wrapper.IsEmpty()) return;
    v8::Local<v8::Value> argv[] = {wrapper};
    // An exception is reported through the verbose catcher; the result is not wanted.
    v8::MaybeLocal<v8::Value> result =
        object.As<v8::Function>()->Call(context, v8::Undefined(isolate), 1, argv);
    (void)result;
  }
  // Compares the underlying script listeners, because each addListener or removeListener call
  // makes a new object of this class. The cast is unchecked, so `other` must be of this class too.
  bool SameAs(const MediaQueryListListener* other) const override {
    return listener_ == static_cast<const ScriptMediaQueryListListener*>(other)->listener_;
  }
  // The base class's Trace is final and covers the list, so the script listener has to be reported
  // here to stay alive.
  void TraceListener(GcTracer* tracer) const override { tracer->TraceMember(listener_); }

 private:
  ScriptEventListener* listener_;
};

// The cast relies on the signature set in Install: V8 rejects a receiver that was not made from
// this template before a callback runs.
MediaQueryList* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<MediaQueryList*>(NativeOfWrapper(info.Holder()));
}

void MediaGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(Holder(info)->Media())));
}

void MatchesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Evaluates again on each read, so script sees the current environment even before a change has
  // been announced.
  info.GetReturnValue().Set(Holder(info)->Matches());
}

// The legacy listener of a callback argument; null for null and anything that is no object.
MediaQueryListListener* ListenerArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                                         ListenerLookupMode mode) {
  // A missing argument, null or a primitive gives null, which both list methods ignore; script
  // gets no exception.
  if (info.Length() < 1 || !info[0]->IsObject()) return nullptr;
  ScriptEventListener* listener =
      GetScriptEventListener(info.GetIsolate()->GetCurrentContext(), info[0], false, mode);
  if (listener == nullptr) return nullptr;
  // A fresh object each time, even for a function already added; AddListener drops it when SameAs
  // finds an equal one.
  return MakeGarbageCollected<ScriptMediaQueryListListener>(listener);
}

void AddListenerMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Creates the script listener on first use. Adding f twice looks up the same script listener, so
  // the second call leaves the list with one entry.
  Holder(info)->AddListener(ListenerArgument(info, kFindOrCreateListener));
}

void RemoveListenerMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Lookup only: a function never registered has no script listener, so the argument becomes null
  // and nothing is removed or created.
  Holder(info)->RemoveListener(ListenerArgument(info, kFindListenerOnly));
}

void OnChangeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The property goes through the event target's handler for "change", apart from the legacy
  // listeners_ vector.
  GetEventHandlerProperty(info, Holder(info), "change");
}

void OnChangeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventHandlerProperty(info, Holder(info), "change");
}

// media and matches have no setter, which makes them read-only to script.
const MemberEntry kAccessors[] = {
    {"media", &MediaGetter, nullptr, nullptr, nullptr, kReader},
    {"matches", &MatchesGetter, nullptr, nullptr, nullptr, kReader},
    {"onchange", &OnChangeGetter, &OnChangeSetter, nullptr, nullptr, kReader},
};

const MethodEntry kMethods[] = {
    {"addListener", &AddListenerMethod, 1, kMethod},
    {"removeListener", &RemoveListenerMethod, 1, kMethod},
};

// Fills a new template: EventTarget's template is the parent, so lists inherit addEventListener
// and its companions, and the signature ties the members to receivers of this interface.
void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, EventTargetTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> ListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  // Install is passed as a callback, to run when this world has no template yet; the type record's
  // address is the lookup key.
  return FindOrCreateInterfaceTemplate(isolate, world, &MediaQueryList::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

// Defined here rather than beside the class's other code because it points to ListTemplate, which
// is local to this file.
const WrapperTypeRecord MediaQueryList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &ListTemplate, nullptr, nullptr, nullptr, "MediaQueryList",
    kWrapperClassIdOther << 1};

}  // namespace engine
