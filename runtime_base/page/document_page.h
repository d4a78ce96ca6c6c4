// DocumentPages, DocumentPage and DocumentFrame: the page process's pages: a page per page
// contents of the main process, with a main frame and a child frame for each frame element of a
// document; each document gets a fresh script context in which its scripts (inline and by URL)
// run, and its title element gives the page's title.
//
//   runtime_base::DocumentPages pages(runtime_base::PageProcessThread::Get());
//   pages.AddObserver(&client);      // told of frames and script contexts
//   // the main process sends CreatePageMessage, then CommitDocumentMessage to the main frame
//
// The document engine shows the documents: it registers its view factory at start-up, before
// the pages are made (a page made without it is a fatal trap). A page has an engine view and each
// frame an engine frame (runtime_base/page/engine_view.h), which also prints the frame's document
// (the page frame's printed frame), and each frame a text frame of runtime_base/page/text_page.h,
// which keeps its document's text for the page-side controllers. A commit releases the frame's
// children and its old context (observers hear WillReleaseScriptContext first) and hands the
// bytes to the engine frame, which decodes, parses and runs them and reports back: the new
// context (observers hear DidCreateScriptContext before any script runs; then the context gets
// the page console, runtime_base/page/page_console.h, and observers hear DidStartDocument), a
// context for each isolated world script first runs in through the frame's call recorder
// (observers hear DidCreateIsolatedWorldContext, and WillReleaseIsolatedWorldContext before the
// document's own context goes), the
// title once its element is parsed (sent to the main process for the main frame), the resources
// it names (fetched through the main process without waiting: each request goes out with an id
// of the frame, at most kMaxFetchesInFlight at once and the rest queued, and its answer and bytes
// come back later as messages routed to the frame, runtime_base/page/body_chunks.h; one that
// fails is logged and the document goes on), its console messages and uncaught script errors
// (sent as the frame's console messages), its full-screen requests and exits (sent to the main
// process, whose answers go back to the engine's frame), what its scripts ask of the window
// showing the page (its rectangle, a move or resize, alert, confirm and prompt, asked of the main
// process, the dialogs waiting for the user's answer), and each frame element in document order:
// it becomes a child frame whose routing id the main process grants and which loads its srcdoc,
// or its src through the main process (the frame counts as loading meanwhile), or nothing. Frames
// nest at most kMaxFrameDepth deep. A child frame whose element leaves its document (removed, or
// moved elsewhere: a moved element gets a fresh frame) is detached by the engine at once; its
// parent releases it on a task of its own (then ChildFrameReleasedMessage tells the main process,
// which frees its routing id and those of its children). The mouse records the main process sends
// to the main frame go to the page's engine view (runtime_base/page/page_input_router.h), and so
// does the page zoom factor it sends there (EngineView::SetPageZoomFactor; a factor that is none,
// or one sent to a child frame, is refused and logged). A link a frame follows commits its document
// as the main process's commits do; the main frame tells the main process first, and a script's
// window.open or a link to a new page asks the main process for the window (neither gets a frame
// here). A followed download link and a link's hyperlink-auditing pings go to the main process,
// which saves and sends them. The screen the main process describes to the main frame
// (PageScreenMessage) is what the frames' scripts and media queries read; its scale becomes the
// engine view's device scale factor. Once the document and its child frames are loaded (innermost
// first), the observers hear that it finished (DidFinishDocument) and the frame tells the main
// process its document is loaded. Main thread of the page process; DocumentPages owns the pages and
// the script engine, a page its frames, a frame its children and the frame observers attached to
// it.

#ifndef RUNTIME_BASE_PAGE_DOCUMENT_PAGE_H_
#define RUNTIME_BASE_PAGE_DOCUMENT_PAGE_H_

#include <stdint.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <v8.h>

#include "base/memory/weak_link.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/page/body_chunks.h"
#include "runtime_base/page/engine_view.h"
#include "runtime_base/page/frame_call_recorder.h"
#include "runtime_base/page/page_frame.h"
#include "runtime_base/page/page_script_engine.h"
#include "runtime_base/page/text_page.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class DocumentFrame;
class DocumentPage;
class DocumentPages;

