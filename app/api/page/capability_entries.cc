#include "app/api/page/capability_entries.h"

#include <utility>

#include "app/api/page/host_payload_codecs.h"
#include "app/messages/host_message_kinds.h"
#include "base/text/split_text.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/ipc/page_process_thread.h"

namespace app {

namespace {

// Fills the reply's three parts through the bounds-checked reply codec.
class AvailabilityReader final : public runtime_base::ReplyReader {
 public:
  explicit AvailabilityReader(CapabilityQueryReply* out) : out_(out) {}
  bool ReadReply(const runtime_base::HostMessage& reply) override {
    CapabilityQueryReply read;
    if (!ReadAvailabilityReply(reply, &read.available, &read.names, &read.values)) return false;
    *out_ = std::move(read);
    return true;
  }

 private:
  CapabilityQueryReply* out_;
};

uint32_t CodecBit(const std::string& codec) {
  if (codec == kCodecTextShort) return 0x04;
  if (codec == kCodecTextLong) return 0x48;
  if (codec == kCodecTextMiddle) return 0x20;
  return 0;
}

}  // namespace

CapabilityQueryReply QueryCapability(const std::string& identifier,
                                     runtime_base::HostMessageSender* sender) {
  CapabilityQueryReply reply;
  if (sender == nullptr) sender = runtime_base::PageProcessThread::Get();
  if (sender == nullptr) return reply;
  auto message = std::make_unique<runtime_base::SyncHostMessage>(
      runtime_base::kControlRoutingId, NameLookupMessage::kType,
      std::make_unique<AvailabilityReader>(&reply));
  WriteByteText(message.get(), identifier);
  if (!sender->Send(std::move(message))) return CapabilityQueryReply();
  return reply;
}

void AddFixedCapabilityEntries(CapabilityEntryList* list, runtime_base::HostMessageSender* sender) {
  if (!QueryCapability(kFixedCapabilityIdentifier, sender).available) return;
  for (const char* name : kFixedCapabilityNames) {
    list->push_back(std::make_unique<FixedCapabilityEntry>(name));
  }
}

void AddReportedCapabilityEntry(CapabilityEntryList* list,
                                runtime_base::HostMessageSender* sender) {
  const CapabilityQueryReply reply = QueryCapability(kReportedCapabilityIdentifier, sender);
  if (!reply.available) return;
  uint32_t mask = kReportedCapabilityBaseMask;
  for (const std::string& codec : ExtractCodecList(reply.names, reply.values)) {
    mask |= CodecBit(codec);
  }
  list->push_back(
      std::make_unique<ReportedCapabilityEntry>(mask, std::vector<int32_t>{2, 3, 1, 1, 2, 1}));
}

std::vector<std::string> ExtractCodecList(const std::vector<std::u16string>& names,
                                          const std::vector<std::u16string>& values) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] != kCodecListName) continue;
    if (i >= values.size()) return {};
    return base::SplitStringByChar(base::ConvertWideToUtf8(values[i]), ',',
                                   base::PieceTrimming::kTrimWhitespace, base::EmptyPieces::kKeep);
  }
  return {};
}

}  // namespace app
