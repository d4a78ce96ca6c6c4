#include "app/messages/page_side_message_helpers.h"

#include <tuple>

namespace app {

std::unique_ptr<DocumentFailedMessage> MakeDocumentFailedMessage(int32_t routing_id, int32_t cookie,
                                                                 int32_t request_number) {
  return std::make_unique<DocumentFailedMessage>(routing_id, cookie, request_number);
}

bool SendPrintFrameRequest(runtime_base::HostMessageSender* sender, int32_t routing_id, bool silent,
                           bool view_flag, const std::u16string& device_name) {
  return sender->Send(
      std::make_unique<PrintFrameMessage>(routing_id, silent, view_flag, device_name));
}

bool ReadPrintFrameRequest(const runtime_base::HostMessage& message, bool* silent, bool* view_flag,
                           std::u16string* device_name) {
  PrintFrameMessage::Params fields;
  if (!PrintFrameMessage::Read(message, &fields)) return false;
  std::tie(*silent, *view_flag, *device_name) = std::move(fields);
  return true;
}

bool SendPrintingDone(runtime_base::HostMessageSender* sender, int32_t routing_id, bool success) {
  return sender->Send(std::make_unique<PrintJobFinishedMessage>(routing_id, success));
}

bool SendAcceptedSuggestion(runtime_base::HostMessageSender* sender, int32_t routing_id,
                            const std::u16string& text) {
  return sender->Send(std::make_unique<AcceptSuggestionMessage>(routing_id, text));
}

void WriteDocumentReadyParams(runtime_base::HostMessage* message,
                              const PrintedDocumentRecord& record) {
  runtime_base::FieldCodec<PrintedDocumentRecord>::Write(message, record);
}

void WriteOptionList(runtime_base::HostMessage* message, const std::vector<RequestOption>& list) {
  runtime_base::FieldCodec<std::vector<RequestOption>>::Write(message, list);
}

bool ReadOptionList(base::MessageReader* reader, const runtime_base::HostMessage& message,
                    std::vector<RequestOption>* list) {
  static_assert(
      runtime_base::FieldCodec<std::vector<RequestOption>>::kCountLimit == kOptionListCountLimit,
      "the option list's count limit follows its entry record");
  return runtime_base::FieldCodec<std::vector<RequestOption>>::Read(reader, message, list);
}

void WriteRequestRecord(runtime_base::HostMessage* message, const RequestRecord& record) {
  runtime_base::FieldCodec<RequestRecord>::Write(message, record);
}

void WriteUserSettingsRequest(runtime_base::HostMessage* message, int32_t cookie,
                              int32_t expected_page_count, bool has_selection,
                              int32_t margin_kind) {
  runtime_base::FieldCodec<ViewRequestRecord>::Write(
      message, {cookie, expected_page_count, has_selection, margin_kind});
}

}  // namespace app