// What the page process's clients hear of frames and their contexts, and what the engine asks
// them. Every operation has a default. The worker operations run on the worker's own thread, all
// others on the main thread.
class DocumentObserver {
 public:
  // A frame was made (main or child), before its first document.
  virtual void DidCreateFrame(DocumentFrame* frame) {}
  // The frame is about to go (after its children went and its context was released); what the
  // observer attached to it must be detached now.
  virtual void WillDestroyFrame(DocumentFrame* frame) {}
  // The frame's new document has its context; its scripts run once every observer returned.
  virtual void DidCreateScriptContext(DocumentFrame* frame, v8::Local<v8::Context> context) {}
  // The frame's new document starts: its context exists and none of its scripts ran yet.
  virtual void DidStartDocument(DocumentFrame* frame) {}
  // The frame's document ran its scripts and made its frames (each of which started and finished
  // its own document meanwhile); the main process hears of the load next.
  virtual void DidFinishDocument(DocumentFrame* frame) {}
  // The context is about to go (its document is replaced or its frame goes).
  virtual void WillReleaseScriptContext(DocumentFrame* frame, v8::Local<v8::Context> context) {}
  // The document got a context in the isolated world `world_id` (when script first ran there),
  // and that context is about to go (before the document's own context).
  virtual void DidCreateIsolatedWorldContext(DocumentFrame* frame, v8::Local<v8::Context> context,
                                             int32_t world_id) {}
  virtual void WillReleaseIsolatedWorldContext(DocumentFrame* frame, v8::Local<v8::Context> context,
                                               int32_t world_id) {}
  // The engine is about to start a navigation of `frame` to `url` with the request method
  // `method` (`initial`: the frame's first navigation; `redirect`: one the server redirected):
  // true hands it to the main side, which decides its process, instead of loading it here.
  // `*send_referrer` tells whether the request carries the referrer. The default keeps every
  // navigation here and leaves the flag alone.
  virtual bool CheckNavigationText(DocumentFrame* frame, const ParsedUrl& url,
                                   std::string_view method, bool initial, bool redirect,
                                   bool* send_referrer) {
    return false;
  }
  // A worker thread of the engine made the script context of a worker, on that thread, before
  // any of the worker's scripts runs.
  virtual void DidCreateWorkerContext(v8::Local<v8::Context> context) {}
  // The worker's context is about to go, on its thread; nothing of it runs after this.
  virtual void WillReleaseWorkerContext(v8::Local<v8::Context> context) {}

 protected:
  virtual ~DocumentObserver() = default;
};

class DocumentFrame final : private EngineFrameClient {
 public:
  static constexpr int kMaxFrameDepth = 8;

  DocumentFrame(DocumentPage* page, DocumentFrame* parent, int32_t routing_id,
                TextFrame* text_frame);
  DocumentFrame(const DocumentFrame&) = delete;
  DocumentFrame& operator=(const DocumentFrame&) = delete;
  ~DocumentFrame() override;

  // The frame whose context `context` is, or null.
  static DocumentFrame* FromContext(v8::Local<v8::Context> context);
  // The frame of the script that runs now, or null.
  static DocumentFrame* Current(v8::Isolate* isolate);

  // Replaces the frame's document (see the header comment). With the engine the document may
  // finish loading later, on a task of its own.
  // `mime_type` and `charset` are the response's (empty: unknown, read as markup), and the header
  // fields those of the request that loaded it and of its response.
  void CommitDocument(const ParsedUrl& url, std::string_view bytes, std::string_view mime_type = {},
                      std::string_view charset = {}, EngineHeaderFields request_headers = {},
                      EngineHeaderFields response_headers = {});

