// The host messages between a page's contents in the main process and its page in the page
// process: making the page, committing a document's bytes to a frame, the page's zoom, child
// frames, the scripts a document names by URL, the title, the end of a document's load, the
// frames' console messages and full-screen requests with their answers, and what the page's
// scripts ask of the window that shows the page: its rectangle, a move or resize, and the script
// dialogs (alert, confirm, prompt), a child frame's release, and the page's own navigations: a
// followed link's document and a request for a new window; the screen the window is on, and the
// page's downloads and hyperlink-auditing pings.
//
//   // main process, once the page process joined:
//   host->Send(std::make_unique<CreatePageMessage>(kControlRoutingId, main_frame_id));
//   host->Send(std::make_unique<CommitDocumentMessage>(main_frame_id, url, body_id, bytes.size(),
//                                                      "text/html", "", request, response));
//   bodies.Start(main_frame_id, body_id, std::move(bytes));   // runtime_base/page/body_chunks.h
//   // page process, for a frame element of the document:
//   int32_t child_id = 0;
//   frame->Send(std::make_unique<CreateChildFrameMessage>(frame_id, &child_id));
//
// Every page-to-main kind is routed to a frame the page process was granted; the main process
// refuses the others (runtime_base/process/child_process_host.h). Payloads read through the field
// codecs of runtime_base/ipc/message_codecs.h, so a message that does not read is refused.

#ifndef RUNTIME_BASE_PAGE_PAGE_MESSAGES_H_
#define RUNTIME_BASE_PAGE_PAGE_MESSAGES_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/ui/input_event_records.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

inline constexpr uint16_t kPageMessageClass = 0x5a;

// A mouse record travels as the fields the page reads: kind, modifiers, time stamp, button,
// click count, movement, position and screen position; the rest takes a new record's defaults.
template <>
struct FieldCodec<MouseEventRecord> {
  static constexpr size_t kMinimumWireSize = 11 * 4 + 8;  // eleven 32-bit fields and a double
  static void Write(HostMessage* message, const MouseEventRecord& value);
  static bool Read(base::MessageReader* reader, const HostMessage& message,
                   MouseEventRecord* value);
};

// A key record travels as kind, modifiers, time stamp, key code, native key code, physical key,
// key value, the system-key and shortcut flags and its text and unmodified text (four UTF-16
// units each, one 32-bit field a unit); the host-side fields (the native event, skip-in-window)
// stay behind.
template <>
struct FieldCodec<KeyEventRecord> {
  static constexpr size_t kMinimumWireSize = 16 * 4 + 8;  // sixteen 32-bit fields and a double
  static void Write(HostMessage* message, const KeyEventRecord& value);
  static bool Read(base::MessageReader* reader, const HostMessage& message, KeyEventRecord* value);
};

// A wheel record travels as its mouse record's fields, then its deltas, ticks and accelerations,
// its scroll phase, the precise-deltas flag and its scroll state bytes (one 32-bit field each);
// a number that is not finite, or a state byte above 255, does not read.
template <>
struct FieldCodec<WheelEventRecord> {
  static constexpr size_t kMinimumWireSize =
      FieldCodec<MouseEventRecord>::kMinimumWireSize + 27 * 4;
  static void Write(HostMessage* message, const WheelEventRecord& value);
  static bool Read(base::MessageReader* reader, const HostMessage& message,
                   WheelEventRecord* value);
};

// A touch record travels as kind, modifiers, time stamp, dispatch type, unique id and the count
// of its touch points, then each point (id, state, positions, radii, force). A count above
// kMaxTouchPoints, a kind that is not a touch kind, a state out of range or a number that is not
// finite does not read.
template <>
struct FieldCodec<TouchEventRecord> {
  static constexpr size_t kMinimumWireSize = 6 * 4 + 8;
  static void Write(HostMessage* message, const TouchEventRecord& value);
  static bool Read(base::MessageReader* reader, const HostMessage& message,
                   TouchEventRecord* value);
};

