/*
 * Binds the animation event to script: a constructor that reads its dictionary, three getters, and
 * the template that ties them to the interface. The constructor reads members one at a time
 * through ReadMember and ReadText, stops at the first error, and creates the native event only
 * after all reads succeeded. Getters go the other way, from the wrapper to the native event and
 * its fields. Engine code skips the dictionary and uses Create.
 */
#include "engine/dom/events/animation_event.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// The member `name` of `object`; false with the error recorded when reading it threw.
bool ReadMember(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name,
                v8::Local<v8::Value>* value, BindingErrorState& errors) {
  // Reading a property can run a script getter, so a throw is caught here and handed to `errors`,
  // which the caller checks through the false result.
  v8::TryCatch try_catch(isolate);
  if (!object->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, name))
           .ToLocal(value)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  return true;
}

// A text member: the empty text when absent.
bool ReadText(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name, RefString* text,
              BindingErrorState& errors) {
  v8::Local<v8::Value> value;
  if (!ReadMember(isolate, object, name, &value, errors)) return false;
  // An undefined member leaves *text untouched and still counts as success, so the caller must set
  // the default beforehand. Any other value, null included, goes through the conversion.
  if (value->IsUndefined()) return true;
  *text = ConvertToRefString(isolate, value, errors);
  return !errors.HadError();
}

void AnimationEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "AnimationEvent", nullptr);
  RefString type;
  // A false result ends the call at once, here and after each read below, so no event is made from
  // partly read arguments.
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  EventInit init;
  v8::Local<v8::Object> dictionary;
  if (!ReadEventInit(isolate, info[1], "AnimationEventInit", &init, errors, &dictionary)) return;
  RefString name;
  RefString pseudo;
  // Defaults go in before the reads, because ReadText writes nothing for an undefined member.
  MakeRefString(&name, "");
  MakeRefString(&pseudo, "");
  double elapsed = 0;
  // Members in the dictionary's order: animationName, elapsedTime, pseudoElement.
  if (!dictionary.IsEmpty()) {
    // The order of the reads is visible to script, whose getters may have side effects or throw;
    // if animationName throws, elapsedTime is never read.
    if (!ReadText(isolate, dictionary, "animationName", &name, errors)) return;
    v8::Local<v8::Value> value;
    if (!ReadMember(isolate, dictionary, "elapsedTime", &value, errors)) return;
    // Undefined keeps the 0 set above. A failed conversion is noticed through `errors`, not
    // through the returned number.
    if (!value->IsUndefined()) {
      elapsed = ConvertToRestrictedDouble(isolate, value, errors);
      if (errors.HadError()) return;
    }
    if (!ReadText(isolate, dictionary, "pseudoElement", &pseudo, errors)) return;
  }
  auto* event = MakeGarbageCollected<AnimationEvent>(type, init, name, elapsed, pseudo);
  // Ties the event to the object that `new` already made, info.This(), and returns that object
  // instead of creating a second wrapper.
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &AnimationEvent::kWrapperTypeRecord, info.This()));
}

// May yield null, which each getter tests; the script then sees undefined, as no return value is
// set.
AnimationEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<AnimationEvent*>(NativeOfWrapper(info.Holder()));
}

// A null text, as in a default-constructed event, reaches script as an empty string rather than
// going through the conversion.
void ReturnText(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  if (text.IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

void AnimationNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (AnimationEvent* event = HolderEvent(info)) ReturnText(info, event->animation_name());
}

void ElapsedTimeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (AnimationEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->elapsed_time());
}

void PseudoElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (AnimationEvent* event = HolderEvent(info)) ReturnText(info, event->pseudo_element());
}

// Shared by the three accessors: they sit on the prototype and are flagged for the main world and
// the other worlds alike.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"animationName", &AnimationNameGetter, nullptr, nullptr, nullptr, kReader},
    {"elapsedTime", &ElapsedTimeGetter, nullptr, nullptr, nullptr, kReader},
    {"pseudoElement", &PseudoElementGetter, nullptr, nullptr, nullptr, kReader},
};

// Runs as the callback of AnimationEventTemplate. The parent template is fetched for the same
// world, so the inheritance stays within that world.
void InstallAnimationEvent(v8::Isolate* isolate, const ScriptWorld& world,
                           v8::Local<v8::FunctionTemplate> t) {
  (void)SetUpEventInterface(isolate, world, t, "AnimationEvent", EventTemplate(isolate, world),
                            &AnimationEventConstructor, 1, kAccessors, std::size(kAccessors));
}

}  // namespace

// The address of this record is the key under which the template is looked up, and the constructor
// passes the same record when it associates a wrapper.
const WrapperTypeRecord AnimationEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &AnimationEventTemplate,  nullptr, nullptr, nullptr,
    "AnimationEvent",       kWrapperClassIdOther << 1};

// The time stamp is taken here, so events from script and from Create are both stamped at
// construction.
AnimationEvent::AnimationEvent(const RefString& type, const EventInit& init,
                               const RefString& animation_name, double elapsed_time,
                               const RefString& pseudo_element)
    : Event(type, init.bubbles, init.cancelable, init.composed, EventTimeNow()),
      animation_name_(animation_name),
      elapsed_time_(elapsed_time),
      pseudo_element_(pseudo_element) {}

AnimationEvent* AnimationEvent::Create(const RefString& type, const RefString& animation_name,
                                       double elapsed_time, const RefString& pseudo_element) {
  // Only bubbles is changed; the other init members keep their defaults.
  EventInit init;
  init.bubbles = true;
  return MakeGarbageCollected<AnimationEvent>(type, init, animation_name, elapsed_time,
                                              pseudo_element);
}

v8::Local<v8::FunctionTemplate> AnimationEventTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  // InstallAnimationEvent is passed along to fill in the template when none exists yet for this
  // record and world.
  return FindOrCreateInterfaceTemplate(isolate, world, &AnimationEvent::kWrapperTypeRecord,
                                       &InstallAnimationEvent);
}

}  // namespace engine
