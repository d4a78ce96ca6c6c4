// HtmlFrameHooks: what the HTML element classes and the window ask of the frame that shows their
// document, declared here and implemented by the frame layer at start-up: the frame's window,
// its main world's script context, running a classic script there, and fetching a script's
// bytes.
//
//   if (engine::HtmlFrameHooks* frames = engine::GetHtmlFrameHooks()) {
//     frames->RunClassicScript(*document, source, url, {line, column});
//   }
//
// Without hooks (or for a document no frame shows) the answers are neutral: no window, no
// context, no script runs, and a fetch fails. Main thread only.

#ifndef ENGINE_HTML_HTML_FRAME_HOOKS_H_
#define ENGINE_HTML_HTML_FRAME_HOOKS_H_

#include <stdint.h>
#include <v8.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bound_callback.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/page/host_window_rect.h"
#include "runtime_base/page/screen_info.h"

namespace engine {

class ApplicationCacheHost;
class Document;
class Event;
class LinkElement;
class LinkResource;
class WindowObject;
class SessionHistory;
class StreamedScript;
class StreamingPendingScript;

// What a script fetch gives: whether it succeeded, and the text it fetched.
using ScriptFetchCallback = std::function<void(bool ok, const std::string& text)>;
// The same, with the type the fetch layer gave the response: the document's own, another
// origin's that CORS lets it read, or one it may only run.
using ScriptResponseCallback =
    std::function<void(bool ok, const std::string& text, runtime_base::FetchResponseType type)>;
// What the loader knows of a response besides its bytes: the HTTP status (0 when no response
// came, or when the page may not learn it), the status line's text, the charset its content type
// names (empty when it names none) and its header fields as they came (a script's fetch shows
// the ones its page may read).
struct FetchedResponseFacts {
  int32_t status_code = 0;
  std::string status_text;
  std::string charset;
  std::vector<std::pair<std::string, std::string>> headers;
};
// A fetch's answer with those facts; `bytes` are the body as it came, undecoded.
using ResourceResponseCallback =
    std::function<void(bool ok, const std::string& bytes, runtime_base::FetchResponseType type,
                       const FetchedResponseFacts& facts)>;

// A script's request (the window's fetch): the resolved URL, the CORS mode its mode and
// credentials ask for, the method, the header fields a script set (the loader's own left out)
// and the body, if any. A plain one (GET, no fields, no body) is a resource's fetch.
struct ScriptFetchRequest {
  std::string url;
  runtime_base::FetchCorsMode mode = runtime_base::FetchCorsMode::kNoCors;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  bool IsPlain() const { return method == "GET" && headers.empty() && !body; }
};

// The request a followed hyperlink makes for its resource: the resolved URL (as it stands when it
// does not resolve: the loader decides), the request context (4 download, 12 hyperlink), the
// click's time in seconds, the referrer a referrer-policy attribute chose (null: the document's
// own), and the origin that asks (downloads).
inline constexpr int32_t kRequestContextDownload = 4;
inline constexpr int32_t kRequestContextHyperlink = 12;
struct HyperlinkResourceRequest {
  std::string url;
  int32_t request_context = kRequestContextHyperlink;
  double input_time_seconds = 0;
  bool has_input_time = false;
  bool has_referrer = false;
  std::string referrer;
  std::string requestor_origin;
};

// The navigation a followed hyperlink asks of its document's frame: the request, the target
// frame name (null or empty: the document's own frame), the click behind it, and whether the
// new document gets no referrer and no opener.
struct HyperlinkLoadRequest {
  HyperlinkResourceRequest request;
  RefString target;
  Event* triggering_event = nullptr;
  bool no_referrer = false;
  bool no_opener = false;
};

// The navigation a form submission asks of the frame of the form's document: the URL (for GET
// with the entries as its query), the method (0 GET, 1 POST), the body and its content type for
// POST, the target frame name (empty: the form's own frame), and the event behind it.
struct FormSubmissionLoadRequest {
  std::string url;
  int32_t method = 0;
  std::string body;
  std::string content_type;
  RefString target;
  Event* triggering_event = nullptr;
};

class HtmlFrameHooks {
 public:
  virtual ~HtmlFrameHooks() = default;