// Main to page, control: make the page whose main frame has the routing id given.
KILN_HOST_MESSAGE(CreatePageMessage, MakeMessageType(kPageMessageClass, 1), int32_t);
// Main to page, routed to the frame: its new document (URL, the id and size of its bytes, which
// follow as BodyChunkMessages of runtime_base/page/body_chunks.h, the response's MIME type and
// charset, each empty when unknown, and the header fields of the request that loaded it and of
// its response, each a list of names and values in turn). The frame commits it once its bytes
// came; a later commit drops one still waiting for them.
KILN_HOST_MESSAGE(CommitDocumentMessage, MakeMessageType(kPageMessageClass, 2), std::string,
                  uint64_t, uint64_t, std::string, std::string, std::vector<std::string>,
                  std::vector<std::string>);
// Main to page, routed to the main frame: the page zoom factor the page's documents are shown at
// (its zoom level as a factor; 1 is their natural size). The page keeps it for the documents it
// commits later; a factor that is not positive and finite is refused (logged), as is the message
// routed to any other frame.
KILN_HOST_MESSAGE(PageZoomMessage, MakeMessageType(kPageMessageClass, 20), double);
// Main to page, routed to the main frame: the window or view showing the page was hidden or
// minimised (1) or shown again (0). Any other value, or the message routed to another frame, is
// refused (logged).
KILN_HOST_MESSAGE(PageVisibilityMessage, MakeMessageType(kPageMessageClass, 31), int32_t);
// Page to main, routed to the parent frame, waits: a child frame was made; the reply is its
// routing id (0: refused).
KILN_SYNC_HOST_MESSAGE(CreateChildFrameMessage, MakeMessageType(kPageMessageClass, 3),
                       ReplyFields<int32_t>);
// Page to main, routed to a child frame: the frame is gone (its element left its parent's
// document). The main process frees its routing id and those of the frames below it; one routed
// to the main frame is refused and logged.
KILN_HOST_MESSAGE(ChildFrameReleasedMessage, MakeMessageType(kPageMessageClass, 29));
// Page to main, routed to the frame: a request (its id, chosen by the frame) for the bytes of a
// resource the document names by URL, in the CORS mode its element asks for (a FetchCorsMode).
// The main process answers each request once with a ResourceFetchedMessage of the same id, a
// network error when the load does not end within the load timeout (kResourceLoadTimeoutSwitch);
// a request whose id the frame has waiting already is refused (logged) and not answered.
KILN_HOST_MESSAGE(FetchResourceMessage, MakeMessageType(kPageMessageClass, 4), uint32_t,
                  std::string, int32_t);
// Page to main, routed to the frame: a script's request, answered as a FetchResourceMessage is:
// its id, URL and CORS mode, its method, its header fields (names and values in turn), whether it
// has a body, and the body. The main process refuses (answers as not loaded, logged) a method that
// is no token or one no page may send, a field that no page may set or that does not read as one,
// more than kMaxFetchRequestFields fields, and a body over kMaxFetchRequestBodySize bytes. Another
// origin's request that is not simple goes only after a preflight that allows it, and fails when
// a redirect takes it to another origin.
KILN_HOST_MESSAGE(FetchRequestMessage, MakeMessageType(kPageMessageClass, 64), uint32_t,
                  std::string, int32_t, std::string, std::vector<std::string>, bool, std::string);
inline constexpr size_t kMaxFetchRequestFields = 64;
inline constexpr size_t kMaxFetchRequestBodySize = size_t{16} << 20;
// Main to page, routed to the frame: the answer to the frame's request of that id (a
// FetchResourceMessage or a FetchFrameDocumentMessage): whether it loaded, the response's
// FetchResponseType, and the id and size of its bytes, which follow as BodyChunkMessages
// (runtime_base/page/body_chunks.h); then what is known of the response (for the page's
// inspection tools): its status code (0 when none came or the page may not learn of it), status
// text, MIME type and charset, and its header fields, names and values in turn (cookies being set
// left out). An answer to no request the frame has waiting is refused; response facts that do not
// read as a response's (an odd field list, a status past 999, text with CR, LF or NUL, a name that
// is not a token, more than kMaxFetchedHeaderFields fields) are dropped, the answer kept.
KILN_HOST_MESSAGE(ResourceFetchedMessage, MakeMessageType(kPageMessageClass, 62), uint32_t, bool,
                  int32_t, uint64_t, uint64_t, int32_t, std::string, std::string, std::string,
                  std::vector<std::string>);
