// Feeds arbitrary bytes to the channel's framer as a peer would send them, and every message it
// yields to the readers of every host-message kind through the dispatch routine, to the reply
// readers of the kinds that wait, to the page side's payload, record, list and reply readers,
// and to the clipboard filter. Nothing may read outside the bytes
// or allocate more than they can describe.

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <tuple>
#include <vector>

#include "app/api/page/host_payload_codecs.h"
#include "app/host/clipboard_message_filter.h"
#include "app/messages/host_message_kinds.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/ipc/message_framer.h"
#include "runtime_base/page/body_chunks.h"
#include "runtime_base/page/page_messages.h"

namespace {

using runtime_base::HostMessage;

// Declared without a body, so a message kind whose Params is not a std::tuple fails to compile
// here instead of being dispatched to a receiver of the wrong shape.
template <typename Tuple>
struct Sink;

// Takes the tuple apart so that Take gets one parameter per field. For a kind whose Params is
// std::tuple<int32_t, bool>, Take becomes Take(int32_t&, bool&), so one template gives every
// listed kind a receiver that matches its fields.
template <typename... Fields>
struct Sink<std::tuple<Fields...>> {
  // The parameters are non-const references, so the dispatch routine has to pass fields it holds
  // itself, not temporaries. The body is empty because the work under test is the reading that
  // comes before this call.
  void Take(Fields&...) {}
};

// The outcome of the dispatch is not looked at: arbitrary bytes often do not read as the kind, and
// that is an ordinary result here. What counts is that the attempt ends without a crash or a
// sanitizer report.
template <typename Kind>
void Dispatch(const HostMessage& message) {
  Sink<typename Kind::Params> sink;
  runtime_base::DispatchHostMessage<Kind>(message, KILN_FROM_HERE, &sink,
                                          &Sink<typename Kind::Params>::Take);
}

// Reads the same payload twice, first as the request and then as the reply, so one input exercises
// both layouts of the kind. It compiles only for kinds that define ReplyParams and
// ReadReplyFields.
template <typename Kind>
void DispatchWaiting(const HostMessage& message) {
  Dispatch<Kind>(message);
  typename Kind::ReplyParams replies;
  Kind::ReadReplyFields(message, &replies);
}

// The fold over the comma operator runs the kinds from left to right and does not stop early, so a
// kind that cannot read the message does not keep the later ones from trying.
template <typename... Kinds>
void DispatchAll(const HostMessage& message) {
  (Dispatch<Kinds>(message), ...);
}

// A record or list reader from the payload's start.
template <typename Reader, typename T>
void FromStart(const HostMessage& message, Reader read, T* out) {
  // A fresh iterator for each call matters because a failed read leaves its iterator at the end.
  // With a shared one, the first failure would leave the readers after it with nothing to read.
  app::MessageReadIterator it(message);
  read(&it, message, out);
}

// The page side's readers, each from the payload's start.
void ReadPagePayloads(const HostMessage& message) {
  using namespace app;
  std::u16string text;
  bool flag, second_flag;
  {
    // The value list has its own scope because the reader fills the list it is given and does not
    // replace it. Reusing one list would mix the values of the two readers.
    base::ValueList values;
    ReadNamedValuePayload(message, &text, &values);
  }
  {
    base::ValueList values;
    ReadFlaggedNamedValuePayload(message, &flag, &text, &values);
  }
  ReadTwoFlagTextPayload(message, &flag, &second_flag, &text);
  ReadTextPayload(message, &text);
  win::LOGFONTW font;
  ReadFontPreloadPayload(message, &font, &text);
  // This record and the integer list below go through three readers whose layouts extend one
  // another: the record alone, then with a list, then with a list and a flag. The later readers
  // therefore also meet destinations that already hold data.
  ViewReplyRecord reply;
  std::vector<int32_t> integers;
  ReadViewReply(message, &reply);
  ReadViewReplyWithList(message, &reply, &integers);
  ReadViewReplyWithListAndFlag(message, &reply, &integers, &flag);
  std::vector<std::u16string> texts, more_texts;
  ReadAvailabilityReply(message, &flag, &texts, &more_texts);
  SharedMemoryRegion region;
  ReadSharedHandleReply(message, &region);
  double number;
  ReadDoubleReply(message, &number);
  ReadTextReply(message, &text);

  ViewRequestRecord request;
  PrintedDocumentRecord document;
  PrintedPageRecord geometry;
  SharedMemoryHandleRecord handle;
  SharedSectionPlacementRecord placement;
  TextRequestRecord text_request;
  std::vector<HostSize> sizes;
  std::vector<FlaggedRectangle> rectangles;
  std::vector<TextTripleEntry> triples;
  std::string bytes;
  // These readers take an iterator in place of the whole message, since in real payloads they may
  // start at any position. FromStart gives them the first payload byte.
  FromStart(message, ReadViewReplyRecord, &reply);
  FromStart(message, ReadViewRequestRecord, &request);
  FromStart(message, ReadPrintedDocumentRecord, &document);
  FromStart(message, ReadPrintedPageRecord, &geometry);
  FromStart(message, ReadSharedMemoryHandleRecord, &handle);
  FromStart(message, ReadSharedSectionPlacementRecord, &placement);
  FromStart(message, ReadTextRequestRecord, &text_request);
  FromStart(message, ReadIntegerList, &integers);
  FromStart(message, ReadSizeList, &sizes);
  FromStart(message, ReadFlaggedRectangleList, &rectangles);
  FromStart(message, ReadTextList, &texts);
  FromStart(message, ReadWideValueList, &more_texts);
  FromStart(message, ReadTextTripleList, &triples);
  // NextString8 is a member of the iterator and not a free reader function, so it cannot be passed
  // to FromStart and gets its iterator here.
  app::MessageReadIterator it(message);
  it.NextString8(&bytes);
}

// Stands in for the channel when the filter answers. The message passed to Send is destroyed when
// the call returns, and the result true tells the filter that it was sent.
class Discard final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<HostMessage>) override { return true; }
};

