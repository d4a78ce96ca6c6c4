// HostedPageContents: a page in the main process: its navigator with the history, its URL, title,
// loading state and routing id, the observers of its loads, its delegate, keyed attachments, its
// site process group, a sized view and its engine settings; it loads each document's bytes through
// a request context on the network thread and commits them to its page process.
//
//   auto contents = std::make_unique<HostedPageContents>(holder);   // starts the page process
//   contents->AddLoadObserver(&observer);
//   contents->navigator()->LoadUrl(ParsedUrl("http://127.0.0.1:8080/"), {});
//   // observer: DidStartLoading, DidCommitNavigation, TitleChanged, DidFinishLoad
//
// A stand-in for the document engine's page contents: it implements the page-contents interface
// of runtime_base/page/page_contents.h the way the engine's contents will, with the least real
// behaviour, and the engine's contents replace it. The page process is a child started through
// runtime_base/process/child_process_host.h and joined by its socket pair; the contents makes the
// page there once it joins (DocumentPages in the page process) and grants it the main frame's
// routing id and the ids of the child frames it asks for; a document's child frames are revoked
// once the document that replaces it has loaded, and a child frame the page released (its element
// left its document) at once, with the frames below it. A commit waiting for the process goes
// when it joins. The page process's requests for scripts and frames load through the same
// request context, but only what the asking frame's document may load (MayFetchForDocument), or
// a file granted to the page's process (ProcessGrants::CanReadFileUrl): a request for
// anything else is answered as not loaded without a fetch. A child frame's document is judged by
// its parent's, and the child frame's requests by the document it fetched (a child without one,
// such as about:blank or a srcdoc text, is its parent's). The frames' scripts read and set cookies
// in the cookie store of the same request context, for the URL of the document the frame committed.
// Of the resources loaded, the contents keeps the bodies (for saving the page) up to
// kMaxKeptResources bodies and kMaxKeptResourceBytes bytes per document; later ones are answered
// but not kept. A frame's fetch is answered once per request id, asynchronously, with its bytes
// in pieces (runtime_base/page/body_chunks.h), and fails with kNetTimedOut past the load timeout
// (kResourceLoadTimeoutSwitch); the fetches of a frame being revoked, of a process that ended
// or of a contents that goes are cancelled, their network transfers with them. The frames'
// console messages are logged (severity by level, the file text kConsoleLogFile and the
// message's line, with the page's address and the message's source); a warning or an error the
// log does not take is written to standard error on a line of its own
// (ConsoleLineForStandardError). Every message is told to the owner's requests. Messages of the
// page process that the contents does not handle
// itself go to the delegate. A page process that ends is reported to the load observers; the
// contents stays, without a process. Once a document has committed, each main-frame navigation the
// main side starts (a load, a reload or a history move) asks the main process's client which
// process it uses (MainProcessClientInterface::DecideNavigationInstance). When it names a new
// instance, the contents starts that instance's page process at once (the page is made there and
// granted the main frame) and the document commits there; the old process is asked to end once the
// new document has committed, and its end is reported to the process-wide child observers only;
// only the current process's messages are handled (another's waiting requests get error replies).
// From the commit on, process(), the process host the page's records see and the site process group
// are the new process's; the child frames and resource loads of the old document go with it. Until
// the commit the page stays in its old process: a load that fails or is stopped, or is replaced
// by a newer load, ends the new process and leaves the page showing its old document in its old
// process; a new process that cannot start or ends before the commit leaves the load to the old
// process. The contents is also the HostedPage the session's services and the page's
// records see (its process host answers the child's id). The contents shows internal pages with
// the process-wide InternalPageSupport (runtime_base/page/internal_page_support.h): a load of an
// internal address, or of a document that an internal page shows in its place (the main document
// keeps its own address in the history and as url(), the page sees the internal address), makes
// the page's message router and, through the internal-page factory, its controller; their files
// come from the contents' internal resource sources (no fetch; only an internal document may load
// internal files), the page's named messages go to the router (the others to the delegate as
// before) and the router's script calls to the page's main frame. The router and the controller
// of the document shown go when another document commits (never while one of their messages
// runs), or with the contents. While it lives the contents is listed
// among the inspectable agents as an entry of the page kind
// (runtime_base/page/debug_agents.h). Destroying the contents tells the observers, gives up
// its loads, deletes its records and closes the channel, so the page process ends. Main thread
// only; the host threads must run. The page's process shows the page's zoom: the zoom
// controller's level as a factor goes to its main frame (PageZoomMessage) before each document
// commits there and whenever the level changes. What the page's scripts ask of the window that
// shows the page (its rectangle, a move or resize, an alert, confirm or prompt) goes to the
// owner's requests once the main frame asked for it within the rules of
// runtime_base/page/page_messages.h; a dialog's answer goes back to the process that asked. A
// document the page loads itself (a followed link of its main frame) joins the history and is
// told to the load observers as a commit, once its URL passes the same rules; so is a page's
// request for a new window passed to the owner's requests.

#ifndef RUNTIME_BASE_PAGE_HOSTED_PAGE_CONTENTS_H_
#define RUNTIME_BASE_PAGE_HOSTED_PAGE_CONTENTS_H_

#include <stdint.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/geometry.h"
#include "runtime_base/loader/client_identity.h"
#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/page/body_chunks.h"
#include "runtime_base/page/contents_notices.h"
#include "runtime_base/page/debug_agents.h"
#include "runtime_base/page/document_fetch.h"
#include "runtime_base/page/engine_view.h"
#include "runtime_base/page/hosted_page.h"
#include "runtime_base/page/internal_page_contents.h"
#include "runtime_base/page/internal_resource_sources.h"
#include "runtime_base/page/page_contents.h"
#include "runtime_base/page/page_contents_requests.h"
#include "runtime_base/page/page_message_router.h"
#include "runtime_base/page/page_navigator.h"
#include "runtime_base/page/page_zoom_controller.h"
#include "runtime_base/page/recorded_page_commands.h"
#include "runtime_base/page/recorded_page_input.h"
#include "runtime_base/page/site_process_group.h"
#include "runtime_base/process/child_process_host.h"