inline constexpr size_t kMaxFetchedHeaderFields = 256;
// Main to page, routed to the main frame: the screen of the window that shows the page, sent
// before the first document commits and again whenever it changed (the window went to another
// screen, or the screen changed): the scale (device pixels per CSS pixel), the screen's rectangle
// and the part of it windows may take, both in CSS pixels, the colour depth and how far the screen
// is turned (0, 90, 180 or 270 degrees). The page refuses, and logs, a record that
// IsAcceptableScreenRecord refuses, or one routed to any other frame.
KILN_HOST_MESSAGE(PageScreenMessage, MakeMessageType(kPageMessageClass, 26), double, HostRect,
                  HostRect, int32_t, int32_t);
// Page to main, routed to a child frame: a request (its id, chosen by the frame) for the bytes of
// the frame's own document, which its parent's element names by URL, answered as a
// FetchResourceMessage is, and the referrer its request sends (empty: none). The main process
// judges it by the parent's document and, from then on, the child frame's requests by the
// document it fetched; a referrer that is not of the parent document's origin is dropped.
KILN_HOST_MESSAGE(FetchFrameDocumentMessage, MakeMessageType(kPageMessageClass, 17), uint32_t,
                  std::string, std::string);
// Page to main, routed to the frame, waits: the cookies its document's scripts see (the
// "name=value; ..." line, HttpOnly ones left out), and one cookie line its scripts set (the reply
// says whether it was stored). The main process takes the URL from the document the frame
// committed, never from the page, and refuses them itself for a document whose response it saw
// sandboxed without allow-same-origin (and the frames inside it), and for a child frame whose
// document has not come yet.
KILN_SYNC_HOST_MESSAGE(DocumentCookiesMessage, MakeMessageType(kPageMessageClass, 18),
                       ReplyFields<std::string>);
KILN_SYNC_HOST_MESSAGE(SetDocumentCookieMessage, MakeMessageType(kPageMessageClass, 19),
                       ReplyFields<bool>, std::string);
// Page to main, routed to the frame: the document it now holds has an opaque origin (sent before
// the document's scripts run). The main process refuses the cookies of the frame, and of the frames
// below it without a document of their own, for as long as the frame lives, the main frame's until
// the main process commits the page's next document; nothing the page sends gives them back.
KILN_HOST_MESSAGE(OpaqueOriginDocumentMessage, MakeMessageType(kPageMessageClass, 30));
// Page to main, routed to the main frame: the document's title.
KILN_HOST_MESSAGE(TitleChangedMessage, MakeMessageType(kPageMessageClass, 5), std::u16string);
// Page to main, routed to the frame: its document (of this URL) is loaded and its scripts ran.
KILN_HOST_MESSAGE(DocumentLoadedMessage, MakeMessageType(kPageMessageClass, 6), std::string);
// Page to main, routed to the frame: a message of its console (a console call of its scripts, or
// an uncaught error of a script): the level (kConsoleVerbose to kConsoleError), the text, and the
// line and source (the script's address) it came from, line 0 when unknown, and the stack it came
// from as text (empty when it has none).
KILN_HOST_MESSAGE(ConsoleMessageReport, MakeMessageType(kPageMessageClass, 7), int32_t,
                  std::u16string, int32_t, std::u16string, std::u16string);

// Main to page, routed to the main frame: a begin-frame signal (its sequence number) and the size
// the page's view has on the main side, which the page's view takes first: the page may answer
// with a PageFrameMessage when it has something new to show.
KILN_HOST_MESSAGE(PageBeginFrameMessage, MakeMessageType(kPageMessageClass, 8), uint64_t, HostSize);
// Page to main, routed to the main frame: a pixel buffer the page's frames will name: its
// 16-byte identifier, its size in pixels and its shared memory (4 bytes a pixel, no padding).
KILN_HOST_MESSAGE(PagePixelBufferMessage, MakeMessageType(kPageMessageClass, 9), std::string,
                  HostSize, SharedMemoryRegion);
