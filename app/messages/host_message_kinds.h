// The host messages the main side and the page processes exchange, one type per kind, with the
// records they carry. Both sides build and read them only through these declarations, so the
// writer and the reader of every field are one piece of code.
//
//   sender->Send(std::make_unique<app::PrintingFailedMessage>(routing_id, cookie));
//   ...
//   app::PrintingFailedMessage::Params fields;            // std::tuple<int32_t>
//   if (app::PrintingFailedMessage::Read(message, &fields)) OnPrintingFailed(std::get<0>(fields));
//
//   // A request that waits: the caller prepares the out-parameters (a failure reads as such).
//   app::PrintSettings settings;                           // zeroed
//   sender->Send(std::make_unique<app::DefaultPrintSettingsMessage>(routing_id, &settings));
//
// Classes: 0x4b, the utility process's document conversion; 0x1e, name lookups; 0x3a, the control
// messages of the page side's request channel and the main side's request service (routing
// kControlRoutingId; the id is the page side's request id); 0x2b, preferences, suggestions and the
// draggable regions of a window; 0x3, what the pointer shows over a page; 0x20, printing, routed to
// the frame being printed (the cookie is the settings record's document cookie). Field codecs:
// runtime_base/ipc/message_codecs.h. Declarations only; any thread.

#ifndef APP_MESSAGES_HOST_MESSAGE_KINDS_H_
#define APP_MESSAGES_HOST_MESSAGE_KINDS_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "app/messages/page_context_record.h"
#include "app/messages/page_indicator_record.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/ipc/message_codecs.h"

namespace app {

using runtime_base::HostRect;
using runtime_base::HostSize;
using runtime_base::ReplyFields;
using runtime_base::SharedMemoryRegion;

// The request record the page side queues with the main side (0x3a0025). A record made empty has
// empty texts and all three numbers 1.0.
struct RequestRecord {
  int32_t id = 0;
  std::string first_text;
  std::string second_text;
  std::string third_text;
  float first_number = 1.0f;
  float second_number = 1.0f;
  float third_number = 1.0f;
  friend bool operator==(const RequestRecord&, const RequestRecord&) = default;
};
using TextRequestRecord = RequestRecord;

// One entry of the option list (0x3a002d).
struct RequestOption {
  std::string first_text;
  std::string second_text;
  std::string third_text;
  bool first_flag = false;
  bool second_flag = false;
  friend bool operator==(const RequestOption&, const RequestOption&) = default;
};
using TextTripleEntry = RequestOption;

// One draggable region of a frameless window (0x2b0035), as the page's layout reports it.
using DraggableRegion = runtime_base::RegionRecord;
using FlaggedRectangle = DraggableRegion;

// How a paged document is converted page by page, in wire order (36 bytes).
struct ConversionSettings {
  HostRect area;
  // Subtracted from the area's left and top when the mode keeps margins.
  int32_t offset_x = 0;
  int32_t offset_y = 0;
  int32_t resolution = 0;
  bool rendering_flag = false;
  // 1: the renderer's first setting; 2 and 3: keep the margins (and the renderer's mode). A
  // reader refuses any value outside 0 to 3.
  int32_t mode = 0;
  friend bool operator==(const ConversionSettings&, const ConversionSettings&) = default;
};

// What the page side asks the user's print settings with (0x20012c's fields, as one record).
struct ViewRequestRecord {
  int32_t cookie = 0;
  int32_t expected_page_count = 0;
  bool has_selection = false;
  // 0 to 3; a reader refuses any other value.
  int32_t margin_kind = 0;
  friend bool operator==(const ViewRequestRecord&, const ViewRequestRecord&) = default;
};

// One printed page of a print job (0x200112): the job's rendered document in shared memory (the
// first page's message only; an invalid region in the others), the document's data size, the
// settings' cookie, the page's number, a scale, and the page's size and content area in printer
// dots. On the wire the region is led by a bool saying whether it is there.
struct PrintedPageRecord {
  SharedMemoryRegion region;
  uint32_t data_size = 0;
  int32_t cookie = 0;
  int32_t page_number = 0;
  double scale = 0;
  HostSize page_size;
  HostRect content_area;
};

// The print settings record, in wire order. Sizes, areas and margins are in device units.
struct PrintSettings {
  HostSize page_size;
  HostSize content_size;
  HostRect printable_area;
  int32_t top_margin = 0;
  int32_t left_margin = 0;
  double resolution = 0;
  double scale_factor = 1.0;
  int32_t cookie = 0;
  bool selection_only = false;
  bool second_flag = false;
  int32_t first_number = -1;
  int32_t request_number = 0;
  bool third_flag = false;
  // 0, 1 or 2; a reader refuses any other value.
  int32_t scaling_option = 2;
  bool document_flag = false;
  bool fourth_flag = false;
  std::u16string first_text;
  std::u16string second_text;
  bool view_flag = false;
  friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};
using ViewReplyRecord = PrintSettings;

// Settings followed by the 0-based numbers of the pages to print.
struct PrintSettingsWithPages {
  PrintSettings settings;
  std::vector<int32_t> pages;
  friend bool operator==(const PrintSettingsWithPages&, const PrintSettingsWithPages&) = default;
};

// The payload of 0x200139: the document the page side rendered, in shared memory.
struct PrintedDocumentRecord {
  SharedMemoryRegion region;
  int32_t data_size = 0;
  int32_t cookie = 0;
  int32_t expected_page_count = 0;
  bool modifiable = false;
  int32_t request_number = 0;
};

// The payload of a clipboard write: per format id one byte string.
struct ClipboardWriteRequest {
  int32_t buffer = 0;
  std::vector<uint32_t> formats;
  std::vector<std::string> data;
  friend bool operator==(const ClipboardWriteRequest&, const ClipboardWriteRequest&) = default;
};

}  // namespace app

