#include "engine/inspector/protocol_messages.h"

#include <string>

#include "base/check/check.h"

namespace engine {
namespace {

void AppendRefString(StringAccumulator* out, const RefString& text) {
  if (!text.IsNull()) out->AppendSpan(RefStringSpan::FromRefString(text));
}

}  // namespace

RefString MethodNotFoundMessage(const RefString& method) {
  StringAccumulator text;
  text.AppendCString(kMethodNotFoundPrefix);
  AppendRefString(&text, method);
  text.AppendCString(kMethodNotFoundSuffix);
  RefString message;
  text.ToString(&message);
  return message;
}

void ProtocolErrorCollector::SetPathSegment(RefString segment) {
  KILN_CHECK(!path_.empty(), "a path segment is named after it was pushed");
  path_.back() = std::move(segment);
}

void ProtocolErrorCollector::SetPathIndex(uint32_t index) {
  SetPathSegment(MakeProtocolText(std::to_string(index).c_str()));
}

void ProtocolErrorCollector::PopPath() {
  KILN_CHECK(!path_.empty(), "a path segment is popped after it was pushed");
  path_.pop_back();
}

void ProtocolErrorCollector::AddError(const char* message) {
  StringAccumulator text;
  for (size_t i = 0; i < path_.size(); ++i) {
    if (i != 0) text.AppendByte('.');
    AppendRefString(&text, path_[i]);
  }
  text.AppendCString(kPathSeparator);
  text.AppendCString(message);
  RefString error;
  text.ToString(&error);
  errors_.push_back(std::move(error));
}

RefString ProtocolErrorCollector::JoinedErrors() const {
  StringAccumulator text;
  for (size_t i = 0; i < errors_.size(); ++i) {
    if (i != 0) text.AppendCString(kErrorJoiner);
    AppendRefString(&text, errors_[i]);
  }
  RefString joined;
  text.ToString(&joined);
  return joined;
}

RefString ProtocolOutgoingMessage::ToJsonText() const {
  RefString payload = payload_ != nullptr ? payload_->ToJsonText() : MakeProtocolText("{}");
  ProtocolObject message;
  if (!method_.IsEmpty()) {
    message.SetString("method", method_);
    message.SetValue("params", std::make_unique<ProtocolJsonText>(std::move(payload)));
  } else {
    message.SetInteger("id", call_id_);
    message.SetValue("result", std::make_unique<ProtocolJsonText>(std::move(payload)));
  }
  return message.ToJsonText();
}

RefString ProtocolErrorResponse::ToJsonText() const {
  auto error = std::make_unique<ProtocolObject>();
  error->SetInteger("code", code_);
  error->SetString("message", message_.IsNull() ? MakeProtocolText("") : message_);
  if (!data_.IsEmpty()) error->SetString("data", data_);
  ProtocolObject response;
  response.SetObject("error", std::move(error));
  if (has_call_id_) response.SetInteger("id", call_id_);
  return response.ToJsonText();
}

void SendProtocolError(ProtocolMessageChannel* channel, int32_t call_id, int32_t code,
                       RefString message, const ProtocolErrorCollector* errors) {
  if (channel == nullptr) return;
  RefString data;
  if (errors != nullptr && errors->HasErrors()) data = errors->JoinedErrors();
  channel->SendReply(call_id, std::make_unique<ProtocolErrorResponse>(code, std::move(message),
                                                                      std::move(data), call_id,
                                                                      /*has_call_id=*/true));
}

void SendProtocolResponse(ProtocolMessageChannel* channel, int32_t call_id,
                          const ResponseStatus& status, std::unique_ptr<ProtocolObject> result) {
  if (channel == nullptr) return;
  if (status.status == ResponseStatus::kError) {
    channel->SendReply(call_id, std::make_unique<ProtocolErrorResponse>(status.code, status.message,
                                                                        RefString(), call_id,
                                                                        /*has_call_id=*/true));
    return;
  }
  channel->SendReply(
      call_id, std::make_unique<ProtocolOutgoingMessage>(call_id, RefString(), std::move(result)));
}

}  // namespace engine