// Hands one message to all the readers in turn without looking at its type. The kinds are listed
// by hand, so a new kind is not covered until it is added, to DispatchAll or, if it has reply
// fields to read, to DispatchWaiting.
void Receive(const HostMessage& message) {
  using namespace app;
  DispatchAll<
      RequestOptionListMessage, QueueRequestMessage, FirstControlRequestMessage,
      SecondControlRequestMessage, ThirdControlRequestMessage, OptionListMessage,
      RequestStartedMessage, RequestEndedMessage, RequestPausedMessage, RequestResumedMessage,
      RequestFirstIndexMessage, RequestSecondIndexMessage, RequestIgnoredIndexMessage,
      RequestCancelledMessage, RequestInterruptedMessage, RequestFailedMessage,
      PreferenceListMessage, FrameTextListsMessage, FrameSignalMessage, AcceptSuggestionMessage,
      DraggableRegionsMessage, PrintFrameMessage, PrintJobFinishedMessage, RenderDocumentMessage,
      PageCountMessage, SettingsInForceMessage, InvalidSettingsMessage, PrintingFailedMessage,
      PrintCancelledMessage, DocumentReadyMessage, DocumentFailedMessage,
      IsClipboardFormatAvailableMessage, WriteClipboardMessage, PluginAllowQueryMessage,
      PluginOpenFileSystemMessage, PluginRestartScreenSaverMessage, PluginConvertTimeMessage,
      PluginReplyLaterMessage, PluginDeviceIdMessage, PluginMonitorMessage,
      PluginMonitorProtectionMessage, ChannelMessage, ChannelDeliverMessage,
      ChannelNoPayloadRequestMessage, StartConversionMessage, ConversionPageCountMessage,
      ConvertPageMessage, PageConvertedMessage, StopConversionMessage, ContextMenuRequestMessage,
      ContextMenuCommandMessage, PreferenceTextMessage, InspectorInputMessage, InspectorStopMessage,
      PrintedPageMessage, PageIndicatorMessage>(message);
  DispatchAll<OpenColorChooserMessage, EndColorChooserMessage, ColorChosenMessage,
              ColorChooserEndedMessage, RunFileChooserMessage, FileChooserDoneMessage,
              ListFolderMessage, FolderListedMessage, InspectionOpenMessage, InspectionMessage,
              InspectionCloseMessage, InspectionReplyMessage, PageEditCommandMessage,
              PageTextCommandMessage, TextQueryMessage, TextQueryResultMessage,
              InspectionInspectElementMessage>(message);
  DispatchAll<runtime_base::CreatePageMessage, runtime_base::CommitDocumentMessage,
              runtime_base::TitleChangedMessage, runtime_base::DocumentLoadedMessage,
              runtime_base::RequestFullScreenMessage, runtime_base::ExitFullScreenMessage,
              runtime_base::FullScreenAnswerMessage, runtime_base::SetHostWindowRectMessage,
              runtime_base::PageScreenMessage, runtime_base::PageVisibilityMessage,
              runtime_base::PageDownloadMessage, runtime_base::HyperlinkPingMessage,
              runtime_base::PolicyViolationReportMessage, runtime_base::FetchResourceMessage,
              runtime_base::FetchRequestMessage,
              runtime_base::FetchFrameDocumentMessage, runtime_base::ResourceFetchedMessage,
              runtime_base::BodyChunkMessage, runtime_base::BodyChunkTakenMessage,
              runtime_base::ChildFrameReleasedMessage, runtime_base::OpaqueOriginDocumentMessage>(
      message);
  DispatchWaiting<runtime_base::CreateChildFrameMessage>(message);
  DispatchWaiting<runtime_base::DocumentCookiesMessage>(message);
  DispatchWaiting<runtime_base::SetDocumentCookieMessage>(message);
  DispatchWaiting<runtime_base::HostWindowRectMessage>(message);
  DispatchWaiting<runtime_base::ScriptDialogMessage>(message);
  DispatchWaiting<ChannelSyncMessage>(message);
  DispatchWaiting<GrantedFileReadRequest>(message);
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
  DispatchWaiting<FontPreloadMessage>(message);
  ReadPagePayloads(message);

  // One filter serves the whole process: it is made on the first call and deliberately not
  // destroyed at exit. Whatever state it keeps carries over from one message and one input to the
  // next.
  static base::RefPtr<ClipboardMessageFilter>* filter =
      new base::RefPtr<ClipboardMessageFilter>(base::MakeRefCounted<ClipboardMessageFilter>());
  Discard discard;
  (*filter)->OnMessageReceived(message, &discard);
}

}  // namespace

// libFuzzer calls this many times in one process. The framer is local, so bytes left unfinished by
// one input cannot join the start of the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runtime_base::MessageFramer framer;
  // The empty vector gives the framer nothing beyond the bytes themselves.
  framer.Append(reinterpret_cast<const char*>(data), size, std::vector<int>());
  std::unique_ptr<HostMessage> message;
  // One input may hold several messages back to back. Any result other than kMessage ends the
  // loop, whether bytes have run out or the framer refuses them.
  while (framer.Next(&message) == runtime_base::MessageFramer::kMessage) {
    Receive(*message);
  }
  // Zero lets libFuzzer keep the input in its corpus if it reached new code, even when no message
  // came out of it.
  return 0;
}