namespace runtime_base {

class HostedPageContents;

// The loads of a page contents. Every operation has a default.
class PageLoadObserver : public PageContentsObserver {
 public:
  virtual void DidStartLoading(const ParsedUrl& url) {}
  // The bytes of `url` went to the page process (the URL is the one the request ended at).
  virtual void DidCommitNavigation(const ParsedUrl& url) {}
  // The main frame's document loaded and its scripts ran.
  virtual void DidFinishLoad(const ParsedUrl& url) {}
  // The load failed with a network error (or was stopped: kNetAborted).
  virtual void DidFailLoad(const ParsedUrl& url, int net_error) {}
  virtual void TitleChanged(const std::u16string& title) {}
  // The page process ended with `exit_code`.
  virtual void PageProcessGone(int exit_code) {}
  // A frame the page process drew reached the screen: a view of the page in a window painted it.
  // `frames_shown` counts the page's frames shown so far, 1 for its first.
  virtual void OnFrameShown(int64_t frames_shown) {}

  // What the page engine reports beyond the loads (records of runtime_base/page/contents_notices.h,
  // valid during the call). The stand-in contents reports OnFrameDone for each frame whose
  // document loaded; the engine reports the others.
  // A 32-bit status of the page.
  virtual void OnStatusCode(int32_t status) {}
  // A service record made from the engine's values: its two texts.
  virtual void OnServiceRecord(const std::u16string& first, const std::u16string& second) {}
  virtual void OnPageSignalA() {}
  virtual void OnPageSignalB() {}
  virtual void OnPageSignalC() {}
  virtual void OnPageSignalD() {}
  // The page's colour changed to `color` (0x00RRGGBB; 0 for none).
  virtual void OnPageColorChanged(uint32_t color) {}
  virtual void OnTopFrameNotice(const ContentsFrame* frame, const ParsedUrl& url) {}
  // The document of `frame` (of `url`) loaded and its scripts ran.
  virtual void OnFrameDone(const ContentsFrame* frame, const ParsedUrl& url) {}
  // The load of `url` in `frame` failed with the network error `code`.
  virtual void OnFrameLoadFailed(const ContentsFrame* frame, const ParsedUrl& url, int32_t code,
                                 const std::u16string& description) {}
  virtual void OnFrameRecordA(const FrameNavigationRecord& record) {}
  virtual void OnFrameRecordB(const FrameNavigationRecord& record) {}
  virtual void OnFrameRecordDone(const FrameNavigationRecord& record) {}
  // `frame` may be null.
  virtual void OnFrameText(const ContentsFrame* frame, int32_t value) {}
  virtual void OnUrlList(const std::vector<UrlListEntry>& entries) {}
  virtual void OnFrameRecordFlags(const FrameNavigationRecord& record) {}
};

class PageContentsDelegate {
 public:
  // The contents asks to be closed; the owner destroys it (not from inside this call).
  virtual void CloseContents(HostedPageContents* contents) {}
  // A message of the page process that the contents does not handle; true when handled. A
  // request that waits and is not handled gets an error reply.
  virtual bool OnPageMessage(HostedPageContents* contents, const HostMessage& message) {
    return false;
  }
  // The main frame's load of `url` failed the server's certificate check with `net_error`;
  // `certificate` is what the server showed (may be null). `decide` runs once, now or later,
  // with true to go on (the host's certificates are then no longer checked in this request
  // context, and the load starts again) or false to fail the load. By default it is refused.
  virtual void OnCertificateError(HostedPageContents* contents, const ParsedUrl& url, int net_error,
                                  const base::RefPtr<X509Certificate>& certificate,
                                  base::Callback<void(bool)> decide) {
    decide.RunOnce(false);
  }
  // The main frame's load of `url` found no handler for its scheme: the delegate may open it
  // outside the application. The load fails with kNetUnknownUrlScheme either way, once this
  // returns.
  virtual void OnOutsideSchemeRequest(HostedPageContents* contents, const ParsedUrl& url) {}
  // The main frame's load of `url` reached a server that asks for a client certificate, and none
  // was chosen for its host in the request context. `choose` runs once, now or later; a choice
  // that goes on is kept for the host in the request context and the load starts again. By
  // default the load fails.
  virtual void OnClientCertificateRequest(HostedPageContents* contents, const ParsedUrl& url,
                                          base::Callback<void(ClientCertificateChoice)> choose) {
    choose.RunOnce(ClientCertificateChoice());
  }
  // The answerer of the page's requests and reports (runtime_base/page/page_contents_requests.h);
  // null leaves them to the neutral answers.
  virtual PageContentsRequests* GetRequests() { return nullptr; }
  // An internal page asks to save the document at `url` (asked for with `referrer`) as the
  // user's "save as" does. By default nothing is saved (logged).
  virtual void SaveFrameContent(HostedPageContents* contents, const ParsedUrl& url,
                                const PageReferrer& referrer);

 protected:
  virtual ~PageContentsDelegate() = default;
};

// Where a page's frames go on the main side: the pixel buffers and frames its main frame sends
// (PagePixelBufferMessage, PageFrameMessage), for the view that shows them to check and show, and
// the page's word that it has something new to show (PageFrameWantedMessage), which a handler
// that asks at a pace of its own may ignore.
class PageFrameMessageHandler {
 public:
  virtual void OnPageFrameMessage(const HostMessage& message) = 0;
  virtual void OnPageFrameWanted() {}