  // The main process's answers to the frame's fetches and the pieces of the bodies it sends
  // (runtime_base/page/body_chunks.h); an answer to no request waiting, or a piece refused, is
  // logged and dropped. A document committed with a body takes it once its pieces came (a later
  // commit drops one still waiting). An answer's response facts (status, type, header fields as
  // names and values in turn) that do not read as a response's are logged and dropped.
  void OnResourceFetched(uint32_t request_id, bool loaded, int32_t type, uint64_t body_id,
                         uint64_t body_size, int32_t status_code, const std::string& status_text,
                         const std::string& mime_type, const std::string& charset,
                         const std::vector<std::string>& header_fields);
  // The response facts of an answer from the main process, read; false (with `facts` left
  // empty) when they do not read as a response's.
  [[nodiscard]] static bool ReadResponseFacts(int32_t status_code, const std::string& status_text,
                                              const std::string& mime_type,
                                              const std::string& charset,
                                              const std::vector<std::string>& header_fields,
                                              FetchResponseFacts* facts);
  void OnBodyChunk(uint64_t body_id, uint64_t offset, const std::string& bytes);
  void CommitWhenBodyCame(uint64_t body_id, uint64_t body_size,
                          std::function<void(std::string bytes)> commit);
  static constexpr size_t kMaxFetchesInFlight = 64;

  // Attaches an observer owned by the frame from now on (destroyed before the frame).
  void AttachObserver(std::unique_ptr<FrameObserver> observer);

  // A message routed from this frame.
  bool Send(std::unique_ptr<HostMessage> message) { return page_frame_.Send(std::move(message)); }

  int32_t routing_id() const { return page_frame_.routing_id(); }
  PageFrame* page_frame() { return &page_frame_; }
  // The engine operations scripts reach through the document frame module.
  FrameCallRecorder* calls() { return &calls_; }
  TextFrame* text_frame() const { return text_frame_; }
  // The engine's frame showing the documents, or null without the engine.
  EngineFrame* engine_frame() const { return engine_frame_; }
  DocumentPage* page() const { return page_; }
  DocumentFrame* parent() const { return parent_; }
  bool is_main_frame() const { return parent_ == nullptr; }
  const std::vector<std::unique_ptr<DocumentFrame>>& children() const { return children_; }
  // True once the engine detached the frame from its parent (its frame element left its
  // document): it commits nothing more and is released on a task of its own.
  bool is_detached() const { return detached_; }
  int depth() const;
  const ParsedUrl& url() const { return url_; }
  const std::u16string& title() const { return title_; }
  // The main process's answer to the document's full-screen request (a kFullScreen... value of
  // runtime_base/page/page_messages.h), handed to the engine's frame; false for a value that is
  // none of them.
  bool OnFullScreenAnswer(int32_t answer);
  // The document's context; empty before the first commit. Requires a handle scope.
  v8::Local<v8::Context> GetScriptContext() const;
  bool has_script_context() const { return !context_.IsEmpty(); }
  // The sandbox flags of the document whose context the frame holds, as they were when that
  // context was made (observers read them from DidCreateScriptContext on, and the same until
  // they heard WillReleaseScriptContext); 0 without a context. A frame's owner sandboxes its
  // document through the engine; such a document never gets what the clients give to contexts
  // of the page's own documents.
  uint32_t sandbox_flags() const { return sandbox_flags_; }
  // The document's context in the isolated world `world_id`; empty while there is none. Requires
  // a handle scope.
  v8::Local<v8::Context> GetIsolatedWorldContext(int32_t world_id) const;

 private:
  // Drops the children and the context of the current document.
  void ReleaseDocument();
  // Destroys the child `child` (one of children_) with its text and engine frames.
  void DestroyChild(std::unique_ptr<DocumentFrame> child);
  // Releases the detached child with `routing_id`, if it is still a child of this frame: it goes
  // with its own children, then the main process hears that its routing id is free.
  void ReleaseDetachedChild(int32_t routing_id);
  // Tells every observer of the pages of this frame, through `notification`.
  void NotifyObservers(void (DocumentObserver::*notification)(DocumentFrame*));
  // Asks the main process for the answer to `request` (its URL already parsed as `url`); `done`
  // runs once with the answer, later (never inside this call), unless the frame goes first.
  void FetchThroughMainProcess(const ParsedUrl& url, const EngineFetchRequest& request,
                               FetchFactsDone done);
  // Sends the queued fetches while fewer than kMaxFetchesInFlight wait.
  void SendQueuedFetches();
  // Asks for the bytes of this child frame's own document at `url`, through the main process,
  // which judges the request by the parent's document; `done` runs as for a fetch.
  void FetchOwnDocument(const ParsedUrl& url, const std::string& referrer, FetchFactsDone done);
  // The new document's context: observers hear of it, then the document starts.
  void AdoptScriptContext(v8::Local<v8::Context> context);

