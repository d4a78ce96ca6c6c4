/*
 * Implements PromiseRejectionEvent by storing its promise and reason as private properties of the
 * script wrapper. Both ways of making an event, the script constructor and
 * CreatePromiseRejectionEvent, first make the event, then obtain its wrapper, then call Keep. The
 * getters go through ReadKept, which looks up the same private keys on the holder. An event
 * therefore has to have its wrapper before the values can be stored.
 */
#include "engine/dom/events/promise_rejection_event.h"

#include "base/time/time_values.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// ForApi returns the same private symbol for the same name throughout an isolate, so Keep and
// ReadKept agree on the key without holding a handle between calls. The name must differ from
// ReasonKey's, or one value would overwrite the other.
v8::Local<v8::Private> PromiseKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate,
                             EngineStringFromText(isolate, "PromiseRejectionEvent#promise"));
}

v8::Local<v8::Private> ReasonKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate,
                             EngineStringFromText(isolate, "PromiseRejectionEvent#reason"));
}

// Works in the isolate's current context, so a context must be entered by the time this runs.
// Private properties are invisible to script and set off no setters.
void Keep(v8::Isolate* isolate, v8::Local<v8::Object> wrapper, v8::Local<v8::Value> promise,
          v8::Local<v8::Value> reason) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  (void)wrapper->SetPrivate(context, PromiseKey(isolate), promise);
  (void)wrapper->SetPrivate(context, ReasonKey(isolate), reason);
}

// A wrapper that Keep never filled, such as one for the same event in another world, has no such
// property; the return value stays unset and script reads undefined.
void ReadKept(const v8::FunctionCallbackInfo<v8::Value>& info, v8::Local<v8::Private> key) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Value> value;
  if (info.Holder()->HasPrivate(context, key).FromMaybe(false) &&
      info.Holder()->GetPrivate(context, key).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
  }
}

void PromiseGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReadKept(info, PromiseKey(info.GetIsolate()));
}

void ReasonGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReadKept(info, ReasonKey(info.GetIsolate()));
}

// new PromiseRejectionEvent(type, {promise, reason, ...EventInit}): the promise is required.
void PromiseRejectionEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "PromiseRejectionEvent", nullptr);
  RefString type;
  // Two arguments are required, since a dictionary with a required member cannot be left out.
  if (!BeginEventConstructor(info, 2, errors, &type)) return;
  EventInit init;
  v8::Local<v8::Object> object;
  if (!ReadEventInit(isolate, info[1], "PromiseRejectionEventInit", &init, errors, &object)) {
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // These starting values matter when the dictionary object is empty: an undefined promise is
  // refused below, while an undefined reason is a valid value that script can read back.
  v8::Local<v8::Value> promise = v8::Undefined(isolate);
  v8::Local<v8::Value> reason = v8::Undefined(isolate);
  {
    // Either read may run a script getter that throws. The exception is caught here and handed to
    // `errors` with its value unchanged. If reading `promise` throws, `reason` is not read at all.
    v8::TryCatch try_catch(isolate);
    if (!object.IsEmpty() &&
        (!object->Get(context, EngineStringFromText(isolate, "promise")).ToLocal(&promise) ||
         !object->Get(context, EngineStringFromText(isolate, "reason")).ToLocal(&reason))) {
      errors.RethrowValue(try_catch.Exception());
      return;
    }
  }
  // Tests for an object, not for a real promise: {promise: 5} and {} give a TypeError, while
  // {promise: {}} is accepted. The check comes after both reads, so a getter for `reason` has
  // already run by the time it fails.
  if (!promise->IsObject()) {
    errors.ThrowTypeError(
        DictionaryMemberMessage("PromiseRejectionEventInit", "promise", kMemberMustBeGiven)
            .c_str());
    return;
  }
  // Uses the constructor inherited from Event, whose last argument is the creation time in
  // microseconds of the monotonic clock.
  auto* event = MakeGarbageCollected<PromiseRejectionEvent>(
      type, init.bubbles, init.cancelable, init.composed,
      base::MonotonicTime::Now().ToMicroseconds());
  // Makes the object created by `new` the event's wrapper; Keep needs that object as the place to
  // store the values.
  v8::Local<v8::Object> wrapper = AssociateWrapperWithNative(
      isolate, event, &PromiseRejectionEvent::kWrapperTypeRecord, info.This());
  Keep(isolate, wrapper, promise, reason);
  info.GetReturnValue().Set(wrapper);
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"promise", &PromiseGetter, nullptr, nullptr, nullptr, kReader},
    {"reason", &ReasonGetter, nullptr, nullptr, nullptr, kReader},
};

// The 2 matches the count given to BeginEventConstructor and has to change together with it.
void InstallPromiseRejectionEvent(v8::Isolate* isolate, const ScriptWorld& world,
                                  v8::Local<v8::FunctionTemplate> t) {
  SetUpEventInterface(isolate, world, t, "PromiseRejectionEvent", EventTemplate(isolate, world),
                      &PromiseRejectionEventConstructor, 2, kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> PromiseRejectionEventTemplate(v8::Isolate* isolate,
                                                              const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &PromiseRejectionEvent::kWrapperTypeRecord,
                                       &InstallPromiseRejectionEvent);
}

}  // namespace

const WrapperTypeRecord PromiseRejectionEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,  &PromiseRejectionEventTemplate, nullptr, nullptr, nullptr,
    "PromiseRejectionEvent", kWrapperClassIdOther << 1};

// Makes the event from native code, with bubbles and composed fixed to false. For
// "unhandledrejection" with cancelable true, the three flags are false, true, false.
PromiseRejectionEvent* CreatePromiseRejectionEvent(v8::Local<v8::Context> context, const char* type,
                                                   v8::Local<v8::Promise> promise,
                                                   v8::Local<v8::Value> reason, bool cancelable) {
  v8::Isolate* isolate = context->GetIsolate();
  RefString type_text;
  MakeRefString(&type_text, type);
  auto* event = MakeGarbageCollected<PromiseRejectionEvent>(
      type_text, false, cancelable, false, base::MonotonicTime::Now().ToMicroseconds());
  v8::Local<v8::Value> wrapper = WrapNative(event, context->Global(), isolate);
  // Without a wrapper there is nowhere to keep the promise and reason, so no event is returned;
  // callers must check for null before dispatching.
  if (wrapper.IsEmpty() || !wrapper->IsObject()) return nullptr;
  // An empty handle is not a value that can be stored, so a missing reason is replaced by
  // undefined.
  Keep(isolate, wrapper.As<v8::Object>(), promise,
       reason.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : reason);
  return event;
}

}  // namespace engine