 protected:
  virtual ~PageFrameMessageHandler() = default;
};

// Something kept with a page contents under a key and destroyed with it.
class PageAttachment {
 public:
  virtual ~PageAttachment() = default;
};

// The file text of the log messages a page's console makes (their line is the message's line).
inline constexpr char kConsoleLogFile[] = "CONSOLE";
// The most bytes of a console message's text, and of its page's address and its source, that go
// on the standard error line of a warning or an error (cut at a character, followed by "...").
inline constexpr size_t kMaxConsoleLineText = 4096;
inline constexpr size_t kMaxConsoleLineAddress = 256;
// The standard error line of a page's console warning (level kConsoleWarning) or error, written
// when the log does not take it: "console warning of URL: \"text\", source: SOURCE (LINE)" with
// a line break at its end; the page's line breaks and other control characters are escaped.
std::string ConsoleLineForStandardError(int32_t level, std::string_view page_url,
                                        std::u16string_view text, std::u16string_view source,
                                        int32_t line);

// A resource the committed document loaded: the URL it came from and its bytes.
struct LoadedResource {
  ParsedUrl url;
  std::string bytes;
};

// Whether a response's header fields (each name, then its value) hold a Content-Security-Policy
// that sandboxes the document without allow-same-origin, which gives it an opaque origin.
bool ResponseSandboxesOrigin(const std::vector<std::string>& fields);

// Whether the main process may fetch `resource` for a page whose document is `document` (the URL
// the page sees as its own): a file is fetched only for a document that is a file itself, so a
// page from anywhere else (a server, a data: text, ...) cannot have the user's files read for it;
// every other resource for any document.
bool MayFetchForDocument(const ParsedUrl& document, const ParsedUrl& resource);
// Whether a page may send `referrer` for a request of its `document`: an http or https address
// of the document's origin, no longer than kMaxPageRequestUrl.
bool IsReferrerOfDocument(const ParsedUrl& document, const std::string& referrer);

// The view of a hosted page: a size, the background colour it shows until the page draws, the
// pixels the page process painted last for any view that shows the page, and the input it was
// handed.
// Each change of its size or background is a new frame, told to its frame observers.
class SizedPageView final : public PageView, public RecordedPageInput {
 public:
  // Told of each new frame, so whatever shows the view paints it again.
  class FrameObserver {
   public:
    virtual void OnPageFrame() = 0;

   protected:
    virtual ~FrameObserver() = default;
  };

  // A new frame when the view was hidden or the colour differs.
  void Show(uint32_t background_color) override;
  // A new frame when the size differs.
  void Resize(int32_t width, int32_t height);
  // The view's pixels, unpremultiplied ARGB, row after row: where the page painted a frame, its
  // pixels (a frame of another size than the view's covers the part both share), the
  // background colour everywhere else.
  std::vector<uint32_t> CopyBitmap() const;
  // Told of each frame the page process painted that a window's view took, after the view kept
  // it, with the rectangle the page repainted in it (view coordinates).
  class PaintedFrameObserver {
   public:
    virtual void OnPaintedFrame(const gfx2d::IntRect& repainted) = 0;

   protected:
    virtual ~PaintedFrameObserver() = default;
  };

  // Keeps `frame` (a frame the page process painted and a view took, checked against the view)
  // as the page's latest pixels; the bitmap's storage is shared, not copied. A null bitmap
  // forgets them.
  void SetPaintedFrame(const gfx2d::Bitmap& frame) { painted_frame_ = frame; }
  // The same, then tells the painted-frame observers that the page repainted `repainted`.
  void SetPaintedFrame(const gfx2d::Bitmap& frame, const gfx2d::IntRect& repainted);
  bool has_painted_frame() const { return !painted_frame_.IsNull(); }

  // Observers are not owned: each removes itself before it goes, and none adds or removes an
  // observer from OnPageFrame.
  void AddFrameObserver(FrameObserver* observer);
  void RemoveFrameObserver(FrameObserver* observer);
  // The same rules for painted-frame observers; one may remove itself from OnPaintedFrame.
  void AddPaintedFrameObserver(PaintedFrameObserver* observer);
  void RemovePaintedFrameObserver(PaintedFrameObserver* observer);