  // EngineFrameClient: the engine's frame reports on the document it shows.
  void DidStopLoading() override;
  void DidCreateDocumentContext(v8::Local<v8::Context> context) override;
  void DidCreateIsolatedWorldContext(v8::Local<v8::Context> context, int32_t world_id) override;
  void FetchResource(const std::string& url, FetchCorsMode mode, FetchDone done) override;
  void FetchResourceWithFacts(const std::string& url, FetchCorsMode mode,
                              FetchFactsDone done) override;
  void FetchRequestWithFacts(const EngineFetchRequest& request, FetchFactsDone done) override;
  void DidReachFrameElement(const EngineFrameElement& element) override;
  // A child frame's element left its document: the parent releases the frame on a task of its
  // own, once the code that removed the element has returned.
  void DidDetachFromParent() override;
  void DidChangeTitle(const std::u16string& title) override;
  // The main frame's observers hear it (the page's pointer is the main frame's to show).
  void DidChangeIndicator(std::string_view kind) override;
  void DidAddConsoleMessage(int32_t level, const std::u16string& text, int32_t line,
                            const std::u16string& source, const std::u16string& stack) override;
  void RequestFullScreen() override;
  void ExitFullScreen() override;
  // The engine's regions go to the text frame, which the page frame's observers read.
  void DidChangeDocumentRegions() override;
  std::string DocumentCookies() override;
  void SetDocumentCookie(const std::string& line) override;
  // A followed link's document replaces this frame's as a commit from the main process does;
  // the main frame's tells the main process first (PageDocumentReplacedMessage).
  bool CommitFollowedLink(const EngineDocumentCommit& commit) override;
  // The document decoded again replaces itself: the main process keeps its record of it.
  bool CommitDocumentAgain(const EngineDocumentCommit& commit) override;
  // A new window is asked of the main process, routed with the page's main frame id.
  bool RequestNewWindow(const std::string& url, const std::u16string& name,
                        int32_t disposition) override;
  // The window that shows the page and the script dialogs: asked of the main process, routed
  // with the page's main frame id (the engine asks the page's client, whichever frame's script
  // called). The dialogs wait for the user's answer; a request the main process refuses, or one
  // that could not be sent, reads as the user's dismissal (so does a text longer than the main
  // process takes, kMaxScriptDialogText).
  bool GetWindowRect(HostWindowRect* rect) override;
  void SetWindowRect(const HostWindowRect& rect) override;
  void RunAlertDialog(const std::u16string& message) override;
  bool RunConfirmDialog(const std::u16string& message) override;
  bool RunPromptDialog(const std::u16string& message, const std::u16string& default_value,
                       std::u16string* result) override;
  // Sends a script dialog request; false when it was refused or not sent, else the answer.
  bool RunScriptDialog(int32_t kind, const std::u16string& message,
                       const std::u16string& default_value, std::u16string* text);
  // The routing id of the main frame of this frame's page.
  int32_t MainFrameRoutingId() const;
  // The screen the main process last described for the page; false before it described one.
  bool GetScreenInfo(ScreenInfo* info) override;
  // A followed download link and a hyperlink-auditing ping go to the main process, routed with
  // this frame's id, which judges them by the frame's document; a suggested name past
  // kMaxDownloadName is dropped (the response names the file), and a ping that is not to http or
  // https is not sent.
  void DownloadFromLink(const std::string& url, const std::u16string& suggested_name) override;
  void SendHyperlinkPing(const std::string& ping_url, const std::string& destination_url) override;
  void SendPolicyViolationReport(const std::string& report_url, const std::string& body) override;

