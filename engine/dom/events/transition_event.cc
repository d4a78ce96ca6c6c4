/*
 * Builds transition events for script and for the engine, and lets script read them back. The
 * script constructor takes the type, then the shared event flags, then the three members of its
 * own, and stops at the first recorded error, so an event is allocated only once all input has
 * converted. Create skips the dictionary and sets the flags itself; both routes end in the same
 * C++ constructor, which stamps the time. Reading goes the other way, from the wrapper's holder to
 * the native event to one field.
 */
#include "engine/dom/events/transition_event.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/engine_dictionary.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// A text member: the empty text when absent.
bool ReadText(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name, RefString* text,
              BindingErrorState& errors) {
  // An undefined member leaves the target text untouched and still counts as success, so the
  // caller must preset the default.
  v8::Local<v8::Value> value;
  if (!ReadOptionsMember(isolate, object, name, &value, errors)) return false;
  if (value->IsUndefined()) return true;
  *text = ConvertToRefString(isolate, value, errors);
  // Conversion can run script, such as a toString that throws, so the text may be used only when
  // this returns true.
  return !errors.HadError();
}

void TransitionEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "TransitionEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  EventInit init;
  v8::Local<v8::Object> dictionary;
  if (!ReadEventInit(isolate, info[1], "TransitionEventInit", &init, errors, &dictionary)) return;
  RefString name;
  RefString pseudo;
  // Both texts are preset because ReadText writes nothing for an undefined member, or when there
  // is no dictionary at all.
  MakeRefString(&name, "");
  MakeRefString(&pseudo, "");
  double elapsed = 0;
  // Members in the dictionary's order: propertyName, elapsedTime, pseudoElement.
  if (!dictionary.IsEmpty()) {
    // Script can observe the order of these reads, since a getter on the dictionary runs as its
    // member is fetched.
    if (!ReadText(isolate, dictionary, "propertyName", &name, errors)) return;
    v8::Local<v8::Value> value;
    if (!ReadOptionsMember(isolate, dictionary, "elapsedTime", &value, errors)) return;
    if (!value->IsUndefined()) {
      // A failed conversion shows only in errors, so the number must not be used before HadError
      // has been checked.
      elapsed = ConvertToRestrictedDouble(isolate, value, errors);
      if (errors.HadError()) return;
    }
    if (!ReadText(isolate, dictionary, "pseudoElement", &pseudo, errors)) return;
  }
  auto* event = MakeGarbageCollected<TransitionEvent>(type, init, name, elapsed, pseudo);
  // Ties the event to the object that `new` already made, so script receives that same object as
  // the wrapper.
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, event, &TransitionEvent::kWrapperTypeRecord, info.This()));
}

// The cast is unchecked: it relies on these accessors being installed only for this interface.
// Callers test for null, and then leave the return value unset, which script sees as undefined.
TransitionEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<TransitionEvent*>(NativeOfWrapper(info.Holder()));
}

void ReturnText(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  if (text.IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

void PropertyNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TransitionEvent* event = HolderEvent(info)) ReturnText(info, event->property_name());
}

void ElapsedTimeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TransitionEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->elapsed_time());
}

void PseudoElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TransitionEvent* event = HolderEvent(info)) ReturnText(info, event->pseudo_element());
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// A new readable member needs a row here besides its field and getter; the count passed on follows
// by std::size.
const MemberEntry kAccessors[] = {
    {"propertyName", &PropertyNameGetter, nullptr, nullptr, nullptr, kReader},
    {"elapsedTime", &ElapsedTimeGetter, nullptr, nullptr, nullptr, kReader},
    {"pseudoElement", &PseudoElementGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallTransitionEvent(v8::Isolate* isolate, const ScriptWorld& world,
                            v8::Local<v8::FunctionTemplate> t) {
  (void)SetUpEventInterface(isolate, world, t, "TransitionEvent", EventTemplate(isolate, world),
                            &TransitionEventConstructor, 1, kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord TransitionEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &TransitionEventTemplate, nullptr, nullptr, nullptr,
    "TransitionEvent",      kWrapperClassIdOther << 1};

TransitionEvent::TransitionEvent(const RefString& type, const EventInit& init,
                                 const RefString& property_name, double elapsed_time,
                                 const RefString& pseudo_element)
    : Event(type, init.bubbles, init.cancelable, init.composed, EventTimeNow()),
      property_name_(property_name),
      elapsed_time_(elapsed_time),
      pseudo_element_(pseudo_element) {}

// Here the three flags are fixed, whereas an event made by script takes them from its dictionary.
TransitionEvent* TransitionEvent::Create(const RefString& type, const RefString& property_name,
                                         double elapsed_time, const RefString& pseudo_element) {
  EventInit init;
  init.bubbles = true;
  init.cancelable = true;
  init.composed = true;
  return MakeGarbageCollected<TransitionEvent>(type, init, property_name, elapsed_time,
                                               pseudo_element);
}

// The record's address stands for the interface in the lookup, so wrappers and template must use
// this same record.
v8::Local<v8::FunctionTemplate> TransitionEventTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TransitionEvent::kWrapperTypeRecord,
                                       &InstallTransitionEvent);
}

}  // namespace engine