  // The window of the frame that shows `document`, or null.
  virtual WindowObject* WindowOf(const Document& document) = 0;
  // The frame's main-world context (made when needed); empty when there is none. The caller
  // holds a handle scope.
  virtual v8::Local<v8::Context> MainWorldContextOf(Document& document) = 0;
  // Runs `source` as a classic script of `url` starting at (line, column), zero-based, in the
  // frame's main world. False when it could not run or threw; a thrown exception has been
  // reported to the window's console. `streamed`, when set, is the same script's background
  // parse, compiled from when it may be.
  virtual bool RunClassicScript(Document& document, const RefString& source, const std::string& url,
                                int32_t line, int32_t column,
                                StreamedScript* streamed = nullptr) = 0;
  // Offers the classic script `pending` of `document`, as its fetch starts, to the background
  // parser (`kind`: kStreamingParsingBlocking, kStreamingDeferred or kStreamingAsync). True when a
  // streamer was attached to it.
  virtual bool StartScriptStreaming(Document& document, StreamingPendingScript* pending,
                                    int32_t kind) {
    return false;
  }
  // Runs `source` as a module script of `url` in the frame's main world: compiled, linked (an
  // import is refused for now) and evaluated. False when it could not run or threw; what it
  // threw, at once or by its evaluation's rejection, has been reported to the console.
  virtual bool RunModuleScript(Document& document, const RefString& source, const std::string& url,
                               int32_t line, int32_t column) {
    return false;
  }
  // Fetches the script at `url` (already resolved). `done` runs once, later, on this thread,
  // never inside the call.
  virtual void FetchScript(Document& document, const std::string& url,
                           ScriptFetchCallback done) = 0;
  // The same for an element whose CORS setting asks for `mode`; `done` also gets the response's
  // type. The default goes through FetchScript and types the response by its URL alone (another
  // origin's is opaque: nothing said it may be read).
  virtual void FetchScriptResponse(Document& document, const std::string& url,
                                   runtime_base::FetchCorsMode mode, ScriptResponseCallback done);
  // The same fetch answered with the response's status and charset (for resources that are
  // decoded by the charset their response names, or that tell a missing one from a refused
  // one). The default goes through FetchScriptResponse and knows neither.
  virtual void FetchResourceResponse(Document& document, const std::string& url,
                                     runtime_base::FetchCorsMode mode,
                                     ResourceResponseCallback done);
  // A script's request, answered as FetchResourceResponse answers (`done` runs once, later).
  // The default sends a plain one there and fails every other.
  virtual void FetchScriptRequest(Document& document, const ScriptFetchRequest& request,
                                  ResourceResponseCallback done);
  // Starts fetching the script at `url` ahead of its element: the document's next FetchScript of
  // that URL takes the response instead of fetching again.
  virtual void PreloadScript(Document& document, const std::string& url) {}
  // Drops the scripts fetched ahead for the document that no element took (a fetch under way
  // finishes unheard).
  virtual void ClearScriptPreloads(Document& document) {}
  // The frame tree as a window sees it: the window of its frame's parent and of the top frame
  // (null without a frame or parent), and whether its frame is shown in a page.
  // The document's main-world context refuses evaluating strings as code from now on, with
  // `message` (nothing when the document is not shown in a frame or has no context yet).
  virtual void DisableEval(Document& document, const std::string& message) {}
  virtual WindowObject* ParentWindowOf(const WindowObject& window) { return nullptr; }
  virtual WindowObject* TopWindowOf(const WindowObject& window) { return nullptr; }
  virtual bool IsDisplayedInPage(const WindowObject& window) { return false; }
  // The windows of the frame's child frames that are in this process, in order, and of the
  // frame that opened its page (null for none).
  virtual uint32_t ChildWindowCountOf(const WindowObject& window) { return 0; }
  virtual WindowObject* ChildWindowOf(const WindowObject& window, uint32_t index) {
    return nullptr;
  }
  // The window of the first of those child frames whose name is `name` (never an empty one), or
  // null.
  virtual WindowObject* ChildWindowNamed(const WindowObject& window, const RefString& name) {
    return nullptr;
  }
  virtual WindowObject* OpenerWindowOf(const WindowObject& window) { return nullptr; }
  // The name of the frame that shows the window (window.name; the empty text without a frame),
  // and a script's change of it, which renames the frame for navigation targets and its
  // parent's named lookup; nothing without a frame.
  virtual RefString FrameNameOf(const WindowObject& window) { return RefString(); }
  virtual void SetFrameNameOf(WindowObject& window, const RefString& name) {}
  // The window the frame of `window` shows now, and whether that frame is on a page; null and
  // false without a frame.
  virtual WindowObject* FrameWindowOf(const WindowObject& window) { return nullptr; }
  virtual bool FrameHasPage(const WindowObject& window) { return false; }
  // Whether the frame showing `entered` may reach the frame of `window` (false when `entered`
  // is shown in no frame).
  virtual bool FrameCanAccess(const Document& entered, const WindowObject& window) { return false; }
  // What close() asks of the frame's page: whether a script opened it, the number of entries of
  // the frame's back-forward history, and whether its settings let scripts close any window.
  virtual bool PageOpenedByScript(const WindowObject& window) { return false; }
  virtual int32_t BackForwardLengthOf(const WindowObject& window) { return 0; }
  virtual bool ScriptsMayCloseAnyWindow(const WindowObject& window) { return false; }
  // Closes the frame's page soon, when the frame agrees to close: the page is marked closing,
  // the main frame's loading stops and the page client is asked to close the window. False
  // (nothing done) when the frame refused.
  virtual bool ClosePageSoon(WindowObject& window) { return false; }
  // The session history of `window`'s frame; null without a frame (or while the window is not
  // the frame's).
  virtual SessionHistory* SessionHistoryOf(const WindowObject& window) { return nullptr; }
  // Loads the document of the entry at `index` of the frame's session history into `window`'s
  // frame; that entry becomes current when the document is shown.
  virtual void TraverseToOtherDocument(WindowObject& window, int32_t index) {}
  // Loads the frame's document again, in the place of the current entry.
  virtual void ReloadFrameOf(WindowObject& window) {}
  // Tells the frame's client that the current entry of the session history changed in place.
  virtual void CurrentHistoryEntryChanged(WindowObject& window) {}
  // Makes the frame forget the frame that opened its page.
  virtual void ForgetOpenerOf(WindowObject& window) {}
  // The user's activation reached the frame that shows `document` (Frame::NotifyUserActivation);
  // nothing without a frame.
  virtual void NotifyUserActivation(Document& document) {}
  // Focuses the frame's document view (the page's focus controller, which tells the embedder);
  // with `raise_window` the page client is first asked to focus the window itself.
  virtual void FocusWindow(WindowObject& window, bool raise_window) {}

