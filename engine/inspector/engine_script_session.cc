#include "engine/inspector/engine_script_session.h"

#include <random>
#include <string>
#include <utility>

#include "base/text/base64.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_value.h"
#include "engine/inspector/script_debugger_host.h"

namespace engine {
namespace {

constexpr char kObjectNotFoundMessage[] = "no script object has that id";
// The global member that holds a value while it is being wrapped (with a random suffix, so that
// no page script can name it).
constexpr char kWrapSlotPrefix[] = "__kilnWrapSlot";

class InspectableAdapter final : public v8_inspector::V8InspectorSession::Inspectable {
 public:
  explicit InspectableAdapter(std::unique_ptr<InspectableObject> object)
      : object_(std::move(object)) {}
  v8::Local<v8::Value> get(v8::Local<v8::Context> context) override {
    return object_->ValueIn(context);
  }

 private:
  std::unique_ptr<InspectableObject> object_;
};

std::u16string UnitsOf(const RefString& text) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  return units;
}

}  // namespace

RefString TextOfEngineBuffer(const v8_inspector::StringBuffer* buffer) {
  if (buffer == nullptr) return MakeProtocolText("");
  const v8_inspector::StringView view = buffer->string();
  if (view.is8Bit()) {
    return MakeProtocolTextFromUtf8(
        std::string(reinterpret_cast<const char*>(view.characters8()), view.length()));
  }
  return FromEngineStringView(view);
}