// Page to main, routed to the main frame: a composed frame of one root pass and one texture quad:
// the buffer the quad shows (identifier and the size the page drew it at), the pass's output
// rectangle, its damage, the quad's rectangle, the begin-frame sequence it answers and the
// page's scroll offset (x, y) the frame shows.
KILN_HOST_MESSAGE(PageFrameMessage, MakeMessageType(kPageMessageClass, 10), std::string, HostSize,
                  HostRect, HostRect, HostRect, uint64_t, int32_t, int32_t);
// Page to main, routed to the main frame: what the page shows may have changed since its last
// frame (a new document, a change of its style, layout or tree); the main side's view answers
// with a begin-frame signal. The page sends one until the next begin-frame signal reaches it.
KILN_HOST_MESSAGE(PageFrameWantedMessage, MakeMessageType(kPageMessageClass, 13));
// Main to page, routed to the main frame: a mouse record for the page's view (the routing of
// runtime_base/page/page_input_router.h).
KILN_HOST_MESSAGE(MouseInputMessage, MakeMessageType(kPageMessageClass, 11), MouseEventRecord);
// Main to page, routed to the main frame: a key record for the page's view, which hands it to
// the focused element (the same routing). Presses and releases are answered with
// KeyInputHandledMessage.
KILN_HOST_MESSAGE(KeyInputMessage, MakeMessageType(kPageMessageClass, 40), KeyEventRecord);
// Page to main, routed to the main frame: the answer to a key press or release, in the order the
// page was given them: the record's kind and key code, and the view's input result (0: the page
// did not use the key, which then goes to the owner of the page, for the window's accelerators).
KILN_HOST_MESSAGE(KeyInputHandledMessage, MakeMessageType(kPageMessageClass, 43), int32_t, int32_t,
                  int32_t);
// Main to page, routed to the main frame: a wheel record for the page's view, which hands it to
// what lies under its position and scrolls that unless the page cancels the wheel (the same
// routing; nothing answers it).
KILN_HOST_MESSAGE(WheelInputMessage, MakeMessageType(kPageMessageClass, 41), WheelEventRecord);
// Main to page, routed to the main frame: a touch record for the page's view, whose fingers
// become pointer and touch events in the page (the same routing; nothing answers it).
KILN_HOST_MESSAGE(TouchInputMessage, MakeMessageType(kPageMessageClass, 42), TouchEventRecord);
// Page to main, routed to the main frame: what the view answered for a mouse record of this
// kind (an input result, 0 to 3).
KILN_HOST_MESSAGE(MouseInputHandledMessage, MakeMessageType(kPageMessageClass, 12), int32_t,
                  int32_t);

// Page to main, routed to the frame: its document asks to show an element full-screen. The main
// side answers with a FullScreenAnswerMessage to the same frame.
KILN_HOST_MESSAGE(RequestFullScreenMessage, MakeMessageType(kPageMessageClass, 14));
// Page to main, routed to the frame: its document leaves full-screen mode.
KILN_HOST_MESSAGE(ExitFullScreenMessage, MakeMessageType(kPageMessageClass, 15));
// Main to page, routed to the frame that asked: one of the answers below.
KILN_HOST_MESSAGE(FullScreenAnswerMessage, MakeMessageType(kPageMessageClass, 16), int32_t);

// Page to main, routed to the main frame, waits: where the window that shows the page is and how
// large, in screen pixels; the reply is (known, rectangle), false with an empty rectangle when no
// window shows the page.
KILN_SYNC_HOST_MESSAGE(HostWindowRectMessage, MakeMessageType(kPageMessageClass, 21),
                       ReplyFields<bool, HostRect>);
