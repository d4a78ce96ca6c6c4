// Named helpers over the printing, suggestion and request-channel message kinds of
// app/messages/host_message_kinds.h, for the code on either side that builds or reads one
// message at a time.
//
//   app::SendPrintFrameRequest(host, frame_id, /*silent=*/true, /*view_flag=*/false, u"Office");
//   bool silent, view_flag; std::u16string device;
//   if (!app::ReadPrintFrameRequest(message, &silent, &view_flag, &device)) ...   // refused
//
// Writers append to a message the caller made; readers take outside input and fail (leaving the
// reader at its end) on anything that does not read. Any thread that owns the message.

#ifndef APP_MESSAGES_PAGE_SIDE_MESSAGE_HELPERS_H_
#define APP_MESSAGES_PAGE_SIDE_MESSAGE_HELPERS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "app/messages/host_message_kinds.h"

namespace app {

// The largest option count a reader accepts is below this.
inline constexpr int32_t kOptionListCountLimit = 20648881;

// 0x20013d: a document request failed.
std::unique_ptr<DocumentFailedMessage> MakeDocumentFailedMessage(int32_t routing_id, int32_t cookie,
                                                                 int32_t request_number);

// 0x2000eb: print the frame (silent, view flag, device name).
bool SendPrintFrameRequest(runtime_base::HostMessageSender* sender, int32_t routing_id, bool silent,
                           bool view_flag, const std::u16string& device_name);
bool ReadPrintFrameRequest(const runtime_base::HostMessage& message, bool* silent, bool* view_flag,
                           std::u16string* device_name);

// 0x2000ef: the main side's outcome of a print job.
bool SendPrintingDone(runtime_base::HostMessageSender* sender, int32_t routing_id, bool success);
// 0x2b0031: the suggestion the user picked.
bool SendAcceptedSuggestion(runtime_base::HostMessageSender* sender, int32_t routing_id,
                            const std::u16string& text);

// The payload of 0x200139: region, data size, cookie, expected page count, modifiable (0 or 1),
// request number.
void WriteDocumentReadyParams(runtime_base::HostMessage* message,
                              const PrintedDocumentRecord& record);

// The payload of 0x3a002d: the count, then the entries. The reader refuses a count below 0 or
// from kOptionListCountLimit up, and one whose entries cannot fit in what is left.
void WriteOptionList(runtime_base::HostMessage* message, const std::vector<RequestOption>& list);
bool ReadOptionList(base::MessageReader* reader, const runtime_base::HostMessage& message,
                    std::vector<RequestOption>* list);

// The payload of 0x3a0025: id, three narrow strings, three floats.
void WriteRequestRecord(runtime_base::HostMessage* message, const RequestRecord& record);

// The payload of 0x20012c: cookie, expected page count, has-selection (0 or 1), margin kind.
void WriteUserSettingsRequest(runtime_base::HostMessage* message, int32_t cookie,
                              int32_t expected_page_count, bool has_selection, int32_t margin_kind);

}  // namespace app

#endif  // APP_MESSAGES_PAGE_SIDE_MESSAGE_HELPERS_H_
