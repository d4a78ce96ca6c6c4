// The finish and cancel events of animations and their script interface (AnimationPlaybackEvent,
// an Event): currentTime and timelineTime, null when unresolved.

#include "engine/animation/animation_playback_event.h"

#include <v8.h>

#include <cmath>

#include "engine/bindings/core/interface_template.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The cast itself checks nothing. It relies on the receiver being a wrapper of this interface,
// which is what the signature built in Install is for.
AnimationPlaybackEvent* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<AnimationPlaybackEvent*>(NativeOfWrapper(info.Holder()));
}

void SetTimeOrNull(const v8::FunctionCallbackInfo<v8::Value>& info, double time) {
  // NaN compares unequal to everything, itself included, so it needs isnan. A time of 0 is a
  // resolved time and reaches script as the number 0.
  if (std::isnan(time)) {
    info.GetReturnValue().SetNull();
  } else {
    info.GetReturnValue().Set(time);
  }
}

void CurrentTimeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetTimeOrNull(info, Holder(info)->current_time());
}

void TimelineTimeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetTimeOrNull(info, Holder(info)->timeline_time());
}

const MemberEntry kAccessors[] = {
    {"currentTime", &CurrentTimeGetter, nullptr, nullptr, nullptr, kReader},
    {"timelineTime", &TimelineTimeGetter, nullptr, nullptr, nullptr, kReader},
};

// Passing the Event template as parent is what gives script the inherited Event members. The
// signature is made from this same template, so it ties the accessors to objects created from it.
void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "AnimationPlaybackEvent", EventTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> PlaybackEventTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  // The address of the type record identifies the interface in the lookup, and Install is handed
  // over as the callback that fills in a new template.
  return FindOrCreateInterfaceTemplate(isolate, world, &AnimationPlaybackEvent::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

// The record and PlaybackEventTemplate refer to each other, which works because the function only
// takes the record's address.
const WrapperTypeRecord AnimationPlaybackEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &PlaybackEventTemplate,   nullptr, nullptr, nullptr,
    "AnimationPlaybackEvent", kWrapperClassIdOther << 1};

AnimationPlaybackEvent* AnimationPlaybackEvent::Create(const RefString& type, double current_time,
                                                       double timeline_time) {
  // Times are kept exactly as passed: Create(FinishEventType(), 1000, NaN) reads back in script as
  // a currentTime of 1000 and a timelineTime of null.
  return MakeGarbageCollected<AnimationPlaybackEvent>(type, current_time, timeline_time);
}

AnimationPlaybackEvent::AnimationPlaybackEvent(const RefString& type, double current_time,
                                               double timeline_time)
    : Event(type, /*bubbles=*/false, /*cancelable=*/false, /*composed=*/false, EventTimeNow()),
      current_time_(current_time),
      timeline_time_(timeline_time) {}

const InternedString& FinishEventType() {
  // Built on the first call and never deleted, so the returned reference stays valid even while
  // other statics are destroyed at exit.
  static const InternedString* type = new InternedString("finish");
  return *type;
}

const InternedString& CancelEventType() {
  // Has the same lifetime as the finish type above.
  static const InternedString* type = new InternedString("cancel");
  return *type;
}

}  // namespace engine