// Page to main, routed to the main frame: the page's scripts ask to move or size the window that
// shows it to this rectangle (screen pixels). The main process refuses, and logs, a rectangle
// IsAcceptableHostWindowRect refuses; the window keeps to its own limits besides.
KILN_HOST_MESSAGE(SetHostWindowRectMessage, MakeMessageType(kPageMessageClass, 22), HostRect);
// Page to main, routed to the main frame, waits until the user answered: a script dialog of a
// kScriptDialog... kind, its message and (a prompt's) default text, each at most
// kMaxScriptDialogText UTF-16 units. The reply is (accepted, the prompt's text): an alert's is
// (true, empty), a confirm's whether it was accepted, a prompt's whether it was accepted with the
// text the user left. The main process shows one dialog of a page at a time; a request it refuses
// gets the error reply, which the page reads as the user's dismissal.
KILN_SYNC_HOST_MESSAGE(ScriptDialogMessage, MakeMessageType(kPageMessageClass, 23),
                       ReplyFields<bool, std::u16string>, int32_t, std::u16string, std::u16string);

// Page to main, routed to the main frame: the page replaced its main frame's document (of the
// first URL) by one it loaded itself, a followed link's (of the second URL), which joins the page's
// history as a new entry. The main process takes only a URL it fetched for the main frame's
// document, a data: URL or about:blank, and only while the main frame still shows the document it
// knows of; it refuses, and logs, any other.
KILN_HOST_MESSAGE(PageDocumentReplacedMessage, MakeMessageType(kPageMessageClass, 24), std::string,
                  std::string);
// Page to main, routed to the main frame: a script's window.open, or a link whose target names no
// frame, asks for a new window showing this URL (resolved; empty for an empty page) named by the
// text given (at most kMaxNewWindowName UTF-16 units), with a kOpenIn... disposition of
// runtime_base/page/page_contents_requests.h other than the current page's or a file's. The main
// process's client decides a request it takes (DecideOpenRequest), else the owner's requests
// (OnNewWindowRequest) get it; either opens the window or not, and the page's script gets no
// window back. Any other is refused and logged.
KILN_HOST_MESSAGE(NewWindowRequestMessage, MakeMessageType(kPageMessageClass, 25), std::string,
                  std::u16string, int32_t);

// Page to main, routed to the frame: a link of its document with a download attribute was
// followed: the URL to save (resolved) and the file name the page suggests (empty: the response's
// or the URL's; at most kMaxDownloadName UTF-16 units). The main process starts the item through
// the owner's requests (OnPageDownloadRequest) when IsAcceptablePageDownload takes it and the
// frame's document may ask for the URL; it refuses, and logs, any other.
KILN_HOST_MESSAGE(PageDownloadMessage, MakeMessageType(kPageMessageClass, 27), std::string,
                  std::u16string);
// Page to main, routed to the frame: a hyperlink-auditing ping of a link its document followed:
// the URL to ping and the URL the link goes to (both resolved). The main process posts it, without
// cookies, when IsAcceptableHyperlinkPing takes it; it refuses, and logs, any other.
KILN_HOST_MESSAGE(HyperlinkPingMessage, MakeMessageType(kPageMessageClass, 28), std::string,
                  std::string);
// Page to main, routed to the frame: a content security policy's violation report of the frame's
// document: the report URL (resolved) and the JSON body. The main process posts it, without
// cookies, as application/csp-report when IsAcceptablePolicyReport takes it; it refuses, and logs,
// any other.
KILN_HOST_MESSAGE(PolicyViolationReportMessage, MakeMessageType(kPageMessageClass, 63), std::string,
                  std::string);

// The main process's switch bounding how long, in milliseconds, a frame's fetch of a resource or
// of its own document may take before it is answered with kNetTimedOut (kNetTimedOut of
// runtime_base/loader/net_errors.h); without it (or with a value that is not a positive number)
// the bound is kDefaultResourceLoadTimeoutMs.
inline constexpr char kResourceLoadTimeoutSwitch[] = "resource-load-timeout";
inline constexpr int64_t kDefaultResourceLoadTimeoutMs = 120 * 1000;

// The longest file name a page suggests for a download, in UTF-16 units, and the longest URL of a
// download or a ping.
inline constexpr size_t kMaxDownloadName = 255;
inline constexpr size_t kMaxPageRequestUrl = 2 * 1024 * 1024;

// The longest name of a window a page asks for, in UTF-16 units, and the longest URL.
inline constexpr size_t kMaxNewWindowName = 1024;
inline constexpr size_t kMaxNewWindowUrl = 2 * 1024 * 1024;

