// The script interfaces of the window's clock: Performance (now()) and the PerformanceObserver
// constructor.

#include <v8.h>

#include "engine/bindings/callbacks/script_callback_function.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/private_script_property.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/performance.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// Places the method on the prototype, for the main world and for the others.
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

void NowMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* native = NativeOfWrapper(info.Holder());
  // The address of the type record identifies the native class, so it is compared before the cast.
  // A receiver with no native object, or with one of another class, gets undefined.
  if (native == nullptr || native->GetWrapperTypeRecord() != &Performance::kWrapperTypeRecord) {
    return;
  }
  info.GetReturnValue().Set(static_cast<Performance*>(native)->Now());
}

const MethodEntry kPerformanceMethods[] = {{"now", &NowMethod, 0, kMethod}};

void InstallPerformance(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Performance", {}, 2);
  // Ties now() to objects created from this template; NowMethod still checks the native type
  // itself.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kPerformanceMethods, std::size(kPerformanceMethods));
}

v8::Local<v8::FunctionTemplate> PerformanceTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Performance::kWrapperTypeRecord,
                                       &InstallPerformance);
}

// new PerformanceObserver(callback): checks its argument count, then that it was made in a
// window's context, then that the callback is a function, each with its own type error.
void ConstructObserver(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "PerformanceObserver", nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  if (info.Length() < 1) {
    // One argument is required and none was given; this branch is reached only with a length of 0.
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  v8::Local<v8::Object> holder = info.This();
  v8::Local<v8::Context> context;
  WrappableObject* global = nullptr;
  // The window comes from the context the new object was created in, not from the one currently
  // entered. If there is no such context, global stays null and the next test reports it, so the
  // context is always set beyond that point.
  if (holder->GetCreationContext().ToLocal(&context)) global = WindowObjectOfContext(context);
  if (global == nullptr || !IsWindowObject(global)) {
    errors.ThrowTypeError("The observer can be made only in the context of a window.");
    return;
  }
  // The cast relies on the IsWindowObject test above.
  Performance* performance = static_cast<WindowObject*>(global)->performance();
  if (!info[0]->IsFunction()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "a function").c_str());
    return;
  }
  // The callback is bound to the state of the window's context, the same context its observer
  // belongs to.
  ScriptCallbackFunction* callback =
      ScriptCallbackFunction::Create(ScriptContextState::FromContext(context), info[0]);
  auto* observer = MakeGarbageCollected<PerformanceObserver>(callback, performance);
  // The function is stored on the script object before the native observer is attached, so a
  // failed store leaves the object without a native side. The native observer holds only the
  // callback wrapper; this private property is what keeps the function itself reachable from the
  // script object.
  if (!holder->SetPrivate(context, PerformanceObserverCallbackKey(isolate), info[0])
           .FromMaybe(false)) {
    return;
  }
  v8::Local<v8::Object> bound = AssociateWrapperWithNative(
      isolate, observer, &PerformanceObserver::kWrapperTypeRecord, holder);
  // An empty result means the association failed, and no return value is set.
  if (!bound.IsEmpty()) info.GetReturnValue().Set(bound);
}

// The world is unnamed because nothing installed here depends on it: the interface gets a
// constructor but no members.
void InstallObserver(v8::Isolate* isolate, const ScriptWorld&, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "PerformanceObserver", {}, 2);
  t->SetCallHandler(&ConstructObserver);
  // Script sees this as PerformanceObserver.length, matching the one required argument.
  t->SetLength(1);
}

// The template is looked up by isolate, world and type record, and InstallObserver is handed over
// for the case where it has to be created.
v8::Local<v8::FunctionTemplate> ObserverTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &PerformanceObserver::kWrapperTypeRecord,
                                       &InstallObserver);
}

}  // namespace

// There must be one record per class, since NowMethod tells classes apart by its address.
const WrapperTypeRecord Performance::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &PerformanceTemplate,     nullptr, nullptr, nullptr,
    "Performance",          kWrapperClassIdOther << 1};

const WrapperTypeRecord PerformanceObserver::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ObserverTemplate,        nullptr, nullptr, nullptr,
    "PerformanceObserver",  kWrapperClassIdOther << 1};

// The key is derived from a fixed name, so code that reads the property must come through here to
// get the key the constructor stored under.
v8::Local<v8::Private> PerformanceObserverCallbackKey(v8::Isolate* isolate) {
  return CreateRegisteredPrivateSymbol(isolate, "PerformanceObserver#callback");
}

}  // namespace engine