EngineScriptSession::EngineScriptSession(v8_inspector::V8Inspector* debugger,
                                         int32_t context_group_id, ScriptDebuggerChannel* channel,
                                         const RefString& state)
    : channel_(channel) {
  std::vector<uint8_t> bytes;
  if (!state.IsEmpty() && !base::DecodeBase64(RefStringToUtf8(state), &bytes)) bytes.clear();
  session_ = debugger->connect(
      context_group_id, this,
      v8_inspector::StringView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

EngineScriptSession::~EngineScriptSession() { session_.reset(); }

bool EngineScriptSession::HandlesMethod(const RefString& method) const {
  // A whole "Domain.command" text: the engine session also claims a bare domain name.
  uint32_t dot = 0;
  while (dot < method.Length() && method[dot] != '.') ++dot;
  if (dot == 0 || dot + 1 >= method.Length()) return false;
  const std::u16string units = UnitsOf(method);
  return v8_inspector::V8InspectorSession::canDispatchMethod(
      v8_inspector::StringView(reinterpret_cast<const uint16_t*>(units.data()), units.size()));
}

void EngineScriptSession::DispatchMessage(const RefString& text) {
  const std::u16string units = UnitsOf(text);
  session_->dispatchProtocolMessage(
      v8_inspector::StringView(reinterpret_cast<const uint16_t*>(units.data()), units.size()));
}

RefString EngineScriptSession::StateText() const {
  std::vector<uint8_t> state = session_->state();
  return MakeProtocolTextFromUtf8(base::EncodeBase64(state.data(), state.size()));
}

void EngineScriptSession::SetPausesSuppressed(bool suppressed) {
  session_->setSkipAllPauses(suppressed);
}

bool EngineScriptSession::UnwrapObject(const RefString& object_id, RefString* error,
                                       v8::Local<v8::Value>* value,
                                       v8::Local<v8::Context>* context) {
  RefString group;
  return UnwrapObjectInGroup(object_id, error, value, context, &group);
}

bool EngineScriptSession::UnwrapObjectInGroup(const RefString& object_id, RefString* error,
                                              v8::Local<v8::Value>* value,
                                              v8::Local<v8::Context>* context, RefString* group) {
  std::unique_ptr<v8_inspector::StringBuffer> reason;
  std::unique_ptr<v8_inspector::StringBuffer> group_text;
  const std::u16string units = UnitsOf(object_id);
  *group = RefString();
  if (object_id.IsEmpty() ||
      !session_->unwrapObject(
          &reason,
          v8_inspector::StringView(reinterpret_cast<const uint16_t*>(units.data()), units.size()),
          value, context, &group_text)) {
    // The reason is said in our own words whatever the engine session's was.
    *error = MakeProtocolText(kObjectNotFoundMessage);
    return false;
  }
  if (group_text != nullptr) *group = TextOfEngineBuffer(group_text.get());
  return true;
}

RefString EngineScriptSession::WrapObject(v8::Local<v8::Context> context,
                                          v8::Local<v8::Value> value, const RefString& group) {
  if (context.IsEmpty() || value.IsEmpty() || own_call_id_ != 0) return RefString();
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handles(isolate);
  // The session makes its records in its own request: the value is held for that request under
  // a global member no page script can name, and evaluated there in the group.
  static const uint64_t salt =
      std::random_device{}() * 0x9E3779B97F4A7C15ull ^ std::random_device{}();
  const std::string slot =
      std::string(kWrapSlotPrefix) + std::to_string(salt) + "_" + std::to_string(++wrap_count_);
  v8::Local<v8::String> key;
  if (!v8::String::NewFromUtf8(isolate, slot.c_str()).ToLocal(&key)) return RefString();
  v8::Local<v8::Object> global = context->Global();
  {
    v8::Context::Scope scope(context);
    v8::TryCatch try_catch(isolate);
    if (!global->DefineOwnProperty(context, key, value, v8::DontEnum).FromMaybe(false)) {
      return RefString();
    }
  }
  ProtocolObject params;
  params.SetString("expression", MakeProtocolTextFromUtf8(slot));
  params.SetInteger("contextId", v8_inspector::V8ContextInfo::executionContextId(context));
  params.SetString("objectGroup", group.IsNull() ? MakeProtocolText("") : group);
  params.SetBoolean("silent", true);
  own_call_id_ = next_own_call_id_--;
  if (next_own_call_id_ == INT32_MIN) next_own_call_id_ = -1;
  const std::string request =
      "{\"id\":" + std::to_string(own_call_id_) +
      ",\"method\":\"Runtime.evaluate\",\"params\":" + RefStringToUtf8(params.ToJsonText()) + "}";
  own_reply_ = RefString();
  session_->dispatchProtocolMessage(
      v8_inspector::StringView(reinterpret_cast<const uint8_t*>(request.data()), request.size()));
  own_call_id_ = 0;
  {
    v8::Context::Scope scope(context);
    v8::TryCatch try_catch(isolate);
    (void)global->Delete(context, key).FromMaybe(false);
  }
  std::unique_ptr<ProtocolValue> reply = ParseJsonValueFromText(own_reply_);
  own_reply_ = RefString();
  ProtocolObject* answer = reply != nullptr ? reply->AsObject() : nullptr;
  ProtocolObject* result = answer != nullptr ? answer->GetObject("result") : nullptr;
  if (result == nullptr || result->GetObject("exceptionDetails") != nullptr) return RefString();
  ProtocolObject* record = result->GetObject("result");
  return record != nullptr ? record->ToJsonText() : RefString();
}

void EngineScriptSession::ReleaseObjectGroup(const RefString& group) {
  const std::u16string units = UnitsOf(group);
  session_->releaseObjectGroup(
      v8_inspector::StringView(reinterpret_cast<const uint16_t*>(units.data()), units.size()));
}

namespace {

// The engine session's view of a pause text, which it reads only during the call.
v8_inspector::StringView ViewOfPauseText(const ScriptDebugger::PauseText& text) {
  if (text.characters == nullptr || text.length == 0) return v8_inspector::StringView();
  if (text.is_8bit) {
    return v8_inspector::StringView(static_cast<const uint8_t*>(text.characters), text.length);
  }
  return v8_inspector::StringView(static_cast<const uint16_t*>(text.characters), text.length);
}

}  // namespace

void EngineScriptSession::BreakProgram(PauseText reason, PauseText details) {
  session_->breakProgram(ViewOfPauseText(reason), ViewOfPauseText(details));
}

void EngineScriptSession::SchedulePauseOnNextStatement(PauseText reason, PauseText details) {
  session_->schedulePauseOnNextStatement(ViewOfPauseText(reason), ViewOfPauseText(details));
}

void EngineScriptSession::CancelPauseOnNextStatement() {
  session_->cancelPauseOnNextStatement();
}

void EngineScriptSession::SetInspectedObject(std::unique_ptr<InspectableObject> object) {
  if (object == nullptr) return;
  session_->addInspectedObject(std::make_unique<InspectableAdapter>(std::move(object)));
}

void EngineScriptSession::sendResponse(int call_id,
                                       std::unique_ptr<v8_inspector::StringBuffer> message) {
  if (own_call_id_ != 0 && call_id == own_call_id_) {
    own_reply_ = TextOfEngineBuffer(message.get());
    return;
  }
  channel_->SendScriptReply(call_id, TextOfEngineBuffer(message.get()));
}

void EngineScriptSession::sendNotification(std::unique_ptr<v8_inspector::StringBuffer> message) {
  channel_->SendScriptNotification(TextOfEngineBuffer(message.get()));
}

void EngineScriptSession::flushProtocolNotifications() { channel_->FlushNotifications(); }

}  // namespace engine