namespace runtime_base {

template <>
struct FieldCodec<app::ClipboardWriteRequest> {
  static constexpr size_t kMinimumWireSize = 12;
  static void Write(HostMessage* m, const app::ClipboardWriteRequest& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::ClipboardWriteRequest* out);
};

template <>
struct FieldCodec<app::RequestRecord> {
  static constexpr size_t kMinimumWireSize = 28;
  static void Write(HostMessage* m, const app::RequestRecord& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::RequestRecord* out);
};

template <>
struct FieldCodec<app::RequestOption> {
  static constexpr size_t kMinimumWireSize = 20;
  static void Write(HostMessage* m, const app::RequestOption& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::RequestOption* out);
};

template <>
struct FieldCodec<app::ConversionSettings> {
  static constexpr size_t kMinimumWireSize = 36;
  static void Write(HostMessage* m, const app::ConversionSettings& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::ConversionSettings* out);
};

template <>
struct FieldCodec<app::ViewRequestRecord> {
  static constexpr size_t kMinimumWireSize = 16;
  static void Write(HostMessage* m, const app::ViewRequestRecord& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::ViewRequestRecord* out);
};

template <>
struct FieldCodec<app::PrintedPageRecord> {
  static constexpr size_t kMinimumWireSize = 4 + 44;
  static void Write(HostMessage* m, const app::PrintedPageRecord& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::PrintedPageRecord* out);
};

template <>
struct FieldCodec<app::PrintSettings> {
  static constexpr size_t kMinimumWireSize = 104;
  static void Write(HostMessage* m, const app::PrintSettings& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::PrintSettings* out);
};

template <>
struct FieldCodec<app::PrintSettingsWithPages> {
  static constexpr size_t kMinimumWireSize = 108;
  static void Write(HostMessage* m, const app::PrintSettingsWithPages& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::PrintSettingsWithPages* out);
};

template <>
struct FieldCodec<app::PrintedDocumentRecord> {
  static constexpr size_t kMinimumWireSize = 32;
  static void Write(HostMessage* m, const app::PrintedDocumentRecord& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::PrintedDocumentRecord* out);
};

}  // namespace runtime_base

