#include "engine/inspector/protocol_router.h"

#include "engine/inspector/protocol_json_reader.h"

namespace engine {
namespace {

void NotifyError(ProtocolMessageChannel* channel, int32_t code, const char* message) {
  if (channel == nullptr) return;
  channel->SendNotification(std::make_unique<ProtocolErrorResponse>(
      code, MakeProtocolText(message), RefString(), 0, /*has_call_id=*/false));
}

// The text before the first '.', or null when there is none.
RefString DomainOf(const RefString& method) {
  for (uint32_t i = 0; i < method.Length(); ++i) {
    if (method[i] != '.') continue;
    RefStringRecord* record = method.record();
    if (record->Is8Bit())
      return RefString::Adopt(runtime_base::MakeStringRecord8(record->Characters8(), i));
    return MakeRefString16(record->Characters16(), i);
  }
  return RefString();
}

}  // namespace

ProtocolRouter::ProtocolRouter(ProtocolMessageChannel* channel, bool fall_through)
    : channel_(channel), fall_through_(fall_through) {}

ProtocolRouter::~ProtocolRouter() = default;

DispatchOutcome ProtocolRouter::Dispatch(std::unique_ptr<ProtocolValue> command) {
  if (command == nullptr) {
    NotifyError(channel_, kParseErrorCode, kParseErrorMessage);
    return DispatchOutcome::kError;
  }
  if (command->kind() != ProtocolValueKind::kObject) {
    NotifyError(channel_, kInvalidRequestCode, kNotAnObjectMessage);
    return DispatchOutcome::kError;
  }
  std::unique_ptr<ProtocolObject> message(static_cast<ProtocolObject*>(command.release()));
  int32_t call_id = 0;
  ProtocolValue* id = message->Get("id");
  if (id == nullptr || !id->AsInteger(&call_id)) {
    NotifyError(channel_, kInvalidRequestCode, kNoIdMessage);
    return DispatchOutcome::kError;
  }
  RefString method;
  ProtocolValue* method_value = message->Get("method");
  if (method_value == nullptr || !method_value->AsString(&method)) {
    SendProtocolError(channel_, call_id, kInvalidRequestCode, MakeProtocolText(kNoMethodMessage),
                      nullptr);
    return DispatchOutcome::kError;
  }
  // One step of redirection, no chains.
  if (auto* redirect = redirects_.Find(method.record())) method = redirect->value;
  RefString domain = DomainOf(method);
  if (!domain.IsNull()) {
    if (auto* found = dispatchers_.Find(domain.record())) {
      return found->value->Dispatch(call_id, method, std::move(message));
    }
  }
  if (fall_through_) return DispatchOutcome::kFallThrough;
  SendProtocolError(channel_, call_id, kMethodNotFoundCode, MethodNotFoundMessage(method), nullptr);
  return DispatchOutcome::kError;
}

void ProtocolRouter::MergeRedirects(const StringPairTable& redirects) {
  const_cast<StringPairTable&>(redirects).ForEach([this](auto& entry) {
    auto [bucket, added] = redirects_.Add(entry.key, entry.value);
    if (!added) bucket->value = entry.value;
  });
}

void ProtocolRouter::InstallDispatcher(const char* domain,
                                       std::unique_ptr<DomainDispatcher> dispatcher) {
  MergeRedirects(dispatcher->redirects());
  RefString name = MakeProtocolText(domain);
  auto [bucket, added] = dispatchers_.Add(name.record());
  // The earlier dispatcher is destroyed after the new one is in place: its cells are nulled, so
  // replies it still owes are dropped.
  std::unique_ptr<DomainDispatcher> earlier = std::move(bucket->value);
  bucket->value = std::move(dispatcher);
  (void)added;
}

DomainDispatcher* ProtocolRouter::DispatcherFor(const char* domain) const {
  RefString name = MakeProtocolText(domain);
  auto* bucket = dispatchers_.Find(name.record());
  return bucket == nullptr ? nullptr : bucket->value.get();
}

bool ReadMessageMethod(const RefString& text, RefString* method) {
  std::unique_ptr<ProtocolValue> value = ParseJsonValueFromText(text);
  if (value == nullptr || value->AsObject() == nullptr) return false;
  return value->AsObject()->GetString("method", method);
}

}  // namespace engine
