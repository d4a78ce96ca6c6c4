// Feeds arbitrary bytes to the channel's framer as a peer would send them, and every message it
// yields to the readers of every host-message kind through the dispatch routine, to the reply
// readers of the kinds that wait, and to the clipboard filter. Nothing may read outside the bytes
// or allocate more than they can describe.

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <tuple>
#include <vector>

#include "app/host/clipboard_message_filter.h"
#include "app/messages/host_message_kinds.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/ipc/message_framer.h"
#include "runtime_base/page/page_messages.h"

namespace {

using runtime_base::HostMessage;

// Left undefined on purpose of the specialisation below: a kind whose Params is not a std::tuple
// fails to compile.
template <typename Tuple>
struct Sink;

template <typename... Fields>
struct Sink<std::tuple<Fields...>> {
  // Gives the dispatch routine a handler with exactly the parameter types of the kind. It ignores
  // them, because reading the fields is what is being exercised.
  void Take(Fields&...) {}
};

// Does not look at message.type(), unlike a real receiver's switch. The same bytes are thus
// offered to the readers of kinds they were not written for, and one input exercises many field
// layouts.
template <typename Kind>
void Dispatch(const HostMessage& message) {
  Sink<typename Kind::Params> sink;
  runtime_base::DispatchHostMessage<Kind>(message, KILN_FROM_HERE, &sink,
                                          &Sink<typename Kind::Params>::Take);
}

// For kinds whose sender waits for an answer. The bytes are read once as the request and once more
// as the reply, whatever the message really is; the result of the reply reader is ignored because
// refusing the bytes is a normal outcome here.
template <typename Kind>
void DispatchWaiting(const HostMessage& message) {
  Dispatch<Kind>(message);
  typename Kind::ReplyParams replies;
  Kind::ReadReplyFields(message, &replies);
}

template <typename... Kinds>
void DispatchAll(const HostMessage& message) {
  (Dispatch<Kinds>(message), ...);
}

// Stands in for the channel when the clipboard filter answers. Send takes ownership, so each reply
// is destroyed on return, and it reports success.
class Discard final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<HostMessage>) override { return true; }
};

void Receive(const HostMessage& message) {
  using namespace app;
  // The lists are written by hand, so a new message kind is not fuzzed until it is added here, or
  // below through DispatchWaiting if it has a reply.
  DispatchAll<RequestOptionListMessage, QueueRequestMessage, FirstControlRequestMessage,
              SecondControlRequestMessage, ThirdControlRequestMessage, OptionListMessage,
              RequestStartedMessage, RequestEndedMessage, RequestPausedMessage,
              RequestResumedMessage, RequestFirstIndexMessage, RequestSecondIndexMessage,
              RequestIgnoredIndexMessage, RequestCancelledMessage, RequestInterruptedMessage,
              RequestFailedMessage, PreferenceListMessage, ShowSuggestionsMessage,
              HideSuggestionsMessage, AcceptSuggestionMessage, DraggableRegionsMessage,
              PrintFrameMessage, PrintJobFinishedMessage, RenderDocumentMessage, PageCountMessage,
              SettingsInForceMessage, InvalidSettingsMessage, PrintingFailedMessage,
              DocumentReadyMessage, DocumentFailedMessage, IsClipboardFormatAvailableMessage,
              WriteClipboardMessage, PluginAllowQueryMessage, PluginOpenFileSystemMessage,
              PluginRestartScreenSaverMessage, PluginConvertTimeMessage, PluginReplyLaterMessage,
              PluginDeviceIdMessage, PluginMonitorMessage, PluginMonitorProtectionMessage,
              ChannelMessage, ChannelDeliverMessage, ChannelNoPayloadRequestMessage,
              StartConversionMessage, ConversionPageCountMessage, ConvertPageMessage,
              PageConvertedMessage, StopConversionMessage, ContextMenuRequestMessage,
              ContextMenuCommandMessage, PreferenceTextMessage, InspectorInputMessage,
              InspectorStopMessage>(message);
  DispatchAll<runtime_base::CreatePageMessage, runtime_base::CommitDocumentMessage,
              runtime_base::TitleChangedMessage, runtime_base::DocumentLoadedMessage>(message);
  // Kinds with ReplyParams go through DispatchWaiting one at a time, so that both their request
  // and their reply readers see the message.
  DispatchWaiting<runtime_base::CreateChildFrameMessage>(message);
  DispatchWaiting<runtime_base::FetchResourceMessage>(message);
  DispatchWaiting<ChannelSyncMessage>(message);
  DispatchWaiting<SetZoomLevelRequest>(message);
  DispatchWaiting<GetZoomLevelRequest>(message);
  DispatchWaiting<NameLookupMessage>(message);
  DispatchWaiting<DefaultPrintSettingsMessage>(message);
  DispatchWaiting<DevicePrintSettingsMessage>(message);
  DispatchWaiting<DocumentPrintSettingsMessage>(message);
  DispatchWaiting<UserPrintSettingsMessage>(message);
  DispatchWaiting<RegisterClipboardFormatMessage>(message);
  DispatchWaiting<ReadClipboardFormatMessage>(message);
  DispatchWaiting<ClipboardSequenceNumberMessage>(message);

  // One filter is created on the first message and kept for the whole process. State it gathers
  // carries over from one input to the next, so an outcome can depend on earlier inputs. It is
  // held through a pointer that is never deleted, so no destructor runs at exit.
  static base::RefPtr<ClipboardMessageFilter>* filter =
      new base::RefPtr<ClipboardMessageFilter>(base::MakeRefCounted<ClipboardMessageFilter>());
  Discard discard;
  (*filter)->OnMessageReceived(message, &discard);
}

}  // namespace

// Each input gets a fresh framer, so no partial message leaks into the next run. All bytes are
// appended at once, and one input may hold several messages back to back. The loop stops at the
// first result other than kMessage, whether the bytes have run out or the framer refuses them; an
// empty input simply yields nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runtime_base::MessageFramer framer;
  framer.Append(reinterpret_cast<const char*>(data), size, std::vector<int>());
  std::unique_ptr<HostMessage> message;
  while (framer.Next(&message) == runtime_base::MessageFramer::kMessage) {
    Receive(*message);
  }
  return 0;
}