namespace app {

// Class 0x3a: the request channel.
KILN_HOST_MESSAGE(RequestOptionListMessage, 0x3a0023);
KILN_HOST_MESSAGE(QueueRequestMessage, 0x3a0025, RequestRecord);
KILN_HOST_MESSAGE(FirstControlRequestMessage, 0x3a0026);
KILN_HOST_MESSAGE(SecondControlRequestMessage, 0x3a0027);
KILN_HOST_MESSAGE(ThirdControlRequestMessage, 0x3a0028);
KILN_HOST_MESSAGE(OptionListMessage, 0x3a002d, std::vector<RequestOption>);
KILN_HOST_MESSAGE(RequestStartedMessage, 0x3a002f, int32_t);
KILN_HOST_MESSAGE(RequestEndedMessage, 0x3a0031, int32_t);
KILN_HOST_MESSAGE(RequestPausedMessage, 0x3a0033, int32_t);
KILN_HOST_MESSAGE(RequestResumedMessage, 0x3a0035, int32_t);
KILN_HOST_MESSAGE(RequestFirstIndexMessage, 0x3a0038, int32_t, int32_t);
KILN_HOST_MESSAGE(RequestSecondIndexMessage, 0x3a003b, int32_t, int32_t);
KILN_HOST_MESSAGE(RequestIgnoredIndexMessage, 0x3a003e, int32_t, int32_t);
KILN_HOST_MESSAGE(RequestCancelledMessage, 0x3a0040, int32_t);
KILN_HOST_MESSAGE(RequestInterruptedMessage, 0x3a0042, int32_t);
KILN_HOST_MESSAGE(RequestFailedMessage, 0x3a0045, int32_t, std::string);

// Class 0x2b.
KILN_HOST_MESSAGE(PreferenceListMessage, 0x2b0038, base::ValueList);
// A frame's text input shows its suggestions: the input's bounds in the view, the values and the
// labels (empty where a label is its value); and a frame hides them. Routed with the sending
// frame's id; the view hands both to its window.
KILN_HOST_MESSAGE(FrameTextListsMessage, 0x2b002c, HostRect, std::vector<std::u16string>,
                  std::vector<std::u16string>);
KILN_HOST_MESSAGE(FrameSignalMessage, 0x2b002e);
KILN_HOST_MESSAGE(AcceptSuggestionMessage, 0x2b0031, std::u16string);
KILN_HOST_MESSAGE(DraggableRegionsMessage, 0x2b0035, std::vector<DraggableRegion>);
// The page channel: a page's message on a named channel to the main process (routed to the page's
// view), the same waiting for the main process's text answer, and the main process's message to
// a frame's scripts (all-frames: the frame's direct children too).
KILN_HOST_MESSAGE(ChannelMessage, 0x2b001b, std::u16string, base::ValueList);
KILN_SYNC_HOST_MESSAGE(ChannelSyncMessage, 0x2b0020, ReplyFields<std::u16string>, std::u16string,
                       base::ValueList);
KILN_HOST_MESSAGE(ChannelDeliverMessage, 0x2b0025, bool, std::u16string, base::ValueList);
KILN_HOST_MESSAGE(ChannelNoPayloadRequestMessage, 0x2b0027);
// A module of a page without the script runtime asks for the bytes of a local file, routed to
// the frame whose script asks; the reply is a kGrantedFile... result and the file's bytes (none
// unless the result is kGrantedFileRead).
KILN_SYNC_HOST_MESSAGE(GrantedFileReadRequest, 0x2b0060, ReplyFields<int32_t, std::string>,
                       std::u16string);
inline constexpr int32_t kGrantedFileRead = 0;
// The path was not granted to the page's process, or the frame may not read local files.
inline constexpr int32_t kGrantedFileRefused = 1;
// Granted, but missing, unreadable or larger than kMaxGrantedFileBytes.
inline constexpr int32_t kGrantedFileUnreadable = 2;
inline constexpr size_t kMaxGrantedFileBytes = 32u << 20;
// A page asks its view for a zoom level, or for the level now in force; both replies carry the
// level in force afterwards.
KILN_SYNC_HOST_MESSAGE(SetZoomLevelRequest, 0x2b003d, ReplyFields<double>, double);
KILN_SYNC_HOST_MESSAGE(GetZoomLevelRequest, 0x2b0040, ReplyFields<double>);
// A page asks for its context menu (app/messages/page_context_record.h); the main side answers a
// chosen item of the page's own menu with its command id and the menu's context.
KILN_HOST_MESSAGE(ContextMenuRequestMessage, 0x2b0042, PageContextRecord);
KILN_HOST_MESSAGE(ContextMenuCommandMessage, 0x2b0044, uint32_t, MenuCommandContext);
// The application's preference text for a page, sent when it changes.
KILN_HOST_MESSAGE(PreferenceTextMessage, 0x2b0047, std::string);
// What the inspection window hands the page: an input event (its kind, modifiers and time
// stamp, the position of a mouse or wheel event and the key code of a key event, 0 when the kind
// has none), and the signal to stop where the page's scripts are.
KILN_HOST_MESSAGE(InspectorInputMessage, 0x2b0049, int32_t, int32_t, double, float, float, int32_t);
KILN_HOST_MESSAGE(InspectorStopMessage, 0x2b004b);
// An inspection client's session of a page, routed with the page's main frame id: the main side
// opens it, hands it each text the client sends and closes it when the client goes; the page
// sends each text of the session back for the client. Sessions are numbered by the main side.
KILN_HOST_MESSAGE(InspectionOpenMessage, 0x2b004d, uint64_t);
KILN_HOST_MESSAGE(InspectionMessage, 0x2b004e, uint64_t, std::string);
KILN_HOST_MESSAGE(InspectionCloseMessage, 0x2b004f, uint64_t);
KILN_HOST_MESSAGE(InspectionReplyMessage, 0x2b0050, uint64_t, std::string);
// The session's client asks to be shown the element at (x, y) of the page's main frame.
KILN_HOST_MESSAGE(InspectionInspectElementMessage, 0x2b0051, uint64_t, int32_t, int32_t);
// A frame's choosers (app/api/page/page_chooser_host.h), routed with the asking frame's id both
// ways. The colour chooser: the frame asks for one on an initial colour (ARGB) and may end it;
// the main side sends each colour chosen and then the chooser's end (at once when another
// chooser of the process is open).
KILN_HOST_MESSAGE(OpenColorChooserMessage, 0x2b0070, uint32_t);
KILN_HOST_MESSAGE(EndColorChooserMessage, 0x2b0071);
KILN_HOST_MESSAGE(ColorChosenMessage, 0x2b0072, uint32_t);
KILN_HOST_MESSAGE(ColorChooserEndedMessage, 0x2b0073);
// The file chooser: mode (0 one file, 1 several, 2 a folder, 3 save), title, default file name
// and accepted types; the answer is the mode and the chosen paths (none: cancelled).
KILN_HOST_MESSAGE(RunFileChooserMessage, 0x2b0074, int32_t, std::u16string, std::u16string,
                  std::vector<std::u16string>);
KILN_HOST_MESSAGE(FileChooserDoneMessage, 0x2b0075, int32_t, std::vector<std::u16string>);
// A folder's direct entries, asked for under a request id and answered with it.
KILN_HOST_MESSAGE(ListFolderMessage, 0x2b0076, int32_t, std::u16string);
KILN_HOST_MESSAGE(FolderListedMessage, 0x2b0077, int32_t, std::vector<std::u16string>);
// The page view's commands to its page, routed with the page's main frame id and run on the
// page's focused frame: an editing command (a runtime_base::PageEditCommand value that
// IsPageEditCommandRunInPage takes; any other is refused), and a text search (its request number,
// the text, then onwards, exact case, repeated, word heads and capitals inside start words). The
// page answers each search once, routed the same way: the request number, the number of matches,
// the current match's area in the view, its ordinal and whether the answer is the search's last.
KILN_HOST_MESSAGE(PageEditCommandMessage, 0x2b0078, int32_t);
KILN_HOST_MESSAGE(TextQueryMessage, 0x2b0079, int32_t, std::u16string, bool, bool, bool, bool,
                  bool);
KILN_HOST_MESSAGE(TextQueryResultMessage, 0x2b007a, int32_t, int32_t, HostRect, int32_t, bool);
// A text command of the page view (a runtime_base::PageTextCommand value; any other is refused)
// and its text, routed and run as the editing commands are.
KILN_HOST_MESSAGE(PageTextCommandMessage, 0x2b007b, int32_t, std::u16string);

// Class 0x3: what the pointer shows over the page (app/messages/page_indicator_record.h), routed
// with the page's main frame id.
KILN_HOST_MESSAGE(PageIndicatorMessage, 0x302ae, PageIndicatorRecord);
// Whether the page's widget wants begin-frame signals, routed with the widget's id.
KILN_HOST_MESSAGE(BeginFrameRequestMessage, 0x30275, bool);

// Class 0x4b: the utility process's document conversion (replies to the control route).
using runtime_base::TransferredFile;
KILN_HOST_MESSAGE(StartConversionMessage, 0x4b0065, TransferredFile, ConversionSettings);
KILN_HOST_MESSAGE(ConversionPageCountMessage, 0x4b0052, int32_t);
KILN_HOST_MESSAGE(ConvertPageMessage, 0x4b006a, int32_t, TransferredFile);
KILN_HOST_MESSAGE(PageConvertedMessage, 0x4b0057, bool, float);
KILN_HOST_MESSAGE(StopConversionMessage, 0x4b006d);
// Loads a font's glyphs in the utility process: the font and the text whose units are drawn once
// as glyph indices. The reply has no payload.
KILN_SYNC_HOST_MESSAGE(FontPreloadMessage, 0x4b005e, ReplyFields<>, win::LOGFONTW, std::u16string);

// Class 0x1e: a name looked up in the process's registry; the reply is (found, first list,
// second list).
using NameLookupReply = ReplyFields<bool, std::vector<std::u16string>, std::vector<std::u16string>>;
KILN_SYNC_HOST_MESSAGE(NameLookupMessage, 0x1e001c, NameLookupReply, std::string);

// Class 0x20: printing.
KILN_HOST_MESSAGE(PrintFrameMessage, 0x2000eb, bool, bool, std::u16string);
KILN_HOST_MESSAGE(PrintJobFinishedMessage, 0x2000ef, bool);
KILN_HOST_MESSAGE(RenderDocumentMessage, 0x2000f5, base::ValueDictionary);
KILN_HOST_MESSAGE(PageCountMessage, 0x200105, int32_t, int32_t);
KILN_HOST_MESSAGE(SettingsInForceMessage, 0x200109, int32_t);
KILN_HOST_MESSAGE(PrintedPageMessage, 0x200112, PrintedPageRecord);
using PrintSettingsReply = ReplyFields<PrintSettings>;
using PrintSettingsWithPagesReply = ReplyFields<PrintSettingsWithPages>;
using DocumentSettingsReply = ReplyFields<PrintSettingsWithPages, bool>;
KILN_SYNC_HOST_MESSAGE(DefaultPrintSettingsMessage, 0x200116, PrintSettingsReply);
KILN_SYNC_HOST_MESSAGE(DevicePrintSettingsMessage, 0x20011b, PrintSettingsReply, std::u16string);
KILN_SYNC_HOST_MESSAGE(DocumentPrintSettingsMessage, 0x200123, DocumentSettingsReply, int32_t,
                       base::ValueDictionary);
// Sent with kPumpWhileWaitingFlag: the user answers a dialog while the page waits.
KILN_SYNC_HOST_MESSAGE(UserPrintSettingsMessage, 0x20012c, PrintSettingsWithPagesReply,
                       ViewRequestRecord);
KILN_HOST_MESSAGE(InvalidSettingsMessage, 0x20012f);
KILN_HOST_MESSAGE(PrintingFailedMessage, 0x200133, int32_t);
// The user cancelled the print dialog of a print the main side asked for (the settings' cookie
// when any was in force, else 0); the main side's print request ends without printing.
KILN_HOST_MESSAGE(PrintCancelledMessage, 0x200135, int32_t);
KILN_HOST_MESSAGE(DocumentReadyMessage, 0x200139, PrintedDocumentRecord);
KILN_HOST_MESSAGE(DocumentFailedMessage, 0x20013d, int32_t, int32_t);

// Class 0x0e: the page side's clipboard requests, answered on the main side.
using Int32Reply = ReplyFields<int32_t>;
using BytesReply = ReplyFields<std::string>;
using Uint64Reply = ReplyFields<uint64_t>;
KILN_SYNC_HOST_MESSAGE(RegisterClipboardFormatMessage, 0xe092c, Int32Reply, std::string);
KILN_HOST_MESSAGE(IsClipboardFormatAvailableMessage, 0xe0931, int32_t, int32_t);
KILN_SYNC_HOST_MESSAGE(ReadClipboardFormatMessage, 0xe0934, BytesReply, int32_t, int32_t);
KILN_HOST_MESSAGE(WriteClipboardMessage, 0xe093a, ClipboardWriteRequest);
KILN_SYNC_HOST_MESSAGE(ClipboardSequenceNumberMessage, 0xe093c, Uint64Reply, int32_t);

// Class 0x0e: the messages of plugin resources, answered by the main side's resource hosts.
KILN_HOST_MESSAGE(PluginAllowQueryMessage, 0xe05f5);
KILN_HOST_MESSAGE(PluginOpenFileSystemMessage, 0xe06c5, int32_t);
KILN_HOST_MESSAGE(PluginRestartScreenSaverMessage, 0xe08e8);
KILN_HOST_MESSAGE(PluginConvertTimeMessage, 0xe08f2, double);
KILN_HOST_MESSAGE(PluginReplyLaterMessage, 0xe08f8);
KILN_HOST_MESSAGE(PluginDeviceIdMessage, 0xe0944);
KILN_HOST_MESSAGE(PluginMonitorMessage, 0xe094b);
KILN_HOST_MESSAGE(PluginMonitorProtectionMessage, 0xe095a);

// The user-settings request with its waiting flag set.
std::unique_ptr<UserPrintSettingsMessage> MakeUserPrintSettingsMessage(
    int32_t routing_id, int32_t cookie, int32_t expected_page_count, bool has_selection,
    int32_t margin_kind, PrintSettingsWithPages* reply);

}  // namespace app

#endif  // APP_MESSAGES_HOST_MESSAGE_KINDS_H_
