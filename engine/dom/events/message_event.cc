#include "engine/dom/events/message_event.h"

#include <utility>

#include "engine/bindings/interface_template.h"
#include "engine/bindings/script_string_cache.h"
#include "engine/bindings/script_value_serializer.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

v8::Local<v8::Private> DataKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, EngineStringFromText(isolate, "MessageEvent#data"));
}

MessageEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<MessageEvent*>(NativeOfWrapper(info.Holder()));
}

void DataGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  // The value is made once per script object, so every read gives the same object.
  bool cached = false;
  v8::Local<v8::Value> value;
  if (holder->HasPrivate(context, DataKey(isolate)).To(&cached) && cached &&
      holder->GetPrivate(context, DataKey(isolate)).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
    return;
  }
  MessageEvent* event = HolderEvent(info);
  // An event without serialized data reads as undefined.
  value = v8::Undefined(isolate);
  if (event != nullptr && event->data() != nullptr) {
    v8::Local<v8::Value> read = DeserializeIntoContext(event->data(), isolate);
    if (!read.IsEmpty()) value = read;
  }
  (void)holder->SetPrivate(context, DataKey(isolate), value);
  info.GetReturnValue().Set(value);
}

void OriginGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MessageEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), event->origin().c_str()));
}

void LastEventIdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().SetEmptyString();
}

void SourceGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().SetNull();
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"data", &DataGetter, nullptr, nullptr, nullptr, kReader},
    {"origin", &OriginGetter, nullptr, nullptr, nullptr, kReader},
    {"lastEventId", &LastEventIdGetter, nullptr, nullptr, nullptr, kReader},
    {"source", &SourceGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallMessageEvent(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "MessageEvent", EventTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord MessageEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MessageEventTemplate,    nullptr, nullptr, nullptr,
    "MessageEvent",         kWrapperClassIdOther << 1};

MessageEvent* MessageEvent::Create(PlainCountedPtr<ClonedValueData> data, std::string origin) {
  auto* event = MakeGarbageCollected<MessageEvent>(InternedString("message").string(), false, false,
                                                   false, EventTimeNow());
  event->data_ = std::move(data);
  event->origin_ = std::move(origin);
  return event;
}

v8::Local<v8::FunctionTemplate> MessageEventTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MessageEvent::kWrapperTypeRecord,
                                       &InstallMessageEvent);
}

}  // namespace engine
