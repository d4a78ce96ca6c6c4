// The page side's named entry points for the payloads it shares with the main side: message
// constructors, record and list writers and readers, whole-payload readers and reply readers.
// Each is a thin name over the one field codec of its wire form (runtime_base/ipc/message_codecs.h
// and app/messages/host_message_kinds.h), or over the helper that already names it
// (app/messages/page_side_message_helpers.h), so a record is written and read by the same code
// wherever it travels.
//
//   sender->Send(app::MakeFontPreloadMessage(font, u"glyphs"));
//   ...
//   win::LOGFONTW font;
//   std::u16string text;
//   if (!app::ReadFontPreloadPayload(message, &font, &text)) return kBadMessage;
//
// Readers take outside input: a read that fails returns false and leaves the read iterator at
// its end; the fields read before the failure keep what they read, and a list whose count cannot
// be met by the bytes left (or is negative, or not below its limit) fails before its destination
// is touched. Plain functions; a message and its iterator belong to one thread at a time.

#ifndef APP_API_PAGE_HOST_PAYLOAD_CODECS_H_
#define APP_API_PAGE_HOST_PAYLOAD_CODECS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "app/messages/host_message_kinds.h"
#include "base/values/message_reader.h"
#include "base/values/value_list.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/message_codecs.h"
#include "win/desktop/system_metrics.h"

