/*
 * Lets script and native code attach a value to an event and lets each script world read it
 * without sharing objects. The constructor and initCustomEvent both store through
 * CacheCustomEventDetail, which writes the wrapper's private slot and, in an isolated world, a
 * serialised copy on the event. GetCustomEventDetail looks in that slot first, then falls back to
 * the serialised copy or the creator world's value, and caches whatever it found. The private slot
 * is thus per wrapper, while the serialised copy is shared by the event's wrappers.
 */
#include "engine/dom/events/custom_event.h"

#include "base/check/check.h"
#include "base/time/time_values.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

// The private key under which each wrapper keeps its world's detail.
v8::Local<v8::Private> DetailKey(v8::Isolate* isolate) {
  // ForApi returns the same private symbol for the same name within an isolate, so the key can be
  // looked up afresh on each call. The name must stay the same for values already stored to be
  // found.
  return v8::Private::ForApi(isolate, EngineStringFromText(isolate, "CustomEvent#detail"));
}

struct CustomEventInit : EventInit {
  // An empty handle when no dictionary was given, undefined when the dictionary lacks the member;
  // the constructor treats both as no detail.
  v8::Local<v8::Value> detail;
};

// Reads the init dictionary's members in their order (inherited ones first); undefined and null
// give the defaults. False with the error recorded.
bool ReadCustomEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, CustomEventInit* init,
                         BindingErrorState& errors) {
  v8::Local<v8::Object> object;
  if (!ReadEventInit(isolate, value, "CustomEventInit", init, errors, &object)) return false;
  if (object.IsEmpty()) return true;
  // The member may be a getter that throws. The exception is caught here and handed to `errors`,
  // so script receives the very value that was thrown.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> detail;
  if (!object->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, "detail"))
           .ToLocal(&detail)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  init->detail = detail;
  return true;
}

void CustomEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "CustomEvent", nullptr);
  RefString type;
  // Runs before the dictionary is read, so a throwing type conversion wins over a throwing getter
  // in the second argument.
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  CustomEventInit init;
  if (!ReadCustomEventInit(isolate, info[1], &init, errors)) return;

  auto* event =
      MakeGarbageCollected<CustomEvent>(type, init.bubbles, init.cancelable, init.composed,
                                        base::MonotonicTime::Now().ToMicroseconds());
  v8::Local<v8::Object> wrapper =
      AssociateWrapperWithNative(isolate, event, &CustomEvent::kWrapperTypeRecord, info.This());
  // A null or undefined detail is not stored. The reader then finds no key and answers null, so
  // `{detail: undefined}` reads back as null, not undefined.
  if (!init.detail.IsEmpty() && !init.detail->IsNullOrUndefined()) {
    CacheCustomEventDetail(ScriptContextState::FromContext(isolate->GetCurrentContext()), event,
                           wrapper, init.detail);
  }
  info.GetReturnValue().Set(wrapper);
}

void InitCustomEventMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  auto* event = static_cast<CustomEvent*>(NativeOfWrapper(info.Holder()));
  BindingErrorState errors(isolate, kOperationContext, "CustomEvent", "initCustomEvent");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // The conversion can run script and throw; returning here leaves the event as it was.
  RefString type = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  // Missing arguments read as undefined and so as false: initCustomEvent('b') gives an event that
  // neither bubbles nor can be cancelled.
  event->InitEvent(type, info[1]->BooleanValue(isolate), info[2]->BooleanValue(isolate));
  InitCustomEventEpilogue(info, event);
}

constexpr uint32_t kBothWorlds = kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"detail", &GetCustomEventDetail, nullptr, nullptr, nullptr, kMemberOnPrototype | kBothWorlds},
};
const MethodEntry kMethods[] = {
    {"initCustomEvent", &InitCustomEventMethod, 1,
     kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds},
};

void InstallCustomEvent(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  v8::Local<v8::Signature> signature =
      SetUpEventInterface(isolate, world, t, "CustomEvent", EventTemplate(isolate, world),
                          &CustomEventConstructor, 1, kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

void StoreDetail(v8::Isolate* isolate, v8::Local<v8::Context> context,
                 v8::Local<v8::Object> wrapper, v8::Local<v8::Value> detail) {
  // SetPrivate gives an empty result when it throws; FromMaybe(false) folds that into a plain
  // refusal, so both end in the check.
  KILN_CHECK(wrapper->SetPrivate(context, DetailKey(isolate), detail).FromMaybe(false),
             "a custom event's detail cannot be kept on its wrapper");
}

}  // namespace

const WrapperTypeRecord CustomEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &CustomEventTemplate,     nullptr, nullptr, nullptr,
    "CustomEvent",          kWrapperClassIdOther << 1};

