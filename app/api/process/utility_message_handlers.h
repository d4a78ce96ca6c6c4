// The receivers of host messages that are not tied to a page frame: the document conversion of
// the utility process (class 0x4b) and the name lookup against the process's name registry
// (class 0x1e).
//
//   app::DocumentConversionHandler conversion(sender);
//   conversion.OnMessageReceived(start);      // StartConversionMessage: replies with the count
//   conversion.OnMessageReceived(page);       // ConvertPageMessage: replies with success, scale
//   app::NameLookupHandler lookup;
//   lookup.OnMessageReceived(request, replier);
//   page_child->AddMessageFilter(base::MakeRefCounted<app::NameLookupFilter>());   // main side
//
// The conversion keeps the whole input document between its messages. An input of 0 bytes or of
// more than 2,147,483,647 is 0 pages without being read; a document the renderer cannot read is
// 0 pages, its reason logged. Each page is drawn (runtime_base/ui/page_conversion.h) into the
// area at the resolution (72 when none is given) and written to the output file as an enhanced
// metafile (win/services/enhanced_metafile.h); the reply carries the fit's scale. A page that cannot be
// drawn or written is success false with the scale 1. Replies go to the control route. A payload
// that does not read sets the message's dispatch error and runs nothing (a lookup then answers
// with the reply-error bit). Main thread of the receiving process.

#ifndef APP_API_PROCESS_UTILITY_MESSAGE_HANDLERS_H_
#define APP_API_PROCESS_UTILITY_MESSAGE_HANDLERS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "app/messages/host_message_kinds.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/message_filter.h"
#include "runtime_base/ui/page_conversion.h"

namespace app {

class UtilityMessageHandler {
 public:
  virtual ~UtilityMessageHandler() = default;
  // True when the handler handled the message.
  virtual bool OnMessageReceived(const runtime_base::HostMessage& message) = 0;
};

class DocumentConversionHandler final : public UtilityMessageHandler {
 public:
  static constexpr int64_t kMaxDocumentSize = 2147483647;

  // `sender` carries the replies (the process's channel when null).
  explicit DocumentConversionHandler(runtime_base::HostMessageSender* sender = nullptr)
      : sender_(sender) {}

  bool OnMessageReceived(const runtime_base::HostMessage& message) override;

  const ConversionSettings& settings() const { return settings_; }
  size_t document_size() const { return document_.size(); }

 private:
  void OnStartConversion(TransferredFile& file, const ConversionSettings& settings);
  void OnConvertPage(int32_t page, TransferredFile& file);
  void OnStopConversion();
  int32_t LoadDocument(int descriptor);
  void Reply(std::unique_ptr<runtime_base::HostMessage> message);

  runtime_base::HostMessageSender* sender_;
  std::string document_;
  runtime_base::PdfPageRenderer renderer_;
  ConversionSettings settings_;
};

// One entry of the name registry: named items, each with two lists of texts.
struct RegisteredNameItem {
  std::string name;
  std::vector<std::u16string> first;
  std::vector<std::u16string> second;
};
struct NameRegistryEntry {
  std::vector<RegisteredNameItem> items;
};

// The process's name registry (any thread; one lock).
void AddNameRegistryEntry(NameRegistryEntry entry);
void ClearNameRegistryForTesting();

// The first item named `name` (byte for byte) in registry order: true with its lists.
bool LookUpRegisteredName(const std::string& name, std::vector<std::u16string>* first,
                          std::vector<std::u16string>* second);

class NameLookupHandler final {
 public:
  // Answers a NameLookupMessage through `replier`; false for any other message.
  bool OnMessageReceived(const runtime_base::HostMessage& message,
                         runtime_base::HostMessageSender* replier);
};

// The name lookup as a message filter of a page child: the page's lookups are answered on the
// main thread, over the child's channel.
class NameLookupFilter final : public runtime_base::MessageFilter {
 public:
  bool HandlesType(uint32_t type) const override { return type == NameLookupMessage::kType; }
  int32_t ChooseThread(const runtime_base::HostMessage& message) const override;
  int32_t OnMessageReceived(const runtime_base::HostMessage& message,
                            runtime_base::HostMessageSender* reply_channel) override;

 private:
  NameLookupHandler handler_;
};

}  // namespace app

#endif  // APP_API_PROCESS_UTILITY_MESSAGE_HANDLERS_H_