namespace app {

using MessageReadIterator = base::MessageReader;
using runtime_base::HostMessage;
using SharedPlacementRecord = ConversionSettings;
using SharedSectionPlacementRecord = ConversionSettings;
using SharedMemoryHandleRecord = runtime_base::TransferredFile;

// The largest list counts a reader refuses (a count must be below these).
inline constexpr int32_t kIntegerListLimit =
    runtime_base::FieldCodec<std::vector<int32_t>>::kCountLimit;
inline constexpr int32_t kSizeListLimit =
    runtime_base::FieldCodec<std::vector<HostSize>>::kCountLimit;
inline constexpr int32_t kFlaggedRectangleListLimit =
    runtime_base::FieldCodec<std::vector<FlaggedRectangle>>::kCountLimit;
inline constexpr int32_t kTextListLimit =
    runtime_base::FieldCodec<std::vector<std::u16string>>::kCountLimit;
inline constexpr int32_t kTextTripleListLimit =
    runtime_base::FieldCodec<std::vector<TextTripleEntry>>::kCountLimit;

// Message constructors: each message carries its own type, priority 2 and the payload in order.
std::unique_ptr<ChannelMessage> MakeNamedValueMessage(int32_t routing_id,
                                                      const std::u16string& name,
                                                      const base::ValueList& values);
std::unique_ptr<ChannelDeliverMessage> MakeFlaggedNamedValueMessage(int32_t routing_id, bool flag,
                                                                    const std::u16string& name,
                                                                    const base::ValueList& values);
std::unique_ptr<PrintFrameMessage> MakeTwoFlagTextMessage(int32_t routing_id, bool first,
                                                          bool second, const std::u16string& text);
std::unique_ptr<DocumentFailedMessage> MakeTwoIntegerMessage(int32_t routing_id, int32_t first,
                                                             int32_t second);
// Waits for an empty reply; addressed to the control route.
std::unique_ptr<FontPreloadMessage> MakeFontPreloadMessage(const win::LOGFONTW& font,
                                                           const std::u16string& text);
// Addressed to the control route; the message attaches a duplicate of the handle's descriptor.
std::unique_ptr<StartConversionMessage> MakeSharedPlacementMessage(
    const SharedMemoryHandleRecord& handle, const SharedSectionPlacementRecord& placement);

// Record writers append one record; readers read one at the iterator's position.
void WriteViewReplyRecord(HostMessage* message, const ViewReplyRecord& record);
bool ReadViewReplyRecord(MessageReadIterator* iterator, const HostMessage& message,
                         ViewReplyRecord* record);
void WriteViewRequestRecord(HostMessage* message, const ViewRequestRecord& record);
bool ReadViewRequestRecord(MessageReadIterator* iterator, const HostMessage& message,
                           ViewRequestRecord* record);
void WritePrintedDocumentRecord(HostMessage* message, const PrintedDocumentRecord& record);
bool ReadPrintedDocumentRecord(MessageReadIterator* iterator, const HostMessage& message,
                               PrintedDocumentRecord* record);
void WritePrintedPageRecord(HostMessage* message, const PrintedPageRecord& record);
bool ReadPrintedPageRecord(MessageReadIterator* iterator, const HostMessage& message,
                           PrintedPageRecord* record);
// The handle record, then the placement record.
void WriteSharedPlacement(HostMessage* message, const SharedMemoryHandleRecord& handle,
                          const SharedSectionPlacementRecord& placement);
bool ReadSharedMemoryHandleRecord(MessageReadIterator* iterator, const HostMessage& message,
                                  SharedMemoryHandleRecord* handle);
bool ReadSharedSectionPlacementRecord(MessageReadIterator* iterator, const HostMessage& message,
                                      SharedSectionPlacementRecord* placement);
void WriteTextRequestRecord(HostMessage* message, const TextRequestRecord& record);
bool ReadTextRequestRecord(MessageReadIterator* iterator, const HostMessage& message,
                           TextRequestRecord* record);

// Lists: a count, then the elements.
void WriteIntegerList(HostMessage* message, const std::vector<int32_t>& list);
bool ReadIntegerList(MessageReadIterator* iterator, const HostMessage& message,
                     std::vector<int32_t>* list);
void WriteSizeList(HostMessage* message, const std::vector<HostSize>& list);
bool ReadSizeList(MessageReadIterator* iterator, const HostMessage& message,
                  std::vector<HostSize>* list);
void WriteFlaggedRectangleList(HostMessage* message, const std::vector<FlaggedRectangle>& list);
bool ReadFlaggedRectangleList(MessageReadIterator* iterator, const HostMessage& message,
                              std::vector<FlaggedRectangle>* list);
// Texts and wide-text values are both UTF-16 on the wire, so one list form serves both.
void WriteTextList(HostMessage* message, const std::vector<std::u16string>& list);
bool ReadTextList(MessageReadIterator* iterator, const HostMessage& message,
                  std::vector<std::u16string>* list);
inline void WriteWideValueList(HostMessage* message, const std::vector<std::u16string>& list) {
  WriteTextList(message, list);
}
inline bool ReadWideValueList(MessageReadIterator* iterator, const HostMessage& message,
                              std::vector<std::u16string>* list) {
  return ReadTextList(iterator, message, list);
}
void WriteTextTripleList(HostMessage* message, const std::vector<TextTripleEntry>& list);
bool ReadTextTripleList(MessageReadIterator* iterator, const HostMessage& message,
                        std::vector<TextTripleEntry>* list);
// A UTF-8 byte text, read back with MessageReadIterator::NextString8.
void WriteByteText(HostMessage* message, const std::string& text);

// Whole-payload readers: from the first payload byte; false when any field fails. The value list
// is the one the receiver made; it is filled, not replaced.
bool ReadNamedValuePayload(const HostMessage& message, std::u16string* name,
                           base::ValueList* values);
bool ReadFlaggedNamedValuePayload(const HostMessage& message, bool* flag, std::u16string* name,
                                  base::ValueList* values);
bool ReadTwoFlagTextPayload(const HostMessage& message, bool* first, bool* second,
                            std::u16string* text);
bool ReadTextPayload(const HostMessage& message, std::u16string* text);
bool ReadFontPreloadPayload(const HostMessage& message, win::LOGFONTW* font, std::u16string* text);

// Reply readers: the reply's payload into the caller's variables.
bool ReadViewReply(const HostMessage& reply, ViewReplyRecord* record);
bool ReadViewReplyWithList(const HostMessage& reply, ViewReplyRecord* record,
                           std::vector<int32_t>* list);
bool ReadViewReplyWithListAndFlag(const HostMessage& reply, ViewReplyRecord* record,
                                  std::vector<int32_t>* list, bool* flag);
bool ReadAvailabilityReply(const HostMessage& reply, bool* available,
                           std::vector<std::u16string>* first, std::vector<std::u16string>* second);
bool ReadSharedHandleReply(const HostMessage& reply, SharedMemoryRegion* region);
bool ReadDoubleReply(const HostMessage& reply, double* value);
bool ReadTextReply(const HostMessage& reply, std::u16string* text);

}  // namespace app

#endif  // APP_API_PAGE_HOST_PAYLOAD_CODECS_H_
