/*
 * Implements the event whose state script reads after a history move. The state has two sources:
 * serialized data handed to Create, or a live value given to the script constructor. The getter
 * settles on a value at the first read and keeps it on the event's script object, so later reads
 * return the same one. When the event carries the history's current entry state, the value is also
 * shared through a private property on the history's script object. Such sharing needs set_history
 * to have been called first, because Create does not set a history.
 */
#include "engine/html/pop_state_event.h"

#include <utility>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/private_script_property.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/history.h"

namespace engine {
namespace {

// The private key under which each script object keeps the state it read.
constexpr char kStateKeyName[] = "PopStateEvent#state";

// Built from the same name each time, so the getter finds what CacheState stored.
v8::Local<v8::Private> StateKey(v8::Isolate* isolate) {
  return CreateRegisteredPrivateSymbol(isolate, kStateKeyName);
}

// Keeps `value` on the event's script object and returns it.
v8::Local<v8::Value> CacheState(v8::Isolate* isolate, v8::Local<v8::Object> holder,
                                v8::Local<v8::Value> value) {
  // A failed store is treated as a broken invariant, since a later read would otherwise produce a
  // different object.
  KILN_CHECK(
      holder->SetPrivate(isolate->GetCurrentContext(), StateKey(isolate), value).FromMaybe(false),
      "a pop-state event's state cannot be kept on its script object");
  return value;
}

void StateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Object> holder = info.Holder();
  // Checked before anything else, so a state that has been read stays fixed even if the history
  // moves on. A cached null is still a non-empty handle and counts as found.
  v8::Local<v8::Value> cached = PrivatePropertyKey(StateKey(isolate), isolate).GetFrom(holder);
  if (!cached.IsEmpty()) {
    info.GetReturnValue().Set(cached);
    return;
  }
  auto* event = static_cast<PopStateEvent*>(NativeOfWrapper(holder));
  v8::Local<v8::Value> value;
  History* history = event->history();
  // This compares addresses, not contents: equal data in a separate serialized object is not the
  // current entry's state and takes the plain deserializing branch.
  if (history != nullptr && event->serialized_state() != nullptr &&
      event->serialized_state() == history->current_entry_state()) {
    // The current entry's state: one object for the event and the history.
    v8::Local<v8::Value> wrapper = WrapNative(history, holder, isolate);
    if (wrapper.IsEmpty() || !wrapper->IsObject()) return;
    v8::Local<v8::Object> history_object = wrapper.As<v8::Object>();
    // A value kept on the history object is reused only while the history's state is unchanged;
    // otherwise it may belong to an earlier entry, so a new one is made and replaces it.
    if (!history->IsStateChanged()) {
      v8::Local<v8::Value> kept =
          PrivatePropertyKey(HistoryStateKey(isolate), isolate).GetFrom(history_object);
      if (!kept.IsEmpty()) {
        info.GetReturnValue().Set(CacheState(isolate, holder, kept));
        return;
      }
    }
    value = DeserializeIntoContext(event->serialized_state(), isolate);
    // Data that cannot be deserialized reads as null, and that null is shared with the history as
    // well.
    if (value.IsEmpty()) value = v8::Null(isolate);
    if (!history_object->SetPrivate(isolate->GetCurrentContext(), HistoryStateKey(isolate), value)
             .FromMaybe(false)) {
      return;
    }
    // Marked only after the value is stored, so a failed store does not leave the history claiming
    // a value that nobody can find.
    history->MarkStateHandedOut();
  } else if (event->serialized_state() != nullptr) {
    value = DeserializeIntoContext(event->serialized_state(), isolate);
  } else {
    // Events made by script have no serialized data; their value depends on the world that is
    // reading.
    value = event->GivenStateFor(ScriptContextState::FromContext(isolate->GetCurrentContext()));
  }
  // Covers both failed deserialization and a missing state: new PopStateEvent("popstate").state is
  // null.
  if (value.IsEmpty()) value = v8::Null(isolate);
  info.GetReturnValue().Set(CacheState(isolate, holder, value));
}

void PopStateEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "PopStateEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  EventInit init;
  v8::Local<v8::Object> dictionary;
  if (!ReadEventInit(isolate, info[1], "PopStateEventInit", &init, errors, &dictionary)) return;
  v8::Local<v8::Value> state;
  if (!dictionary.IsEmpty()) {
    // Reading the dictionary can run a script getter that throws. The exception is caught here and
    // rethrown through the error state, and no event is created.
    v8::TryCatch try_catch(isolate);
    if (!dictionary->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, "state"))
             .ToLocal(&state)) {
      errors.RethrowValue(try_catch.Exception());
      return;
    }
  }
  auto* event = MakeGarbageCollected<PopStateEvent>(type, init.bubbles, init.cancelable,
                                                    init.composed, EventTimeNow());
  // An undefined state counts as absent and later reads as null. An explicit null is stored, and
  // reads as null too.
  if (!state.IsEmpty() && !state->IsUndefined()) {
    event->SetGivenState(ScriptContextState::FromContext(isolate->GetCurrentContext()), state);
  }
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &PopStateEvent::kWrapperTypeRecord, info.This()));
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"state", &StateGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallPopStateEvent(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  // Passing the Event template makes this interface inherit from Event; the 1 matches the single
  // argument the constructor requires.
  SetUpEventInterface(isolate, world, t, "PopStateEvent", EventTemplate(isolate, world),
                      &PopStateEventConstructor, 1, kAccessors, std::size(kAccessors));
}

}  // namespace