  // --- The host window, its dialogs and other windows, for the window's operations ---
  // The page client's rectangle of the window that shows the frame's page, and a request to
  // move or size it; false (and nothing done) without a frame on a page.
  virtual bool HostWindowRectOf(const WindowObject& window, runtime_base::HostWindowRect* rect) {
    return false;
  }
  virtual void SetHostWindowRect(WindowObject& window, const runtime_base::HostWindowRect& rect) {}
  // The page client's screen record; false without a frame on a page, or when it cannot tell.
  virtual bool ScreenOf(const WindowObject& window, runtime_base::ScreenInfo* info) {
    return false;
  }
  // The settings of the frame's page the operations read (kWindowSetting* bits; 0 without).
  virtual uint32_t WindowSettingsOf(const WindowObject& window) { return 0; }
  // Whether the frame's page is loading its document (a print waits for the end).
  virtual bool IsLoading(const WindowObject& window) { return false; }
  // Whether the frame's document may not reach its parent's (never for a main frame).
  virtual bool IsCrossOriginToParent(const WindowObject& window) { return false; }
  // Whether a user gesture is being processed for the frame now.
  virtual bool IsProcessingUserGesture(const WindowObject& window) { return false; }
  // The page client's dialogs and printing, for the window's frame; without a page nothing shows
  // and the answers are a dismissal's (false).
  virtual void RunAlert(WindowObject& window, const std::u16string& message) {}
  virtual bool RunConfirm(WindowObject& window, const std::u16string& message) { return false; }
  virtual bool CanOpenModalDialog(WindowObject& window, int32_t kind,
                                  const std::u16string& message) {
    return false;
  }
  virtual bool RunPrompt(WindowObject& window, const std::u16string& message,
                         const std::u16string& default_value, std::u16string* result) {
    return false;
  }
  virtual void Print(WindowObject& window) {}
  // The window of the frame named `name` as seen from `window`'s frame: itself, its ancestors,
  // their descendants, then the other top-level windows of the process; null for none (and for
  // an empty name).
  virtual WindowObject* FindWindowByName(const WindowObject& window, const RefString& name) {
    return nullptr;
  }
  // Whether script of `accessing`'s frame may reach `target`'s frame (counting as the frame
  // check does); false when either has no frame.
  virtual bool CanAccessWindow(WindowObject& accessing, WindowObject& target) { return false; }
  // Navigates `target`'s frame to `url` (resolved) on behalf of `requester`, not replacing the
  // current entry.
  virtual void NavigateWindow(WindowObject& target, Document& requester, const std::string& url) {}
  // The same for a change of `target`'s location, replacing the current entry when `replace`
  // says so.
  virtual void NavigateLocation(WindowObject& target, Document& requester, const std::string& url,
                                bool replace) {
    NavigateWindow(target, requester, url);
  }
  // The origins of the frame's ancestors as text (in this process or not), the nearest first;
  // none without a frame or parent.
  virtual std::vector<std::string> AncestorOriginsOf(const WindowObject& window) { return {}; }
  // Whether the page client shows the bars of kind `bar` (kBrowserBar*) for the window's page;
  // false without a frame on a page.
  virtual bool BarVisibleOf(const WindowObject& window, int32_t bar) { return false; }
  // The page's visual viewport as scripts read it (its size in CSS pixels and its scale, once
  // the main document's style and layout are up to date); false without a frame on a page, for a
  // child frame, and while the page has no size yet.
  virtual bool PageVisualViewportOf(WindowObject& window, double* width, double* height,
                                    double* scale) {
    return false;
  }
  // A new top-level window of the page client for `opener`'s frame, named `name` and showing
  // `url` (empty: the initial empty document); null when none opens.
  virtual WindowObject* CreateWindow(WindowObject& opener, const std::string& url,
                                     const RefString& name, bool no_opener) {
    return nullptr;
  }