  bool visible() const { return visible_; }
  uint32_t background_color() const { return background_color_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  bool visible_ = false;
  uint32_t background_color_ = 0xFFFFFFFF;
  int32_t width_ = 800;
  int32_t height_ = 600;
  gfx2d::Bitmap painted_frame_;
  std::vector<FrameObserver*> frame_observers_;
  std::vector<PaintedFrameObserver*> painted_frame_observers_;

  void NotifyFrame();
};

class HostedPageContents final : public PageContents,
                                 public HostedPage,
                                 public InternalPageContents,
                                 private PageNavigator::Loader,
                                 private ChildProcessHost::Observer,
                                 private PageZoomObserver {
 public:
  // What one document's loaded resources may keep of their bodies.
  static constexpr size_t kMaxKeptResources = 256;
  static constexpr size_t kMaxKeptResourceBytes = 16u << 20;
  // The most fetches a page's frames may have waiting for their answers at once.
  static constexpr size_t kMaxPendingFetches = 1024;
  // How many URLs of the main frame's fetches one document's links are judged by.
  static constexpr size_t kMaxPageFetchesKept = 1024;

  // Starts the page process at once; `getter` is the request context documents load through.
  // `before_launch` (may be empty) runs with the contents just before the process starts, so
  // the records it attaches (the page's preferences) are there when the main process's client
  // chooses the child's switches and prepares it.
  explicit HostedPageContents(base::RefPtr<RequestContextGetter> getter,
                              base::Callback<void(HostedPageContents*)> before_launch = {});
  HostedPageContents(const HostedPageContents&) = delete;
  HostedPageContents& operator=(const HostedPageContents&) = delete;
  ~HostedPageContents() override;

  // PageContents.
  void AddObserver(PageContentsObserver* observer) override;
  void RemoveObserver(PageContentsObserver* observer) override;
  // The stand-in's pages have no unload handlers.
  bool NeedsUnloadHandlers() override { return false; }
  void DispatchUnloadHandlers() override { Close(); }
  // Asks the delegate to destroy the contents.
  void Close() override;
  PageView* GetView() override { return &view_; }
  PagePreferences* GetPreferences() override { return &preferences_; }
  int32_t GetEmbedderKey() override { return routing_id_; }

  // HostedPage: the page's process host answers its child id (also once the process ended); the
  // page is being destroyed from the start of its destructor, and its records go before its
  // process host does.
  PageProcessHost* GetProcessHost() override { return &process_identity_; }
  bool IsBeingDestroyed() override { return being_destroyed_; }

  // InternalPageContents. The page's frame is its main frame; script calls go to it.
  void AddObserver(InternalPageContentsObserver* observer) override;
  void RemoveObserver(InternalPageContentsObserver* observer) override;
  // The page's process shows its documents at the controller's level as a factor, sent to its
  // main frame before each document commits and whenever the level changes (SendPageZoom); in
  // the controller's manual mode the page shows the level itself, so its documents keep their
  // natural size.
  PageZoomController* GetZoomController() override { return &zoom_; }
  // The zoom factor the page's process shows its documents at now.
  double ShownZoomFactor() const;
  void ReloadFocusedFrame(bool bypass_cache) override;
  // Handed to the delegate.
  void SaveFrameContent(const ParsedUrl& url, const PageReferrer& referrer) override;
  void CallScriptFunction(const std::string& name, const base::ValueList& arguments) override;

  // The internal page shown: its message router and controller (null while the document shown
  // is none), and the files of the contents' internal pages.
  PageMessageRouter* message_router() const { return message_router_.get(); }
  InternalPageController* internal_page() const { return internal_page_.get(); }
  InternalResourceSources* internal_resource_sources() { return &internal_sources_; }

  // Load observers hear the loads too (and what PageContentsObserver tells). An observer may take
  // itself or others off from inside a notification; those taken off hear nothing more.
  void AddLoadObserver(PageLoadObserver* observer);
  void RemoveLoadObserver(PageLoadObserver* observer);
  // A view of the page painted a frame of the page process it had not shown before: counts it and
  // tells the load observers (OnFrameShown). Called by the views, after their paint.
  void NotifyFrameShown();
  int64_t frames_shown() const { return frames_shown_; }

  void set_delegate(PageContentsDelegate* delegate) { delegate_ = delegate; }
  // The receiver of the page's frame messages (not owned; null drops them). It must clear
  // itself before it goes.
  void set_frame_message_handler(PageFrameMessageHandler* handler) {
    frame_message_handler_ = handler;
  }
  PageFrameMessageHandler* frame_message_handler() const { return frame_message_handler_; }
  // The request context the page's documents load through (a second page of the same partition
  // is made with it).
  const base::RefPtr<RequestContextGetter>& request_context_getter() const { return getter_; }
  PageContentsDelegate* delegate() const { return delegate_; }

  // The attachment under `key` (replacing and destroying one there), null to remove.
  void SetAttachment(const void* key, std::unique_ptr<PageAttachment> attachment);
  PageAttachment* GetAttachment(const void* key) const;

  // A message to the page process; false when it has ended or not started.
  bool Send(std::unique_ptr<HostMessage> message);

  PageNavigator* navigator() { return &navigator_; }
  SizedPageView* view() { return &view_; }
  // What the page's view answered for the mouse records its view routed to the page process,
  // oldest first (the last kMaxKeptInputResults): the record's kind and the input result.
  struct MouseInputResult {
    int32_t kind = 0;
    int32_t result = 0;
  };
  const std::vector<MouseInputResult>& mouse_input_results() const { return mouse_input_results_; }
  static constexpr size_t kMaxKeptInputResults = 64;
  // The editing, search and focus requests and the flags the page was given.
  RecordedPageCommands* commands() { return &commands_; }
  // The settings the page is rendered with.
  const EnginePreferences& settings() const { return settings_; }
  void set_settings(const EnginePreferences& settings) { settings_ = settings; }
  // The User-Agent text of the page's loads and of its process's requests, in place of the
  // request context's (empty: the context's). A load that names its own agent keeps it.
  void set_user_agent_override(std::string text) { user_agent_override_ = std::move(text); }
  const std::string& user_agent_override() const { return user_agent_override_; }

  // The committed URL (empty before the first commit) and the main frame's title.
  const ParsedUrl& url() const { return url_; }
  const std::u16string& title() const { return title_; }
  bool is_loading() const { return loading_; }
  // The committed document's bytes and the resources it loaded since, in the order they came,
  // up to the bounds above (what saving the page writes); both empty before the first commit.
  // For a document shown by an internal page (a PDF in the viewer) they are the document's own
  // bytes as they were fetched, not the internal page's.
  const std::string& document_bytes() const {
    static const std::string kNone;
    return document_bytes_ != nullptr ? *document_bytes_ : kNone;
  }
  const std::vector<LoadedResource>& loaded_resources() const { return loaded_resources_; }
  // The routing id of the page's main frame (unique in this process).
  int32_t routing_id() const { return routing_id_; }
  // The site of the committed URL in the current process; null before the first commit.
  SiteProcessGroup* site_process_group() const { return site_process_group_.get(); }
  // The page's entry among the inspectable agents, listed while the contents lives.
  const base::RefPtr<InspectableAgentEntry>& agent_entry() const {
    return agent_registration_.entry();
  }
  // The live contents whose agent entry has `serial`, or null (main thread).
  static HostedPageContents* FromAgentSerial(uint64_t serial);
  // The page process the committed document renders in.
  ChildProcessHost* process() { return process_.get(); }
  // The process a navigation under way moves to (until it commits), or null.
  ChildProcessHost* pending_process() { return pending_process_.get(); }
  // Full-screen mode. A frame's request reaches the owner (PageContentsRequests::
  // RequestFullScreen), which answers with AnswerFullScreen: granted, the frame's document shows
  // its element; refused, the element hears an error and the document leaves. When the page asks
  // to leave, the owner hears LeaveFullScreen and the page is told it left. ExitFullScreen is the
  // owner leaving on its own (the user pressed Escape): the page's document leaves too. An answer
  // without a request waiting, or for a frame the page no longer owns, is dropped.
  void AnswerFullScreen(bool granted);
  void ExitFullScreen();
  // A script dialog of the page is shown and not yet answered.
  bool script_dialog_open() const { return script_dialog_open_; }
  // The frame whose request was granted or waits for its answer; 0 for none.
  int32_t full_screen_frame() const { return full_screen_frame_; }
  // The screen of the window that shows the page may have changed (the window moved, or the
  // screens changed): the owner is asked again (PageContentsRequests::GetHostScreen) and the
  // page told when the answer differs from the screen it has. The view calls it with each
  // begin-frame signal, and the contents after each move of its window it passed on.
  void ScreenMayHaveChanged() { SendPageScreen(); }
  // Whether the window or view showing the page is hidden or minimised: the owner says so when
  // it changes, and the page's main frame is told (now, or when its process next takes a
  // document) when it differs from what the page has; a page starts shown.
  void SetPageHidden(bool hidden);
  bool page_hidden() const { return page_hidden_; }
  // The longest count of hyperlink-auditing pings on their way at once; more are dropped.
  static constexpr size_t kMaxPingsInFlight = 16;
  // True when `routing_id` is one of this page's frames.
  bool OwnsFrame(int32_t routing_id) const { return frames_.count(routing_id) != 0; }
  // Whether the document of the frame `routing_id` has the origin of the main frame's: true for
  // the main frame and for a child without a document of its own (about:blank, srcdoc) whose
  // chain of parents ends there without one; a child document of its own shares it when both are
  // tuple origins of the same scheme, host and port. False for a frame the page does not own or
  // whose document is being replaced.
  bool FrameSharesMainFrameOrigin(int32_t routing_id) const;
  // The frame `routing_id` of this page as the session's services and the page's owner see it
  // (its process host is the page's, its page this contents); null for a frame the page does not
  // own. The same object while the frame stays the page's; it goes once the frame was revoked
  // and another frame is asked for.
  HostedFrame* GetFrameHost(int32_t routing_id);

 private:
  // The page's process as the session's services see it: the current process's child id.
  class ProcessIdentity final : public PageProcessHost {
   public:
    explicit ProcessIdentity(const HostedPageContents* contents) : contents_(contents) {}
    int32_t GetId() const override { return contents_->process_->child_id(); }

   private:
    const HostedPageContents* contents_;
  };

  // PageNavigator::Loader.
  void StartLoad(const NavigationEntry& entry) override;
  void StopLoad() override;
  // PageZoomObserver: the controller's level changed.
  void OnZoomLevelChanged(const void* page, double level, bool temporary) override;
  // Sends the page's process ShownZoomFactor when it differs from the factor its page has.
  void SendPageZoom();
  // ChildProcessHost::Observer.
  void OnChildJoined(ChildProcessHost* host) override;
  void OnChildMessage(ChildProcessHost* host, const HostMessage& message) override;
  void OnChildExited(ChildProcessHost* host, int exit_code) override;

  // Tells the agent entry the page's title and URL, for inspection clients' target lists.
  void DescribeAgent();
  // Fetches the main frame's document of `entry`.
  void FetchMainDocument(const NavigationEntry& entry);
  void OnDocumentFetched(ParsedUrl requested, DocumentFetchResult result);
  // Commits `bytes` as the document of `url`; the page sees it as `page_url` (an invalid one:
  // `url`, or the base URL a data: text was given). `shown_bytes`, when not empty, are the bytes
  // of the document an internal page shows, kept as the document's bytes in place of `bytes`.
  // `mime_type` and `charset` are the response's, which the page decodes by (empty: unknown);
  // `request_fields` and `response_fields` the header fields of the request that loaded it and of
  // its response (names and values in turn), which the document reads.
  void CommitDocument(const ParsedUrl& url, const ParsedUrl& page_url, std::string bytes,
                      std::string shown_bytes = {}, std::string mime_type = {},
                      std::string charset = {}, std::vector<std::string> request_fields = {},
                      std::vector<std::string> response_fields = {});
  // The load of `serial` shows the internal page `page_address` (for the document `shown`, whose
  // fetched bytes are `shown_bytes`, if any): makes its router and controller and asks for its
  // document.
  void StartInternalLoad(uint64_t serial, ParsedUrl shown, ParsedUrl page_address,
                         std::string shown_bytes = {});
  void OnInternalDocument(uint64_t serial, ParsedUrl shown, ParsedUrl page_address,
                          std::string bytes);
  // The internal page a load under way made goes.
  void DropPendingInternalPage();
  // What a fetch for a frame answers: its reply; the child frame whose own document it fetches
  // (0: a resource of a document); and for a resource, the CORS mode its element asked for and
  // the document URL its response is typed against.
  // What a script's request carries besides its URL and mode (checked already): its method, its
  // header fields (each name once, its values joined) and its body.
  struct ScriptRequestParts {
    std::string method = "GET";
    FetchRequestFields fields;
    bool has_body = false;
    std::string body;
  };
  struct FrameFetch {
    // The frame that asked and the id it asked with.
    int32_t frame = 0;
    uint32_t request_id = 0;
    int32_t document_of_frame = 0;
    FetchCorsMode mode = FetchCorsMode::kNoCors;
    ParsedUrl document;
    // A script's request (null: a resource's or a frame document's plain GET).
    std::shared_ptr<const ScriptRequestParts> script;
    // The referrer a child frame's document request names (checked before it is sent).
    std::string referrer;
  };
  void ServeInternalResource(const ParsedUrl& url, FrameFetch fetch);
  InternalPageFrame MainFrame() const;
  // The delegate's answer to a certificate error of the load of `requested`.
  void OnCertificateDecision(uint64_t serial, ParsedUrl requested, int net_error, bool allow);
  // The delegate's choice for a server's request for a client certificate.
  void OnClientCertificateChosen(uint64_t serial, ParsedUrl requested,
                                 ClientCertificateChoice choice);
  // Runs `apply` with the request context on the network thread, then restarts the pending load
  // of `serial` here.
  void ApplyThenRestart(uint64_t serial, base::Callback<void(RequestContext*)> apply);
  // The host's exception is in the request context: the pending load starts again.
  void RestartPendingLoad(uint64_t serial);
  // Fails the load in progress with `net_error`.
  void FailLoad(const ParsedUrl& requested, int net_error);
  // Answers the fetch's request: the answer, then its bytes in pieces.
  // `facts` tell of the response besides its bytes (none when it got none the page may learn).
  void SendFetchReply(FrameFetch fetch, bool loaded, std::string bytes, FetchResponseType type,
                      const FetchResponseFacts& facts = FetchResponseFacts());
  // The frame took a piece of a body this contents sends it.
  void OnBodyChunkTaken(const HostMessage& message);
  // Cancels the fetches of the frame `routing_id` (0: of every frame) and drops the bodies being
  // sent to it.
  void CancelFrameFetches(int32_t routing_id);
  // How long a frame's fetch may take (kResourceLoadTimeoutSwitch).
  static base::Duration ResourceLoadTimeout();
  void OnResourceFetched(uint64_t id, FrameFetch fetch, DocumentFetchResult result);
  void OnCreateChildFrame(const HostMessage& message);
  // A child frame the page released: its routing id and those of the frames below it are
  // revoked and forgotten. One routed to the main frame is refused.
  void OnChildFrameReleased(const HostMessage& message);
  void OnFetchResource(const HostMessage& message);
  void OnFetchFrameDocument(const HostMessage& message);
  // A frame's script reads its document's cookies, or (`write`) sets one: answered from the
  // cookie store of the page's request context on the network thread, for the URL of the
  // document the frame committed (never one the page names); a document without a network
  // address, or of a frame being replaced, has none.
  void OnDocumentCookies(const HostMessage& message, bool write);
  void OnOpaqueOriginDocument(const HostMessage& message);
  static void WriteConsoleLineToStandardError(int32_t level, std::string_view page_url,
                                              const std::u16string& text,
                                              const std::u16string& source, int32_t line);
  // Whether the frame holds a document the page said has an opaque origin, or shows its parent's
  // document (having none of its own) and that one has; or this process saw the frame's document,
  // or one of a frame above it, sandboxed; or the frame's document has not come yet.
  bool FrameHasOpaqueOrigin(int32_t routing_id) const;
  static void AccessCookiesOnNetworkThread(base::RefPtr<RequestContextGetter> getter, ParsedUrl url,
                                           std::string line, bool write,
                                           base::RefPtr<base::TaskRunner> origin,
                                           base::WeakLink<HostedPageContents> contents,
                                           std::unique_ptr<HostMessage> reply);
  void SendCookieReply(std::unique_ptr<HostMessage> reply) { Send(std::move(reply)); }
  // The URL the document of the frame `routing_id` has, which its requests are judged by.
  const ParsedUrl& DocumentUrlOfFrame(int32_t routing_id) const;
  // Whether the frame's document may have `url` fetched for it (MayFetchForDocument), or the
  // file was granted to this page's process.
  bool MayFetchForFrame(int32_t routing_id, const ParsedUrl& url) const;
  // Answers request `request_id` of `frame` with the bytes of `url`, when the frame may have them:
  // a resource of the frame's document, or (`frame_document`) the child frame's own document,
  // whose request sends `referrer` when it is of the origin of the parent's document.
  // `script`, when given, is a script's request: another origin's that is not simple goes after a
  // preflight (a no-cors one is refused), and one that is not simple fails at a redirect to
  // another origin.
  void StartFrameFetch(int32_t frame, uint32_t request_id, const ParsedUrl& url,
                       bool frame_document, FetchCorsMode mode = FetchCorsMode::kNoCors,
                       std::shared_ptr<const ScriptRequestParts> script = nullptr,
                       const std::string& referrer = std::string());
  // Sends the request of a fetch StartFrameFetch let go.
  void SendFrameFetch(const ParsedUrl& url, FrameFetch fetch);
  // A preflight's answer: the request goes when it allows it, else the fetch fails.
  void OnPreflightAnswered(uint64_t id, ParsedUrl url, FrameFetch fetch,
                           DocumentFetchResult result);
  // A script's request the page sent: checked, then fetched as a resource is.
  void OnFetchRequest(const HostMessage& message);
  void OnTitleChanged(const HostMessage& message);
  void OnMouseInputHandled(const HostMessage& message);
  // A key press or release the page answered: one it did not use goes to the owner's requests
  // (PageContentsRequests::HandleKeyboardEvent), as the record this side sent.
  void OnKeyInputHandled(const HostMessage& message);
  void OnRequestFullScreen(const HostMessage& message);
  void OnExitFullScreen(const HostMessage& message);
  // What the page's scripts ask of the window that shows the page, passed to the owner's
  // requests (PageContentsRequests::GetHostWindowRect, SetHostWindowRect, RunScriptDialog) once
  // the message reads and keeps to its rules: routed to the main frame, a rectangle that
  // IsAcceptableHostWindowRect takes, a dialog of a known kind with texts of at most
  // kMaxScriptDialogText units, and one dialog at a time. Anything else is refused (a waiting
  // page gets the error reply) and logged, once per document.
  void OnHostWindowRect(const HostMessage& message);
  void OnSetHostWindowRect(const HostMessage& message);
  void OnScriptDialog(const HostMessage& message);
  // The owner's answer to the dialog the process `child_id` asked for, sent back to it while it is
  // still the page's process.
  void OnScriptDialogAnswered(int32_t child_id, int32_t kind, std::unique_ptr<HostMessage> reply,
                              bool accepted, std::u16string text);
  // Logs a refused window request (the first of its sort in the document only: `logged` is the
  // sort's flag) and answers a waiting one.
  void RefuseWindowRequest(const HostMessage& message, const char* what, bool* logged);
  // Sends `answer` to the frame of the request and, for a refusal or a leave, forgets it.
  void SendFullScreenAnswer(int32_t answer);
  void OnDocumentLoaded(const HostMessage& message);
  // The page replaced its main frame's document by a followed link's: the new URL joins the
  // history and becomes url(), unless MayPageCommitUrl refuses it (logged) or the main side
  // has a newer document of its own under way, or the page replaced another document than the
  // one the main side knows of (both ignored).
  void OnPageDocumentReplaced(const HostMessage& message);
  // A page's request for a new window, once IsAcceptableNewWindowRequest takes it: the main
  // process's client decides it first (MainProcessClientInterface::DecideOpenRequest); one it
  // leaves to the child, or any without a client, goes to the owner's requests. Any other is
  // refused and logged once per document.
  void OnNewWindowRequest(const HostMessage& message);
  // A followed download link of one of the page's frames: handed to the owner's requests
  // (OnPageDownloadRequest) once IsAcceptablePageDownload takes it and the frame's document may
  // ask for its URL; any other is refused and logged once per document (a blob: URL, whose bytes
  // only the page process holds, with its own error).
  void OnPageDownload(const HostMessage& message);
  // A hyperlink-auditing ping of one of the page's frames: posted (body "PING", type text/ping,
  // the Ping-From and Ping-To fields by the document's and the ping's origins) without cookies,
  // once IsAcceptableHyperlinkPing takes it and the frame's document may ask for the ping URL,
  // at most kMaxPingsInFlight at a time; any other is refused and logged once per document.
  void OnHyperlinkPing(const HostMessage& message);
  // Posts `body_bytes` to `url` for `frame` with `options` (its upload set here), among the pings
  // and reports in flight; nobody reads the answer.
  void SendUnansweredPost(int32_t frame, const ParsedUrl& url, const std::string& body_bytes,
                          LoadOptions* options);
  void OnPingSent(uint64_t id, DocumentFetchResult result);
  // A content security policy's report from a frame's document: posted like a ping (sharing its
  // bound of reports in flight) once IsAcceptablePolicyReport takes it and the frame's document may
  // ask for the URL; any other is refused and logged once per document.
  void OnPolicyViolationReport(const HostMessage& message);
  // The screen of the window that shows the page, as the owner describes it, sent to the page's
  // main frame when it is not the one sent last (a new process has none).
  void SendPageScreen();
  // The hidden state, sent to the main frame when it is not the one the page has.
  void SendPageVisibility();
  // A console message of one of the page's frames: logged with the page's address and the
  // message's place, and told to the owner (PageContentsRequests::OnPageMessageReport).
  void OnConsoleMessage(const HostMessage& message);
  // A pixel buffer or frame of the main frame, handed to the frame message handler.
  void OnPageFrameMessage(const HostMessage& message);
  void OnPageFrameWanted(const HostMessage& message);
  void CommitToPage();
  void RevokeRetiringFrames();
  // Asks the main process's client whether the navigation to `url` moves to a new process, and
  // starts that process when it does.
  void DecideProcessFor(const ParsedUrl& url);
  // A host for a page process of `child_id`, observed by this contents.
  std::unique_ptr<ChildProcessHost> NewPageProcessHost(int32_t child_id);
  // The navigation has committed in the pending process: it becomes the page's process.
  void MoveToPendingProcess();
  // The navigation that was moving to the pending process no longer goes there.
  void DropPendingProcess();
  // Asks `host`'s child to end; the host goes once the end is seen (or with the contents).
  void RetireProcess(std::unique_ptr<ChildProcessHost> host);
  void DeleteRetiredProcess(ChildProcessHost* host);
  // Calls `f` with each load observer in turn. An observer that another removed before its turn
  // is skipped, and none is called once an observer destroyed the contents; false then.
  template <typename F>
  bool ForEachLoadObserver(F f);

  base::RefPtr<RequestContextGetter> getter_;
  const int32_t routing_id_;
  // Before the routers and controllers, whose handlers watch it until they go.
  PageZoomController zoom_{this};
  InternalResourceSources internal_sources_;
  std::vector<InternalPageContentsObserver*> internal_observers_;
  // The internal page shown, and the one a load under way made (until it commits).
  std::unique_ptr<PageMessageRouter> message_router_;
  std::unique_ptr<InternalPageController> internal_page_;
  std::unique_ptr<PageMessageRouter> pending_router_;
  std::unique_ptr<InternalPageController> pending_internal_page_;
  // The load under way waits for its internal page's document.
  bool awaiting_internal_document_ = false;
  // The fetched bytes of the document an internal page is being loaded to show.
  std::string pending_shown_bytes_;
  std::unique_ptr<ChildProcessHost> process_;
  // The process the navigation under way moves to, and its instance; null without one.
  std::unique_ptr<ChildProcessHost> pending_process_;
  base::RefPtr<SiteProcessGroup> pending_instance_;
  // Earlier processes of the page, asked to end and kept until their end is seen.
  std::vector<std::unique_ptr<ChildProcessHost>> retired_processes_;
  ProcessIdentity process_identity_{this};
  bool being_destroyed_ = false;
  PageNavigator navigator_{this};
  SizedPageView view_;
  std::vector<MouseInputResult> mouse_input_results_;
  // The key presses and releases sent to the page process `keys_sent_to_`, oldest first, until
  // it answers each; at most kMaxKeysAwaitingAnswer (later ones go unanswered).
  std::deque<KeyEventRecord> keys_awaiting_answer_;
  const ChildProcessHost* keys_sent_to_ = nullptr;
  static constexpr size_t kMaxKeysAwaitingAnswer = 256;
  RecordedPageCommands commands_;
  PagePreferences preferences_;
  EnginePreferences settings_;
  PageContentsDelegate* delegate_ = nullptr;
  PageFrameMessageHandler* frame_message_handler_ = nullptr;
  std::vector<PageContentsObserver*> observers_;
  std::vector<PageLoadObserver*> load_observers_;
  std::map<const void*, std::unique_ptr<PageAttachment>> attachments_;
  base::RefPtr<SiteProcessGroup> site_process_group_;
  base::RefPtr<DocumentFetch> fetch_;
  // Counts the loads started and stopped, so that answers for an earlier one are ignored.
  uint64_t load_serial_ = 0;
  int64_t frames_shown_ = 0;
  // The zoom factor the current process's page was last sent (a new page starts at 1).
  double page_zoom_sent_ = 1;
  bool page_hidden_ = false;
  bool page_hidden_sent_ = false;
  // The screen the current process's page was last sent; none for a new page.
  std::optional<ScreenInfo> screen_sent_;
  // The hyperlink-auditing pings on their way, by id.
  std::map<uint64_t, base::RefPtr<DocumentFetch>> ping_fetches_;
  uint64_t next_ping_id_ = 0;
  bool download_refusal_logged_ = false;
  bool blob_download_refusal_logged_ = false;
  bool ping_refusal_logged_ = false;
  bool policy_report_refusal_logged_ = false;
  int32_t full_screen_frame_ = 0;
  // A request of full_screen_frame_ waits for the owner's answer.
  bool full_screen_asked_ = false;
  // The main document's load failed a certificate check and waits for the delegate's answer (or,
  // once accepted, for the exception to reach the network thread).
  bool awaiting_certificate_decision_ = false;
  // The frames' fetches under way, by the contents' own id, with the frame each is for.
  struct ResourceFetch {
    int32_t frame = 0;
    base::RefPtr<DocumentFetch> fetch;
  };
  std::map<uint64_t, ResourceFetch> resource_fetches_;
  uint64_t next_fetch_id_ = 0;
  // The frames' requests not answered yet, as (frame, request id).
  std::set<std::pair<int32_t, uint32_t>> asked_fetches_;
  bool fetch_flood_logged_ = false;
  // The bodies of commits and fetch answers on their way to the page process.
  BodySender bodies_{
      [this](std::unique_ptr<HostMessage> message) { return Send(std::move(message)); }};
  uint64_t next_body_id_ = 0;
  // The body of the main frame's last commit, while it is sent (0: none).
  uint64_t commit_body_id_ = 0;
  // The document to commit once the page joins: URL, bytes, MIME type, charset and the request's
  // and the response's header fields.
  std::optional<std::tuple<std::string, std::shared_ptr<const std::string>, std::string,
                           std::string, std::vector<std::string>, std::vector<std::string>>>
      pending_commit_;
  std::set<int32_t> frames_;
  // The frames handed out by GetFrameHost.
  class FrameHost;
  std::map<int32_t, std::unique_ptr<FrameHost>> frame_hosts_;
  // The child frames of the document being replaced, revoked once the new one loaded.
  std::set<int32_t> retiring_frames_;
  // Each child frame's parent, and the document each child frame fetched for itself (the
  // address its fetch ended at); a child frame without one has its parent's.
  std::map<int32_t, int32_t> frame_parents_;
  std::map<int32_t, ParsedUrl> frame_documents_;
  // The frames whose page said their document has an opaque origin: no cookies for them, or for
  // the frames below them that show their document, while the frame lives (the main frame's until
  // the next commit here).
  std::set<int32_t> opaque_origin_frames_;
  // The frames whose document this process saw sandboxed without allow-same-origin by its
  // response's policy, whatever the page says: no cookies for them or for any frame below them
  // (a sandbox holds for the frames inside it too). And the child frames whose document is being
  // fetched: no cookies until this process has seen its response.
  std::set<int32_t> sandboxed_frames_;
  std::set<int32_t> awaiting_document_frames_;
  ParsedUrl url_;
  // The URL the committed document has in the page (url_, or the base URL a data: text was
  // given); what its resource requests are judged by.
  ParsedUrl document_url_;
  // Shared with the commit's body while it is sent to the page.
  std::shared_ptr<const std::string> document_bytes_;
  std::vector<LoadedResource> loaded_resources_;
  size_t kept_resource_bytes_ = 0;
  bool fetch_refusal_logged_ = false;
  bool referrer_refusal_logged_ = false;
  bool window_rect_refusal_logged_ = false;
  bool script_dialog_refusal_logged_ = false;
  bool new_window_refusal_logged_ = false;
  // The URLs the main frame's current document had fetched (at most kMaxPageFetchesKept): the
  // documents a link of it may have replaced it with.
  std::set<std::string> main_frame_fetches_;
  // A script dialog of the page is shown and its answer not yet sent.
  bool script_dialog_open_ = false;
  std::u16string title_;
  std::string user_agent_override_;
  bool loading_ = false;
  InspectableAgentRegistration agent_registration_{
      base::MakeRefCounted<InspectableAgentEntry>(kPageAgentKind, getter_)};
  base::WeakLinkIssuerFor<HostedPageContents> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_HOSTED_PAGE_CONTENTS_H_