// Only the history and the given value are traced; the serialized data and the giver's state are
// held through PlainRefPointer instead.
void PopStateEvent::Trace(GcTracer* tracer) const {
  tracer->TraceMember(history_);
  given_state_.Trace(tracer);
}

void PopStateEvent::set_history(History* history) {
  history_ = history;
  // The collector has to be told of a pointer stored after construction, so each new assignment to
  // this member needs the barrier.
  HeapWriteBarrier(this, history_);
}

const WrapperTypeRecord PopStateEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &PopStateEventTemplate,   nullptr, nullptr, nullptr,
    "PopStateEvent",        kWrapperClassIdOther << 1};

v8::Local<v8::FunctionTemplate> PopStateEventTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &PopStateEvent::kWrapperTypeRecord,
                                       &InstallPopStateEvent);
}

// The giver's context state is kept beside the value because GivenStateFor needs its world and its
// context.
void PopStateEvent::SetGivenState(ScriptContextState* state, v8::Local<v8::Value> value) {
  giver_state_ = PlainRefPointer<ScriptContextState>(state);
  given_state_.Set(state->isolate(), value);
}

// Returns an empty handle when there is no given state or it cannot be copied; StateGetter turns
// that into null.
v8::Local<v8::Value> PopStateEvent::GivenStateFor(ScriptContextState* reader) const {
  if (!giver_state_) return {};
  v8::Isolate* isolate = reader->isolate();
  // Within one world the reader gets the very object that was given, so identity is preserved.
  if (&giver_state_->world() == &reader->world()) return given_state_.Get(isolate);
  // Another world reads a structured copy, made in the giver's context.
  v8::Local<v8::Context> giver = giver_state_->GetContext();
  // The giver's context may be gone by the time another world reads, and no copy can be made
  // without it.
  if (giver.IsEmpty()) return {};
  PlainRefPointer<ClonedValueData> copy;
  {
    // The scope covers serialization only. It closes before the copy is deserialized, so the new
    // objects are made in the reader's current context and not in the giver's.
    v8::Context::Scope enter(giver);
    copy = SerializeSwallowingErrors(isolate, given_state_.Get(isolate));
  }
  // Serialization errors do not reach script: a state holding a function, which cannot be cloned,
  // reads as null in another world.
  if (!copy) return {};
  return DeserializeIntoContext(copy.get(), isolate);
}

PopStateEvent* PopStateEvent::Create(PlainRefPointer<ClonedValueData> state) {
  RefString type;
  MakeRefString(&type, "popstate");
  // The flags follow the order used in the constructor above: not bubbling, cancelable, not
  // composed.
  auto* event = MakeGarbageCollected<PopStateEvent>(type, false, true, false, EventTimeNow());
  event->serialized_state_ = std::move(state);
  return event;
}

}  // namespace engine