  // The resource the client of the frame that shows `document` makes for `link`, a link of a
  // type only the client knows; null without a frame or when the client makes none.
  virtual LinkResource* CreateClientLinkResource(Document& document, LinkElement& link) {
    return nullptr;
  }

  // Hyperlinks. Whether the page of the frame showing `document` sends hyperlink-auditing pings
  // and makes links tab stops.
  virtual bool HyperlinkAuditingEnabled(const Document& document) { return false; }
  virtual bool LinksAreTabStops(const Document& document) { return true; }
  // The frame's loader follows `request` for `document` (its target frame chosen from the
  // frame's), or its loader client downloads it under `suggested_name` (null: the name the
  // response gives). The defaults go nowhere.
  virtual void NavigateFromHyperlink(Document& document, const HyperlinkLoadRequest& request) {}
  virtual void DownloadFromHyperlink(Document& document, const HyperlinkResourceRequest& request,
                                     const RefString& suggested_name) {}
  // The frame sends a hyperlink-auditing ping to `ping_url` about a click that goes to
  // `destination_url`.
  virtual void SendHyperlinkPing(Document& document, const std::string& ping_url,
                                 const std::string& destination_url) {}

  // Form submission. The frame of `document` navigates the frame `request.target` names (found as
  // a navigation target from it), or, when none is found and the user's gesture or the page's
  // settings allow a new window, itself; a frame of another process is asked to navigate. The
  // default goes nowhere.
  virtual void NavigateForFormSubmission(Document& document,
                                         const FormSubmissionLoadRequest& request) {}
  // The frame's loader client hears that a submit event is about to be dispatched for a form of
  // `document`.
  virtual void WillSendSubmitEvent(Document& document) {}

  // The application cache host of the loader of `document`'s frame, or null (no frame, no
  // loader).
  virtual ApplicationCacheHost* ApplicationCacheHostOf(Document& document) { return nullptr; }
  // The frame's loader client hears that `document`'s root element exists (script may not run
  // during the call), then runs the scripts that waited for it.
  virtual void DocumentElementAvailable(Document& document) {}
  virtual void RunScriptsAtDocumentElementAvailable(Document& document) {}
};

// Bits of HtmlFrameHooks::WindowSettingsOf: windows may open without a user gesture; the
// window's screen position and outer size are given in device pixels.
inline constexpr uint32_t kWindowSettingPopUpsAllowed = 0x1;
inline constexpr uint32_t kWindowSettingScreenInDevicePixels = 0x2;

// The kinds of bars HtmlFrameHooks::BarVisibleOf asks about.
inline constexpr int32_t kBrowserBarTool = 0;
inline constexpr int32_t kBrowserBarMenu = 1;
inline constexpr int32_t kBrowserBarScroll = 2;
inline constexpr int32_t kBrowserBarStatus = 3;

// The installed hooks, or null. Set once at start-up (tests: for their duration).
HtmlFrameHooks* GetHtmlFrameHooks();
void SetHtmlFrameHooks(HtmlFrameHooks* hooks);

// The window of the frame that shows `document` (null without hooks or frame).
WindowObject* WindowOfDocument(const Document& document);

// Posts `task` for `document`: to its window's task runner, else the thread's current runner;
// without either it runs at once.
void PostTaskForDocument(const Document& document, int32_t type, base::BoundCallback task);

}  // namespace engine

#endif  // ENGINE_HTML_HTML_FRAME_HOOKS_H_
