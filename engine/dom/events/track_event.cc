/*
 * Carries a media track in an event that either engine code or a script creates. On the script
 * path the init dictionary is read and its track checked before the event is allocated; on the
 * engine path Create passes the track on unchecked. The track is held as a WrappableObject, traced
 * with the event, and wrapped again when script reads it.
 */
#include "engine/dom/events/track_event.h"

#include <string.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/engine_dictionary.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Whether `object` is one of a media element's tracks. The track classes live above this folder,
// so they are known here by their interfaces' names.
bool IsMediaTrack(const WrappableObject* object) {
  // Null objects and records without an interface name are turned away first, since strcmp needs a
  // real string.
  const WrapperTypeRecord* record = object != nullptr ? object->GetWrapperTypeRecord() : nullptr;
  if (record == nullptr || record->interface_name == nullptr) return false;
  // The names must match exactly, so a renamed or added track interface has to be changed here and
  // in the error text below.
  for (const char* name : {"VideoTrack", "AudioTrack", "TextTrack"}) {
    if (strcmp(record->interface_name, name) == 0) return true;
  }
  return false;
}

// Reads a TrackEventInit: the event's flags, then `track`, null or a video, audio or text track.
// False with the error recorded.
bool ReadTrackEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, EventInit* init,
                        WrappableObject** track, BindingErrorState& errors) {
  v8::Local<v8::Object> object;
  if (!ReadEventInit(isolate, value, "TrackEventInit", init, errors, &object)) return false;
  // Without a dictionary object there is no track to read, and the caller's null stays.
  if (object.IsEmpty()) return true;
  v8::Local<v8::Value> member;
  if (!ReadOptionsMember(isolate, object, "track", &member, errors)) return false;
  // Both null and undefined mean "no track" and are not errors.
  if (member->IsNullOrUndefined()) return true;
  // A primitive such as 5 gets a null native, which IsMediaTrack refuses, so it ends in the same
  // TypeError as an object of the wrong class.
  WrappableObject* native =
      member->IsObject() ? NativeOfWrapper(member.As<v8::Object>()) : nullptr;
  if (!IsMediaTrack(native)) {
    errors.ThrowTypeError(DictionaryMemberTypeMessage("TrackEventInit", "track",
                                                      kMemberObjectOfTypePrefix,
                                                      "VideoTrack, AudioTrack or TextTrack")
                              .c_str());
    return false;
  }
  *track = native;
  return true;
}

void TrackEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "TrackEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  EventInit init;
  // Must start as null: ReadTrackEventInit writes it only for a valid track.
  WrappableObject* track = nullptr;
  if (!ReadTrackEventInit(isolate, info[1], &init, &track, errors)) return;
  // Nothing is allocated until the whole dictionary has been read without error.
  auto* event = MakeGarbageCollected<TrackEvent>(type, init, track);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &TrackEvent::kWrapperTypeRecord, info.This()));
}

void TrackGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* event = static_cast<TrackEvent*>(NativeOfWrapper(info.Holder()));
  // A missing track reads as null in script, not as undefined.
  if (event == nullptr || event->track() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> track = WrapNative(event->track(), info.Holder(), info.GetIsolate());
  // An empty handle means wrapping failed; it must not be handed to Set, so the return value is
  // left alone.
  if (!track.IsEmpty()) info.GetReturnValue().Set(track);
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"track", &TrackGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallTrackEvent(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  SetUpEventInterface(isolate, world, t, "TrackEvent", EventTemplate(isolate, world),
                      &TrackEventConstructor, 1, kAccessors, std::size(kAccessors));
}

// Passes the same record that holds this function's address, so the record and the template always
// belong together.
v8::Local<v8::FunctionTemplate> TrackEventTemplate(v8::Isolate* isolate,
                                                   const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TrackEvent::kWrapperTypeRecord,
                                       &InstallTrackEvent);
}

}  // namespace

const WrapperTypeRecord TrackEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &TrackEventTemplate,      nullptr, nullptr, nullptr,
    "TrackEvent",           kWrapperClassIdOther << 1};

TrackEvent* TrackEvent::Create(const RefString& type, WrappableObject* track) {
  return MakeGarbageCollected<TrackEvent>(type, track);
}

// For the engine's events the flags are fixed: no bubbling, no cancelling, but composed.
TrackEvent::TrackEvent(const RefString& type, WrappableObject* track)
    : Event(type, /*bubbles=*/false, /*cancelable=*/false, /*composed=*/true, EventTimeNow()),
      track_(track) {}

// For scripts the flags come from the dictionary. Both constructors stamp the event with the time
// of construction.
TrackEvent::TrackEvent(const RefString& type, const EventInit& init, WrappableObject* track)
    : Event(type, init.bubbles, init.cancelable, init.composed, EventTimeNow()), track_(track) {}

// Keeps the track alive as long as the event, even if its media element lets go of it.
void TrackEvent::Trace(GcTracer* tracer) const {
  tracer->TraceMember(track_);
  Event::Trace(tracer);
}

}  // namespace engine
