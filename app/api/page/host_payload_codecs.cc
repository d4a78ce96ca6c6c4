/*
 * Maps named payload layouts onto shared field codecs, so that callers need not know which codec
 * or helper handles them. Record and list writers append at the end of a message, and the matching
 * readers continue from the caller's iterator, which lets several of them be chained over one
 * payload. Whole-payload and reply readers start from the first payload byte with an iterator of
 * their own. The wire holds no field names, so the order of arguments and calls is the layout, and
 * both sides must keep to it. No state is kept between calls.
 */
#include "app/api/page/host_payload_codecs.h"

#include <utility>

#include "app/messages/page_side_message_helpers.h"

namespace app {

namespace {

// Every field in order from the payload's start; false at the first that does not read.
template <typename... T>
bool ReadPayload(const HostMessage& message, T*... out) {
  // Made anew on each call, so reading a payload does not move any iterator the caller holds, and
  // the same message can be read again.
  MessageReadIterator iterator(message);
  // The fold over && reads from left to right and stops at the first failure, so the destinations
  // after it keep what they held. Bytes left over after the last field are not checked, which is
  // why ReadViewReply also accepts a reply that carries a list behind the record.
  return (runtime_base::ReadField(&iterator, message, out) && ...);
}

}  // namespace

// The payload is the name and then the values, the order in which ReadNamedValuePayload takes them
// back.
std::unique_ptr<ChannelMessage> MakeNamedValueMessage(int32_t routing_id,
                                                      const std::u16string& name,
                                                      const base::ValueList& values) {
  return std::make_unique<ChannelMessage>(routing_id, name, values);
}

// Differs from the named value message in its kind and in the flag, which goes in front of the
// name. ReadNamedValuePayload would therefore take the flag for the start of the name, so this
// needs ReadFlaggedNamedValuePayload.
std::unique_ptr<ChannelDeliverMessage> MakeFlaggedNamedValueMessage(int32_t routing_id, bool flag,
                                                                    const std::u16string& name,
                                                                    const base::ValueList& values) {
  return std::make_unique<ChannelDeliverMessage>(routing_id, flag, name, values);
}

// Both flags have the same type, so swapping them compiles and shows only as exchanged values at
// the receiver.
std::unique_ptr<PrintFrameMessage> MakeTwoFlagTextMessage(int32_t routing_id, bool first,
                                                          bool second, const std::u16string& text) {
  return std::make_unique<PrintFrameMessage>(routing_id, first, second, text);
}

// Goes through the existing helper for this kind, so a change there also changes what this sends.
// The two integers are just as easy to swap unnoticed as the flags above.
std::unique_ptr<DocumentFailedMessage> MakeTwoIntegerMessage(int32_t routing_id, int32_t first,
                                                             int32_t second) {
  return MakeDocumentFailedMessage(routing_id, first, second);
}

std::unique_ptr<FontPreloadMessage> MakeFontPreloadMessage(const win::LOGFONTW& font,
                                                           const std::u16string& text) {
  return std::make_unique<FontPreloadMessage>(runtime_base::kControlRoutingId, font, text);
}

std::unique_ptr<StartConversionMessage> MakeSharedPlacementMessage(
    const SharedMemoryHandleRecord& handle, const SharedSectionPlacementRecord& placement) {
  // The handle has to come before the placement, since a receiver reads the two with one iterator
  // in that order.
  return std::make_unique<StartConversionMessage>(runtime_base::kControlRoutingId, handle,
                                                  placement);
}

void WriteViewReplyRecord(HostMessage* message, const ViewReplyRecord& record) {
  // WriteField picks the codec from the record's type, so adding a field to the record's codec
  // changes this writer and its reader together.
  runtime_base::WriteField(message, record);
}
// On success the iterator stands just behind the record, ready for whatever follows it, such as
// the integer list of a longer view reply.
bool ReadViewReplyRecord(MessageReadIterator* iterator, const HostMessage& message,
                         ViewReplyRecord* record) {
  return runtime_base::ReadField(iterator, message, record);
}

void WriteViewRequestRecord(HostMessage* message, const ViewRequestRecord& record) {
  runtime_base::WriteField(message, record);
}
bool ReadViewRequestRecord(MessageReadIterator* iterator, const HostMessage& message,
                           ViewRequestRecord* record) {
  return runtime_base::ReadField(iterator, message, record);
}

void WritePrintedDocumentRecord(HostMessage* message, const PrintedDocumentRecord& record) {
  // Writing goes through a helper while reading below uses the field codec directly. The two have
  // to agree on the record's layout, so check both when it changes.
  WriteDocumentReadyParams(message, record);
}
bool ReadPrintedDocumentRecord(MessageReadIterator* iterator, const HostMessage& message,
                               PrintedDocumentRecord* record) {
  return runtime_base::ReadField(iterator, message, record);
}

void WritePrintedPageRecord(HostMessage* message, const PrintedPageRecord& record) {
  runtime_base::WriteField(message, record);
}
bool ReadPrintedPageRecord(MessageReadIterator* iterator, const HostMessage& message,
                           PrintedPageRecord* record) {
  return runtime_base::ReadField(iterator, message, record);
}

// Writes the same two records, in the same order, as the payload of MakeSharedPlacementMessage.
// There is one writer but two readers, so the receiver must call the handle reader first and the
// placement reader second.
void WriteSharedPlacement(HostMessage* message, const SharedMemoryHandleRecord& handle,
                          const SharedSectionPlacementRecord& placement) {
  runtime_base::WriteField(message, handle);
  runtime_base::WriteField(message, placement);
}
bool ReadSharedMemoryHandleRecord(MessageReadIterator* iterator, const HostMessage& message,
                                  SharedMemoryHandleRecord* handle) {
  return runtime_base::ReadField(iterator, message, handle);
}
bool ReadSharedSectionPlacementRecord(MessageReadIterator* iterator, const HostMessage& message,
                                      SharedSectionPlacementRecord* placement) {
  return runtime_base::ReadField(iterator, message, placement);
}

void WriteTextRequestRecord(HostMessage* message, const TextRequestRecord& record) {
  // Also written by a helper and read by the codec, so the two sides need to change together.
  WriteRequestRecord(message, record);
}
bool ReadTextRequestRecord(MessageReadIterator* iterator, const HostMessage& message,
                           TextRequestRecord* record) {
  return runtime_base::ReadField(iterator, message, record);
}

void WriteIntegerList(HostMessage* message, const std::vector<int32_t>& list) {
  // The element type of the vector selects the codec, and with it the size limit that the reader
  // applies to the count.
  runtime_base::WriteField(message, list);
}
bool ReadIntegerList(MessageReadIterator* iterator, const HostMessage& message,
                     std::vector<int32_t>* list) {
  // The count is checked against the bytes left before the vector is resized, so a short message
  // that claims a huge count cannot cause a huge allocation.
  return runtime_base::ReadField(iterator, message, list);
}

void WriteSizeList(HostMessage* message, const std::vector<HostSize>& list) {
  runtime_base::WriteField(message, list);
}
bool ReadSizeList(MessageReadIterator* iterator, const HostMessage& message,
                  std::vector<HostSize>* list) {
  return runtime_base::ReadField(iterator, message, list);
}

void WriteFlaggedRectangleList(HostMessage* message, const std::vector<FlaggedRectangle>& list) {
  runtime_base::WriteField(message, list);
}
bool ReadFlaggedRectangleList(MessageReadIterator* iterator, const HostMessage& message,
                              std::vector<FlaggedRectangle>* list) {
  return runtime_base::ReadField(iterator, message, list);
}

void WriteTextList(HostMessage* message, const std::vector<std::u16string>& list) {
  // Serves WriteWideValueList as well, so a change to this form reaches both kinds of list.
  runtime_base::WriteField(message, list);
}
bool ReadTextList(MessageReadIterator* iterator, const HostMessage& message,
                  std::vector<std::u16string>* list) {
  return runtime_base::ReadField(iterator, message, list);
}

void WriteTextTripleList(HostMessage* message, const std::vector<TextTripleEntry>& list) {
  // Triples use the option list helpers on both sides, so writer and reader stay a pair without
  // going through WriteField or ReadField here.
  WriteOptionList(message, list);
}
bool ReadTextTripleList(MessageReadIterator* iterator, const HostMessage& message,
                        std::vector<TextTripleEntry>* list) {
  return ReadOptionList(iterator, message, list);
}

void WriteByteText(HostMessage* message, const std::string& text) {
  runtime_base::WriteField(message, text);
}

bool ReadNamedValuePayload(const HostMessage& message, std::u16string* name,
                           base::ValueList* values) {
  return ReadPayload(message, name, values);
}

// The flag is stored before the name and values are tried, so it may have changed even when the
// result is false.
bool ReadFlaggedNamedValuePayload(const HostMessage& message, bool* flag, std::u16string* name,
                                  base::ValueList* values) {
  return ReadPayload(message, flag, name, values);
}

bool ReadTwoFlagTextPayload(const HostMessage& message, bool* first, bool* second,
                            std::u16string* text) {
  // Uses the print frame helper in place of ReadPayload, matching the kind that
  // MakeTwoFlagTextMessage builds.
  return ReadPrintFrameRequest(message, first, second, text);
}

bool ReadTextPayload(const HostMessage& message, std::u16string* text) {
  return ReadPayload(message, text);
}

bool ReadFontPreloadPayload(const HostMessage& message, win::LOGFONTW* font, std::u16string* text) {
  return ReadPayload(message, font, text);
}

// Needs just the leading record. It also succeeds on the longer replies read by the two functions
// below, whose extra fields then go unnoticed.
bool ReadViewReply(const HostMessage& reply, ViewReplyRecord* record) {
  return ReadPayload(reply, record);
}

bool ReadViewReplyWithList(const HostMessage& reply, ViewReplyRecord* record,
                           std::vector<int32_t>* list) {
  return ReadPayload(reply, record, list);
}

// If the flag is missing, the result is false although the record and list are already filled, so
// callers must not use them without checking the result.
bool ReadViewReplyWithListAndFlag(const HostMessage& reply, ViewReplyRecord* record,
                                  std::vector<int32_t>* list, bool* flag) {
  return ReadPayload(reply, record, list, flag);
}

// For a payload of 1, the list {a} and the list {b, c}, this gives available = true, one text in
// first and two in second. The lists have the same form, so only their order tells them apart.
bool ReadAvailabilityReply(const HostMessage& reply, bool* available,
                           std::vector<std::u16string>* first,
                           std::vector<std::u16string>* second) {
  return ReadPayload(reply, available, first, second);
}

bool ReadSharedHandleReply(const HostMessage& reply, SharedMemoryRegion* region) {
  return ReadPayload(reply, region);
}

bool ReadDoubleReply(const HostMessage& reply, double* value) { return ReadPayload(reply, value); }

// Reads the same layout as ReadTextPayload; the separate name marks the message as an answer at
// the call site.
bool ReadTextReply(const HostMessage& reply, std::u16string* text) {
  return ReadPayload(reply, text);
}

}  // namespace app