  DocumentPage* const page_;
  DocumentFrame* const parent_;
  TextFrame* const text_frame_;
  EngineFrame* engine_frame_ = nullptr;
  PageFrame page_frame_;
  // Outlives the observers and the children, which may hold it.
  FrameCallRecorder calls_;
  std::vector<std::unique_ptr<FrameObserver>> observers_;
  std::vector<std::unique_ptr<DocumentFrame>> children_;
  ParsedUrl url_;
  std::u16string title_;
  v8::Global<v8::Context> context_;
  v8::Isolate* context_isolate_ = nullptr;
  uint32_t sandbox_flags_ = 0;
  // The current document's isolated worlds' contexts, by world id, in the order made.
  std::vector<std::pair<int32_t, v8::Global<v8::Context>>> isolated_contexts_;
  // The fetches sent and not answered, by request id, and those waiting to be sent.
  struct QueuedFetch {
    ParsedUrl url;
    EngineFetchRequest request;
    FetchFactsDone done;
  };
  std::map<uint32_t, FetchFactsDone> fetches_;
  std::deque<QueuedFetch> queued_fetches_;
  uint32_t last_fetch_id_ = 0;
  // The bodies the main process sends the frame, and the one of the commit waiting for its bytes.
  BodyAssembler bodies_;
  uint64_t commit_body_id_ = 0;
  bool has_commit_body_ = false;
  // While the engine takes a refusal or a leave: the exit it asks for then is its answer's echo,
  // which the main process, already out of full-screen mode, does not hear.
  bool taking_full_screen_leave_ = false;
  bool detached_ = false;
  // Last member: the links die first.
  base::WeakLinkIssuerFor<DocumentFrame> weak_links_{this};
};

class DocumentPage {
 public:
  DocumentPage(DocumentPages* pages, int32_t main_routing_id);
  DocumentPage(const DocumentPage&) = delete;
  DocumentPage& operator=(const DocumentPage&) = delete;
  ~DocumentPage();

  DocumentFrame* main_frame() const { return main_frame_.get(); }
  DocumentPages* pages() const { return pages_; }
  TextView* view() const { return view_; }
  // The engine's view of the page, or null without the engine.
  EngineView* engine_view() const { return engine_view_; }
  // The screen the page is shown on, as the main process describes it: kept for the frames'
  // scripts and media queries, its scale handed to the engine's view when it changed and a turn
  // (a new orientation angle after the first screen) told to it.
  void SetScreen(const ScreenInfo& screen);
  // False before the main process described a screen.
  bool GetScreen(ScreenInfo* screen) const;

 private:
  DocumentPages* const pages_;
  TextView* view_;
  EngineView* engine_view_ = nullptr;
  ScreenInfo screen_;
  bool has_screen_ = false;
  std::unique_ptr<DocumentFrame> main_frame_;
};

class DocumentPages final : public HostMessageObserver {
 public:
  // Listens to `thread`'s control messages while it lives.
  explicit DocumentPages(PageProcessThread* thread);
  DocumentPages(const DocumentPages&) = delete;
  DocumentPages& operator=(const DocumentPages&) = delete;
  ~DocumentPages() override;

  // The process's pages, or null.
  static DocumentPages* Get();

  bool OnControlMessageReceived(const HostMessage& message) override;

  // Observers are not owned and are told in the order they were added.
  void AddObserver(DocumentObserver* observer);
  void RemoveObserver(DocumentObserver* observer);
  const std::vector<DocumentObserver*>& observers() const { return observers_; }

  PageScriptEngine* engine() { return &engine_; }
  // The page whose main frame has `routing_id`, or null.
  DocumentPage* FindPage(int32_t routing_id) const;
  // The frame of any page, main or child, with `routing_id`; null when none has it.
  DocumentFrame* FindFrame(int32_t routing_id) const;
  size_t page_count() const { return pages_.size(); }
  // Destroys every page (their frames and contexts go as a replaced document's do).
  void ClosePages() { pages_.clear(); }

 private:
  void OnCreatePage(int32_t main_routing_id);

  PageProcessThread* const thread_;
  PageScriptEngine engine_;
  std::vector<DocumentObserver*> observers_;
  std::map<int32_t, std::unique_ptr<DocumentPage>> pages_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_DOCUMENT_PAGE_H_