v8::Local<v8::FunctionTemplate> CustomEventTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &CustomEvent::kWrapperTypeRecord,
                                       &InstallCustomEvent);
}

// Sets state and value together, because DetailInCreatorWorld takes a non-null state as the sign
// that there is a value. The event keeps a reference to the state from here on.
void CustomEvent::SetDetailForCreatorWorld(ScriptContextState* state, v8::Local<v8::Value> detail) {
  creator_state_ = PlainRefPointer<ScriptContextState>(state);
  creator_detail_.Set(state->isolate(), detail);
}

v8::Local<v8::Value> CustomEvent::DetailInCreatorWorld(v8::Isolate* isolate) const {
  if (!creator_state_) return {};
  return creator_detail_.Get(isolate);
}

void CacheCustomEventDetail(ScriptContextState* state, CustomEvent* event,
                            v8::Local<v8::Object> wrapper, v8::Local<v8::Value> detail) {
  v8::Isolate* isolate = state->isolate();
  StoreDetail(isolate, state->GetContext(), wrapper, detail);
  // Only isolated worlds serialise when storing. A main-world detail stays on its wrapper, and an
  // isolated world reading that event gets null.
  if (state->world().kind() == kScriptWorldKindIsolated) {
    event->SetSerializedDetail(SerializeSwallowingErrors(isolate, detail));
  }
}

void InitCustomEventEpilogue(const v8::FunctionCallbackInfo<v8::Value>& info, CustomEvent* event) {
  // The count decides, not the value: three arguments keep the old detail, while an explicit
  // undefined as the fourth replaces it.
  if (event->IsBeingDispatched() || info.Length() < 4) return;
  v8::Isolate* isolate = info.GetIsolate();
  CacheCustomEventDetail(ScriptContextState::FromContext(isolate->GetCurrentContext()), event,
                         info.Holder(), info[3]);
}

void GetCustomEventDetail(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  ScriptContextState* state = ScriptContextState::FromContext(context);
  auto* event = static_cast<CustomEvent*>(NativeOfWrapper(info.Holder()));
  v8::Local<v8::Object> wrapper = info.Holder();

  // This world's detail, once cached.
  v8::Local<v8::Private> key = DetailKey(isolate);
  v8::Local<v8::Value> cached;
  // HasPrivate is asked first because GetPrivate gives undefined for an absent key, which could
  // not be told from a cached undefined.
  if (wrapper->HasPrivate(context, key).FromMaybe(false) &&
      wrapper->GetPrivate(context, key).ToLocal(&cached) && !cached.IsEmpty()) {
    info.GetReturnValue().Set(cached);
    return;
  }

  // Else a copy of the serialised detail; an isolated world serialises the creator world's
  // detail first; everything else reads null.
  v8::Local<v8::Value> detail;
  // Serialising happens at most once per stored copy: a later isolated world finds
  // serialized_detail() set and skips this block.
  if (event->serialized_detail() == nullptr && state->world().kind() == kScriptWorldKindIsolated &&
      event->creator_state() != nullptr) {
    v8::Local<v8::Context> creator = event->creator_state()->GetContext();
    if (!creator.IsEmpty()) {
      // The creator's context is entered only for serialising. The scope closes before
      // DeserializeIntoContext below, so the copy is built in the reader's context, with the
      // reader's prototypes.
      v8::Context::Scope enter(creator);
      v8::Local<v8::Value> original = event->DetailInCreatorWorld(isolate);
      if (!original.IsEmpty())
        event->SetSerializedDetail(SerializeSwallowingErrors(isolate, original));
    }
  }
  if (event->serialized_detail() != nullptr) {
    detail = DeserializeIntoContext(event->serialized_detail(), isolate);
  }
  if (detail.IsEmpty()) detail = v8::Null(isolate);
  // Storing the result makes repeated reads return one object; otherwise each read would
  // deserialise a new copy and `e.detail === e.detail` would be false. A null is stored too, and
  // this wrapper keeps it until CacheCustomEventDetail overwrites it.
  StoreDetail(isolate, context, wrapper, detail);
  info.GetReturnValue().Set(detail);
}

}  // namespace engine
