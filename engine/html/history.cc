#include "engine/html/history.h"

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/private_script_property.h"
#include "engine/bindings/serialization/script_value_serializer.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// history.state: the current entry's state, read back once per change and then kept.
void StateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Object> holder = info.Holder();
  auto* history = static_cast<History*>(NativeOfWrapper(holder));
  if (!history->StateChanged()) {
    v8::Local<v8::Value> kept =
        PrivatePropertyKey(HistoryStateKey(isolate), isolate).GetFrom(holder);
    if (!kept.IsEmpty()) {
      info.GetReturnValue().Set(kept);
      return;
    }
  }
  v8::Local<v8::Value> value;
  if (history->current_entry_state() != nullptr) {
    value = DeserializeIntoContext(history->current_entry_state(), isolate);
  }
  if (value.IsEmpty()) value = v8::Null(isolate);
  if (!holder->SetPrivate(isolate->GetCurrentContext(), HistoryStateKey(isolate), value)
           .FromMaybe(false)) {
    return;
  }
  history->MarkStateHandedOut();
  info.GetReturnValue().Set(value);
}

const MemberEntry kAccessors[] = {
    {"state", &StateGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallHistory(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "History", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> HistoryTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &History::kWrapperTypeRecord,
                                       &InstallHistory);
}

}  // namespace

const WrapperTypeRecord History::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &HistoryTemplate, nullptr, nullptr, nullptr, "History",
    kWrapperClassIdOther << 1};

v8::Local<v8::Private> HistoryStateKey(v8::Isolate* isolate) {
  return CreateRegisteredPrivateSymbol(isolate, "History#state");
}

}  // namespace engine
