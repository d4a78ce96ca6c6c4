/*
 * Gives the page transition event its script interface and the factory the engine uses. A script
 * construction reads the type, then the dictionary, and allocates the event only once both have
 * been read without error; the engine's factory skips the dictionary and fixes the flags itself.
 * Both end in the same C++ constructor, and the template ties the constructor and the persisted
 * getter to the Event interface.
 */
#include "engine/dom/events/page_transition_event.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Reads PageTransitionEventInit: the event's flags, then persisted (undefined gives false). False
// with the error recorded.
bool ReadPageTransitionEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, EventInit* init,
                                 bool* persisted, BindingErrorState& errors) {
  // Stays empty when the shared reader finds no dictionary object to read from; persisted then
  // keeps the caller's value.
  v8::Local<v8::Object> object;
  if (!ReadEventInit(isolate, value, "PageTransitionEventInit", init, errors, &object)) {
    return false;
  }
  if (object.IsEmpty()) return true;
  // Reading the member can run a script getter that throws; the exception is caught here and
  // handed to errors, which reports it to the caller's script.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> member;
  if (!object->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, "persisted"))
           .ToLocal(&member)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  *persisted = member->BooleanValue(isolate);
  return true;
}

void PageTransitionEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "PageTransitionEvent", nullptr);
  RefString type;
  // On failure the error is already recorded, so returning is enough.
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  EventInit init;
  bool persisted = false;
  if (!ReadPageTransitionEventInit(isolate, info[1], &init, &persisted, errors)) return;
  auto* event = MakeGarbageCollected<PageTransitionEvent>(type, init, EventTimeNow(), persisted);
  // The object that new created, info.This(), becomes the wrapper of the event instead of a second
  // object being made.
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, event, &PageTransitionEvent::kWrapperTypeRecord, info.This()));
}

void PersistedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A holder without a native event leaves the return value unset, so script sees undefined.
  if (auto* event = static_cast<PageTransitionEvent*>(NativeOfWrapper(info.Holder()))) {
    info.GetReturnValue().Set(event->persisted());
  }
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"persisted", &PersistedGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallPageTransitionEvent(v8::Isolate* isolate, const ScriptWorld& world,
                                v8::Local<v8::FunctionTemplate> t) {
  // Passing Event's template as the parent gives instances the inherited event members; the 1 is
  // the number of required constructor arguments.
  SetUpEventInterface(isolate, world, t, "PageTransitionEvent", EventTemplate(isolate, world),
                      &PageTransitionEventConstructor, 1, kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord PageTransitionEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &PageTransitionEventTemplate, nullptr, nullptr, nullptr,
    "PageTransitionEvent",  kWrapperClassIdOther << 1};

PageTransitionEvent* CreatePageTransitionEvent(const RefString& type, bool persisted) {
  // The time is taken at this call, not at dispatch.
  return MakeGarbageCollected<PageTransitionEvent>(
      type, EventInit{.bubbles = true, .cancelable = true, .composed = false}, EventTimeNow(),
      persisted);
}

v8::Local<v8::FunctionTemplate> PageTransitionEventTemplate(v8::Isolate* isolate,
                                                            const ScriptWorld& world) {
  // The install function runs only when no template for this record exists yet.
  return FindOrCreateInterfaceTemplate(isolate, world, &PageTransitionEvent::kWrapperTypeRecord,
                                       &InstallPageTransitionEvent);
}

}  // namespace engine