inline constexpr int32_t kScriptDialogAlert = 0;
inline constexpr int32_t kScriptDialogConfirm = 1;
inline constexpr int32_t kScriptDialogPrompt = 2;
// The longest message or default text of a script dialog, in UTF-16 units.
inline constexpr size_t kMaxScriptDialogText = 64 * 1024;

// Whether a page may ask for `rect` as its window's rectangle: a size that is not negative, and
// right and bottom edges that a 32-bit coordinate holds.
bool IsAcceptableHostWindowRect(const HostRect& rect);

// Whether a page may say its main frame now shows a document of `url` it loaded itself: a valid
// URL that the main process fetched for the main frame's current document (`fetched_for_page`),
// or one the page makes without a fetch (a data: URL, about:blank). Any other (another scheme,
// an address the main process never served the page) it could not have committed.
bool MayPageCommitUrl(const ParsedUrl& url, bool fetched_for_page);

// Whether a page may ask for a new window at `url` named `name` with `disposition`: a URL empty or
// valid, at most kMaxNewWindowUrl long and not a javascript: one (it would run in a page with no
// opener to run for), a name of at most kMaxNewWindowName units, and the disposition of a new page
// (kOpenInNewActivePage, kOpenInNewBackgroundPage, kOpenInPopup or kOpenInNewWindow).
bool IsAcceptableNewWindowRequest(const std::string& url, const std::u16string& name,
                                  int32_t disposition);

// Whether a screen record the main process sent may be taken: a finite scale above 0 and at most
// kMaxScreenScale, rectangles of sizes that are not negative and whose edges a 32-bit coordinate
// holds, a depth from 1 to 48 bits, and an angle of 0, 90, 180 or 270.
inline constexpr double kMaxScreenScale = 16;
bool IsAcceptableScreenRecord(double scale, const HostRect& screen, const HostRect& available,
                              int32_t depth, int32_t angle);

// Whether a page may ask to download `url` under `name`: a valid http, https or data URL of at
// most kMaxPageRequestUrl bytes and a name of at most kMaxDownloadName units holding no NUL. (The
// name is made a safe file name later; here it is only bounded.) A blob URL is refused: its bytes
// are the page process's, which the main process cannot read.
bool IsAcceptablePageDownload(const ParsedUrl& url, const std::u16string& name);

// Whether a page may send a hyperlink-auditing ping to `ping_url` about a link to `destination`:
// an http or https ping URL and a valid destination, each at most kMaxPageRequestUrl bytes.
bool IsAcceptableHyperlinkPing(const ParsedUrl& ping_url, const ParsedUrl& destination);

// The largest violation report body a page may have posted.
inline constexpr size_t kMaxPolicyReportBody = 64 * 1024;

// Whether a page may post a violation report `body` to `report_url`: an http or https URL of at
// most kMaxPageRequestUrl bytes and a body of at most kMaxPolicyReportBody bytes.
bool IsAcceptablePolicyReport(const ParsedUrl& report_url, const std::string& body);

// The request fields of a hyperlink-auditing ping to `ping_url` from a link of the document at
// `document` to `destination`, as "Name: value" lines separated by CR LF: the content type
// text/ping and Ping-To, with Ping-From (the document's URL) for a ping to the document's own
// origin, and for one to another origin only from a document not loaded over https, which then
// also sends its URL as the referrer (`*referrer`; empty: none). Only an http or https document
// is named, without its fragment, user name and password.
std::string HyperlinkPingFields(const ParsedUrl& document, const ParsedUrl& ping_url,
                                const ParsedUrl& destination, std::string* referrer);

// The answers to a full-screen request: the page shows its element full-screen, the owner refused,
// or the page is no longer full-screen (it asked to leave, or the owner left).
inline constexpr int32_t kFullScreenEntered = 1;
inline constexpr int32_t kFullScreenRefused = 2;
inline constexpr int32_t kFullScreenLeft = 3;

// The levels of console messages.
inline constexpr int32_t kConsoleVerbose = 0;
inline constexpr int32_t kConsoleInfo = 1;
inline constexpr int32_t kConsoleWarning = 2;
inline constexpr int32_t kConsoleError = 3;

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_MESSAGES_H_
