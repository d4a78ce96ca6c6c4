#include "engine/dom/events/event.h"

#include "engine/bindings/interface_template.h"
#include "engine/bindings/script_string_cache.h"

namespace engine {

namespace {

Event* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Event*>(NativeOfWrapper(info.Holder()));
}

void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(HolderEvent(info)->type())));
}
void BubblesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->bubbles());
}
void CancelableGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->cancelable());
}
void ComposedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderEvent(info)->composed());
}
void EventPhaseGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(static_cast<uint32_t>(HolderEvent(info)->event_phase()));
}
void TimeStampGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Milliseconds, as scripts read time stamps.
  info.GetReturnValue().Set(static_cast<double>(HolderEvent(info)->time_stamp()) / 1000.0);
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kReader},
    {"bubbles", &BubblesGetter, nullptr, nullptr, nullptr, kReader},
    {"cancelable", &CancelableGetter, nullptr, nullptr, nullptr, kReader},
    {"composed", &ComposedGetter, nullptr, nullptr, nullptr, kReader},
    {"eventPhase", &EventPhaseGetter, nullptr, nullptr, nullptr, kReader},
    {"timeStamp", &TimeStampGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallEvent(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Event", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord Event::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &EventTemplate, nullptr, nullptr, nullptr, "Event",
    kWrapperClassIdOther << 1};

v8::Local<v8::FunctionTemplate> EventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Event::kWrapperTypeRecord, &InstallEvent);
}

Event::Event(const RefString& type, bool bubbles, bool cancelable, bool composed,
             int64_t time_stamp)
    : type_(type),
      bubbles_(bubbles),
      cancelable_(cancelable),
      composed_(composed),
      time_stamp_(time_stamp) {}

void Event::ConstructEmpty() {
  MakeRefString(&type_, "");
  bubbles_ = false;
  cancelable_ = false;
  composed_ = false;
  event_phase_ = kEventPhaseNone;
  time_stamp_ = 0;
}

void Event::InitEvent(const RefString& type, bool bubbles, bool cancelable) {
  if (IsBeingDispatched()) return;
  type_ = type;
  bubbles_ = bubbles;
  cancelable_ = cancelable;
}

}  // namespace engine
