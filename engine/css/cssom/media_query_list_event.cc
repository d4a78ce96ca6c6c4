// The media query list's change event and its script interface (MediaQueryListEvent, an Event):
// media and matches.

#include "engine/css/cssom/media_query_list_event.h"

#include <v8.h>

#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/css/cssom/media_query_list.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// Unchecked cast; the signature in Install keeps receivers of other types from getting here.
MediaQueryListEvent* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<MediaQueryListEvent*>(NativeOfWrapper(info.Holder()));
}

void MediaGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(Holder(info)->media())));
}

void MatchesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The stored result, unlike the list's own matches getter, which evaluates again: an event made
  // with true still answers true after the list has turned false.
  info.GetReturnValue().Set(Holder(info)->matches());
}

// No setters: script can't change what the event reports.
const MemberEntry kAccessors[] = {
    {"media", &MediaGetter, nullptr, nullptr, nullptr, kReader},
    {"matches", &MatchesGetter, nullptr, nullptr, nullptr, kReader},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  // The parent is Event's template, so type, target and the rest are inherited.
  SetUpInterfaceTemplate(isolate, t, "MediaQueryListEvent", EventTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> MediaQueryListEventTemplate(v8::Isolate* isolate,
                                                            const ScriptWorld& world) {
  // The record's address is the key, so this interface and MediaQueryList get separate templates
  // although both installers look alike.
  return FindOrCreateInterfaceTemplate(isolate, world, &MediaQueryListEvent::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

const WrapperTypeRecord MediaQueryListEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MediaQueryListEventTemplate, nullptr, nullptr, nullptr,
    "MediaQueryListEvent",  kWrapperClassIdOther << 1};

MediaQueryListEvent* MediaQueryListEvent::Create(MediaQueryList* list) {
  // Matches() evaluates at this moment and also updates the list's remembered result. The event
  // therefore reports the state at its creation: if the width went from 800 to 300 and back before
  // this call, "(min-width: 500px)" gives true.
  auto* event = MakeGarbageCollected<MediaQueryListEvent>(list, list->Media(), list->Matches());
  event->SetTarget(list);
  return event;
}

MediaQueryListEvent::MediaQueryListEvent(MediaQueryList* list, const RefString& media, bool matches)
    : Event(MediaQueryListChangeEventType(), /*bubbles=*/false, /*cancelable=*/false,
            /*composed=*/false, EventTimeNow()),
      list_(list),
      media_(media),
      matches_(matches ? 1 : 0) {}

void MediaQueryListEvent::Trace(GcTracer* tracer) const {
  // Keeps the list alive as long as the event; media_ is a RefString and is not reported to the
  // tracer.
  tracer->TraceMember(list_);
  Event::Trace(tracer);
}

}  // namespace engine
