// EnginePageView and EnginePageFrame: the page side's views and frames (runtime_base::EngineView,
// EngineFrame) over the engine's InProcessFrame, its window and its FrameView, so the page process
// shows its documents with the engine.
//
//   engine::InstallEnginePages(isolate);         // start-up: EngineView::Create makes these
//   runtime_base::EngineView* view = runtime_base::EngineView::Create(&view_client);
//   runtime_base::EngineFrame* frame = view->CreateMainFrame(&frame_client);
//   frame->CommitDocument({"https://a.example/", "text/html", "utf-8", bytes});
//   // frame_client hears the context, fetches, frame elements, title, console, DidStopLoading
//   view->Resize(400, 300);                       // the frame view lays the document out again
//   view->SetPageZoomFactor(2);                   // the page's boxes are shown twice as large
//   view->Close();
//
// A commit makes a new HTML document: the bytes go through a decoder for the response's MIME
// type, whose encoding is the response's charset when it names one, else what the document
// declares, else UTF-8; a type that is not markup is shown as the text of a pre element. Bytes
// never fail a load. The main world's context is made before the parser runs and told to the
// client; scripts run through the script element, external ones fetched through the client (the
// answer always comes on a task of its own). Each frame element the parser finishes asks the
// client for its content frame (while the page's subframe limits allow one); the client appends it
// with AppendChild and commits its document. A child frame whose element leaves its document is
// detached there and then, and its client told (DidDetachFromParent), which removes it later.
// The frame stops loading once its window dispatched the load event and every child frame
// stopped loading, so frames finish innermost first; a child frame's element gets a load event
// of its own just before its frame stops. The title (the first title element's text,
// white space collapsed) is told once the parser finished that element, and again before the
// end of the load if it changed. A print lays the document out in pages and draws each page's
// part of its paint; selection and focus answer as nothing selected or focused. Main thread of the
// page process, in the isolate given at installation; a view owns its frames.

#ifndef ENGINE_FRAME_PAGE_ENGINE_PAGE_H_
#define ENGINE_FRAME_PAGE_ENGINE_PAGE_H_

#include <stdint.h>
#include <v8.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/dom/names/viewport_description.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/touch_drag_scroller.h"
#include "engine/frame/page/page_overlay.h"
#include "engine/frame/page/page_scale_constraints_set.h"
#include "engine/frame/page_client.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/load_event_delay_token.h"
#include "engine/html/window_object.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/page/engine_view.h"

namespace engine {

class EnginePageFrame;
class FrameOwnerElement;

// Registers the engine's view factory with the page side: views made from now on make their
// frames in `isolate`, which must outlive them. Null unregisters (views go back to text pages).
void InstallEnginePages(v8::Isolate* isolate);

class EnginePageView final : public runtime_base::EngineView {
 public:
  EnginePageView(v8::Isolate* isolate, runtime_base::EngineViewClient* client);

  runtime_base::EngineFrame* MainFrame() override;
  runtime_base::EngineFrame* CreateMainFrame(runtime_base::EngineFrameClient* client) override;
  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  // The main frame's view takes the size and lays its document out again.
  void Resize(int32_t width, int32_t height) override;
  void SetPrintingViewFlag(bool value) override { printing_view_flag_ = value; }
  bool printing_view_flag() const override { return printing_view_flag_; }
  // The colour becomes the base background colour of the main frame's views (now, and of those
  // made for its later documents).
  void SetBaseBackgroundColor(uint32_t color) override;
  uint32_t base_background_color() const override { return base_background_color_; }
  // The preferences become the settings of the main frame's page (now, or when the main frame
  // is made): whether its documents run script and its links send hyperlink-auditing pings.
  // FIXME: images are shown whatever `images_shown` says until the engine's image loads ask.
  void ApplyPreferences(const runtime_base::EnginePreferences& preferences) override;
  const runtime_base::EnginePreferences& preferences() const override { return preferences_; }
  // The factor reaches the main frame's InProcessFrame (SetPageZoomFactor, which passes it to the
  // in-process child frames) now when the frame shows a document, else as its next document is
  // shown; the page then wants a frame.
  [[nodiscard]] bool SetPageZoomFactor(double factor) override;
  double page_zoom_factor() const override { return page_zoom_factor_; }
  // Hands the page zoom to the main frame when its factor differs (the main frame calls it as
  // each document is shown).
  void ApplyZoomToPage();
  // The main frame takes the scale as its device scale factor (now, or when it is made), and its
  // page's documents answer their media queries afresh; a scale that is not finite and above 0
  // is ignored.
  void ScreenChanged(float device_scale_factor) override;
  // The main frame's window and those of its frames hear an orientationchange (and their screen
  // orientation objects a change); nothing before the main frame shows a document.
  void ScreenOrientationChanged() override;
  // The main frame's page takes the state (now, or when the main frame is made); a change makes
  // the documents of every frame of the page hear a visibilitychange.
  void SetPageHidden(bool hidden) override;
  bool page_hidden() const { return page_hidden_; }
  // The scale of the last screen given (1 before any).
  float device_scale_factor() const { return device_scale_factor_; }
  void Close() override;
  // Brings the main frame's document through style, layout and paint and gives what it shows,
  // with the overlay's drawing on top when it has any; null before the main frame has a
  // document.
  base::RefPtr<gfx2d::DisplayList> PaintContents(std::string* layout_record) override;
  // The overlay, then the main frame's event handler takes the record; 0 (not handled) without a
  // document. A record the overlay takes answers 1 and reaches no document.
  int32_t HandleMouseInput(const runtime_base::NativeMouseInput& input) override;
  // Keys go to the focused frame. A raw key down that script cancelled or the engine acted on (Tab
  // moving the focus, an access key, a scroll) takes its character with it: the character record
  // that follows it dispatches no keypress and answers 1.
  int32_t HandleKeyInput(const runtime_base::KeyEventRecord& input) override;
  int32_t HandleWheelInput(const runtime_base::WheelEventRecord& input) override;
  int32_t HandleTouchInput(const runtime_base::TouchEventRecord& input) override;
  // The main frame's views ask through this when their document schedules a visual update, and
  // the main frame when it commits a document.
  void SetFrameWantedCallback(std::function<void()> wanted) override {
    frame_wanted_ = std::move(wanted);
  }
  void NotifyFrameWanted() {
    if (frame_wanted_) frame_wanted_();
  }
  // What the view shows over its contents and lets see mouse input first (not owned; null:
  // none). Setting one asks for a frame, as does removing it.
  void SetOverlay(PageOverlay* overlay);
  PageOverlay* overlay() const { return overlay_; }

  v8::Isolate* isolate() const { return isolate_; }
  runtime_base::EngineViewClient* client() const { return client_; }
  EnginePageFrame* main_frame() const { return main_frame_.get(); }
  // The console messages of the page's frames.
  ConsoleMessageBacklog& console_ring() { return console_ring_; }

 private:
  ~EnginePageView() override;
  void ApplyPreferencesToPage();

  v8::Isolate* const isolate_;
  runtime_base::EngineViewClient* client_;
  std::unique_ptr<EnginePageFrame> main_frame_;
  ConsoleMessageBacklog console_ring_;
  std::function<void()> frame_wanted_;
  PageOverlay* overlay_ = nullptr;
  int32_t width_ = 800;
  int32_t height_ = 600;
  bool printing_view_flag_ = false;
  uint32_t base_background_color_ = 0xFFFFFFFFu;
  // The last key record was a raw key down that was handled.
  bool suppress_next_character_ = false;
  // Turns the main frame's touch drags into scroll gestures.
  TouchDragScroller touch_drag_;
  runtime_base::EnginePreferences preferences_;
  float page_zoom_factor_ = 1;
  float device_scale_factor_ = 1;
  bool page_hidden_ = false;
};

class EnginePageFrame final : public runtime_base::EngineFrame,
                              private WindowEmbedder,
                              private ConsolePageClient,
                              private PageClient {
 public:
  // A frame under `parent` (null: the view's main frame) shown by `owner` (null: none).
  EnginePageFrame(EnginePageView* view, EnginePageFrame* parent,
                  runtime_base::EngineFrameClient* client, FrameOwnerElement* owner);
  ~EnginePageFrame() override;
  EnginePageFrame(const EnginePageFrame&) = delete;
  EnginePageFrame& operator=(const EnginePageFrame&) = delete;

  // The page frame of `frame`, or null.
  static EnginePageFrame* FromInProcessFrame(const InProcessFrame* frame);
  // The page frame that is `frame`, or null when `frame` is none of the live page frames.
  static EnginePageFrame* FromEngineFrame(const runtime_base::EngineFrame* frame);

  runtime_base::EngineView* view() override { return view_; }
  EnginePageView* page_view() const { return view_; }
  runtime_base::EngineFrame* parent() override { return parent_; }
  runtime_base::EngineFrame* first_child() override;
  runtime_base::EngineFrame* next_sibling() override;
  runtime_base::EngineFrame* AppendChild(runtime_base::EngineFrameClient* client) override;
  void RemoveChild(runtime_base::EngineFrame* child) override;

  bool IsLocal() const override { return true; }
  // The frame view's scroll offset in whole pixels (rounded down); setting it clamps it to the
  // document's scrollable range.
  int32_t scroll_x() const override;
  int32_t scroll_y() const override;
  void SetScrollOffset(int32_t x, int32_t y) override;

  // Printing lays the document out in pages of the content area (a point of the print record is
  // a CSS pixel), through the frame's print layout, and answers how many pages it takes (0
  // without a document or for an empty area); a document wider than the page is laid out on a
  // page up to kMaximumPrintShrink times as wide, which each page is then drawn shrunk to fit.
  // Beginning again ends the print of before first; the node to print alone is not looked at
  // (the whole document prints).
  static constexpr float kMaximumPrintShrink = 2;
  int32_t BeginPrinting(const runtime_base::EnginePrintParameters& parameters,
                        runtime_base::EngineNode* node) override;
  // The document is laid out for the screen again.
  void EndPrinting() override;
  // The page's size and margins where the document's page style gives them (its size or
  // orientation, its margins); the rest stays as given.
  void GetPageSizeAndMargins(int32_t page_index, runtime_base::PageSizeAndMargins* in_out) override;
  // Draws the page's part of the document's paint at (0, 0) of the canvas, as an image rendered
  // at the printer's resolution (at most kMaximumPrintImageScale device pixels a CSS pixel);
  // nothing while not printing or for a page the document does not have.
  static constexpr float kMaximumPrintImageScale = 2;
  void PrintPage(int32_t page_index, runtime_base::DocumentCanvas* canvas) override;
  // How much each page is shrunk to fit the content area: 1 unless the document was laid out on
  // a widened page.
  float GetPrintPageShrink(int32_t page_index) override;
  // The number of pages of the print begun last (0 while not printing).
  int32_t printed_page_count() const { return printing_ ? print_page_count_ : 0; }
  // Renders the page's part of the document at `scale` device pixels a CSS pixel into `bitmap`
  // (the page's laid-out size times the scale); false while not printing, for a page out of
  // range or a bitmap too large.
  [[nodiscard]] bool RenderPrintedPage(int32_t page_index, float scale, gfx2d::Bitmap* bitmap);

  bool HasSelection() const override { return false; }
  std::string SelectionAsMarkup() const override { return {}; }
  // A data: address commits its document; any other shows an empty one.
  void LoadAddress(std::string_view address) override;
  bool IsLoading() const override { return loading_; }
  // The frame's document is on its way: the frame counts as loading, and the document holding
  // its frame element delays its load event until the frame's document dispatched its own.
  void AwaitDocument() override;

  bool IsPluginDocumentWithPagedPrinting() const override { return false; }
  bool IsPrintScalingDisabledForPlugin(runtime_base::EngineNode* node) const override {
    return false;
  }
  runtime_base::EngineElement* FocusedElement() override { return nullptr; }
  bool IsPasting() const override { return false; }
  bool IsProcessingUserGesture() const override { return false; }
  const base::RefPtr<runtime_base::SecurityOrigin>& security_origin() const override {
    return origin_;
  }
  uint32_t DocumentSandboxFlags() const override;
  bool DocumentOriginIsOpaque() const override;
  void SetSuggestionClient(runtime_base::EngineSuggestionClient* client) override {}
  void SetStorageClient(runtime_base::EngineStorageClient* client) override {}

  bool ShowsDocuments() const override { return true; }
  // The owner's full-screen answers reach the document's full-screen record.
  void DidEnterFullScreen() override;
  void DidLeaveFullScreen() override;
  void DidRefuseFullScreen() override;
  void SetIsolatedWorldName(int32_t world_id, const std::u16string& name) override;
  void SetIsolatedWorldSecurityOrigin(int32_t world_id, const std::string& origin) override;
  void ExecuteScriptInIsolatedWorld(int32_t world_id,
                                    const std::vector<std::u16string>& sources) override;
  void CommitDocument(const runtime_base::EngineDocumentCommit& commit) override;
  // Commits the current document's bytes again, decoded in `encoding` (a late declaration asked
  // for it), on a later task; false when the document's bytes are no longer kept or were already
  // decoded in an encoding that was certain.
  bool DecodeDocumentAgain(runtime_base::TextEncoding encoding);
  std::string DocumentText() const override;
  void WatchSelectors(const std::vector<std::string>& texts) override;
  // The app regions the frame view kept at its last layout, in document coordinates.
  std::vector<runtime_base::RegionRecord> DocumentRegions() const override;

  InProcessFrame* in_process_frame() const { return frame_.Get(); }
  FrameView* frame_view() const { return frame_view_.get(); }
  runtime_base::EngineFrameClient* client() const { return client_; }
  // Tells the client of a frame element the parser finished, `owner` in the frame's document: a
  // child frame the client appends while it hears of it has `owner` as its owner element. The
  // client is not asked when the owner may not take a frame now (the subframe limits, a subtree
  // being disconnected).
  void FrameElementReached(const runtime_base::EngineFrameElement& element,
                           FrameOwnerElement* owner);
  // Shows `markup` as the frame's next HTML document, of `url` (its frame element's srcdoc
  // document, the blank page), committed as StartNavigation commits a fetched one.
  void NavigateToMarkup(const std::string& url, std::string markup);
  // Tells the client the document's title (the first title element's text, white space
  // collapsed) when it has one that was not told yet; without a title element, the empty title
  // when `none_is_empty` and nothing otherwise.
  void ReportTitle(bool none_is_empty = false);
  // A script changed a title element of the document (its text, or its place in the tree): the
  // title is told again on a task of its own, once for all the changes made before it runs (so
  // that replacing the text is not told as an empty title first), the empty one when no title
  // element is left.
  void ScheduleTitleReport();
  // The document's title changed (a script set it, or its title element's text changed): the
  // client hears the new one, white space collapsed, unless it was the last one told.
  void DocumentTitleChanged(const RefString& title);
  // A header field of the request that loaded `document` (`response` false) or of its response,
  // its name's case ignored (empty when absent); false when `document` is not the one the last
  // commit showed (a document no request loaded, or one a script replaced).
  bool HeaderField(const Document& document, bool response, const std::string& name,
                   std::string* value) const;
  // The commit that showed `document` (its URL, type, charset and the bytes as they came), kept
  // for inspection tools that read a document's source; null when `document` is not the one the
  // last commit showed.
  const runtime_base::EngineDocumentCommit* CommitOf(const Document& document) const;
  // The User-Agent its document's request sent, else its parent's (empty: none known).
  std::string UserAgentText() const;
  // The viewport description the main frame's document asks for (the default one before any).
  const ViewportDescription& viewport_description() const { return viewport_description_; }
  // That description resolved against the view's size, again whenever either changes.
  // FIXME: nothing applies the constraints yet: without a page scale the view's layout size
  // stays the view's own.
  const PageScaleConstraintsSet& page_scale_constraints() const { return page_scale_constraints_; }
  // The view's size reached the frame view: its document is laid out again.
  void SizeChanged(int32_t width, int32_t height);
  // One animation frame: the queued frame work of this frame's document, then of its children's.
  void ServiceAnimationFrames();

 private:
  // WindowEmbedder: the page's ring, and this frame as the console's page client.
  ConsoleMessageBacklog* ConsoleRing() override { return &view_->console_ring(); }
  ConsolePageClient* ConsoleClient() override { return this; }
  // ConsolePageClient: every message goes to the frame's client, with its stack when it has one.
  bool ShouldReportDetailedMessage(const std::string& url) override { return true; }
  void AddMessageToConsole(int32_t source, int32_t level, const std::string& text, int32_t line,
                           const std::string& url, const std::string* stack) override;
  void DidDispatchLoadEvent() override;
  // PageClient: the frame's document wants an update, so the page wants a frame.
  void ScheduleVisualUpdate(FrameView* view) override { view_->NotifyFrameWanted(); }
  // PageClient: a document of `frame` (this frame or one below it) asks for full-screen mode or
  // to leave it; the client of that frame's page frame is asked.
  void EnterFullScreenForFrame(InProcessFrame* frame) override;
  // PageClient: the cursor chosen over `frame` (this frame or one below it) reaches the client of
  // this (the main) frame as the nearest indicator the host knows.
  void SetCursor(InProcessFrame* frame, const CursorChoice& cursor) override;
  // PageClient: a layout changed the document's app regions; the client is told.
  void AnnotatedRegionsChanged(InProcessFrame* frame) override {
    if (client_ != nullptr) client_->DidChangeDocumentRegions();
  }
  void ExitFullScreenForFrame(InProcessFrame* frame) override;
  // PageClient: the screen is the one the client of this (the main) frame describes.
  bool GetScreenInfo(const InProcessFrame& frame, runtime_base::ScreenInfo* info) override {
    return client_ != nullptr && client_->GetScreenInfo(info);
  }
  // PageClient: the window, its dialogs and printing are the client's of this (the main) frame;
  // without one the window is an empty rectangle and dialogs are dismissed.
  runtime_base::HostWindowRect WindowRect() override;
  void SetWindowRect(const runtime_base::HostWindowRect& rect, InProcessFrame& frame) override {
    if (client_ != nullptr) client_->SetWindowRect(rect);
  }
  void RunAlert(InProcessFrame& frame, const std::u16string& message) override {
    if (client_ != nullptr) client_->RunAlertDialog(message);
  }
  bool RunConfirm(InProcessFrame& frame, const std::u16string& message) override {
    return client_ != nullptr && client_->RunConfirmDialog(message);
  }
  bool RunPrompt(InProcessFrame& frame, const std::u16string& message,
                 const std::u16string& default_value, std::u16string* result) override {
    return client_ != nullptr && client_->RunPromptDialog(message, default_value, result);
  }
  void Print(InProcessFrame& frame) override {
    if (client_ != nullptr) client_->PrintRequested();
  }
  // PageClient: a new window a script opens, or one a link opens, is asked of the client of
  // this (the main) frame. The new window's page is made by the main process, out of this
  // page's reach: the script gets no window for it.
  InProcessFrame* CreateWindow(InProcessFrame& opener, const std::string& url,
                               const std::u16string& name, bool no_opener) override;
  bool OpenLinkInNewWindow(InProcessFrame& frame, const std::string& url,
                           const std::u16string& name) override;
  // PageClient: the main frame's document asks for a viewport description.
  void DidChangeViewportDescription(InProcessFrame* frame,
                                    const ViewportDescription& description) override {
    viewport_description_ = description;
    UpdatePageDefinedConstraints();
  }

  // The frame was detached while the page frame lives (its owner element left its document):
  // the child frame's client hears of it (DidDetachFromParent) and releases it later.
  void DidDetachFrame();
  // Resolves the viewport description against the current initial viewport size.
  void UpdatePageDefinedConstraints();
  // Tells the client `title` unless it was the last one told.
  void ReportTitleText(const std::u16string& title);
  // Stops loading once the window's load is done and every child stopped; tells the parent.
  void MaybeFinishLoading();
  // The frame counts as loading from now on (the probes hear when it begins).
  void StartLoading();
  // A followed link's navigation of this frame: the client fetches `url` (a data: URL is read
  // here), and its bytes are committed on a task of their own (by the client when it takes them,
  // else by the frame), unless another document was committed meanwhile. A failed fetch keeps
  // the document and reports the failure.
  void StartNavigation(const std::string& url);
  // Commits `commit` on a task of its own, unless another document was committed meanwhile.
  void CommitSoon(runtime_base::EngineDocumentCommit commit);
  // Hands the watched selectors to `document`'s style engine.
  void ApplyWatchedSelectors(Document* document);
  void UpdateLayout();
  // The place of a child frame's view in its parent's document: the content box of its owner
  // element's layout box (an owner without a box leaves the view its size).
  class OwnerPart;
  // Shows the child frame's new view in its parent's view, registering the part there.
  // Lets the frame's view go, its owner's embedding of it first.
  void ReleaseFrameView();
  void RegisterWithParentView();
  // Fetches `request` for the frame's current document through the frame's client; `done` runs
  // on a task of its own, unless a new document came meanwhile.
  void FetchForDocument(const runtime_base::EngineFetchRequest& request,
                        ResourceResponseCallback done);

  // A child frame holds back its owner document's load event from when its document is asked
  // for or committed until that document dispatched its load event (the frame element's load
  // event runs first), or the frame leaves its owner.
  void DelayOwnerDocumentLoad();
  void StopDelayingOwnerDocumentLoad();

  EnginePageView* const view_;
  EnginePageFrame* const parent_;
  // The last identifier given to a resource load of the frame's documents.
  uint32_t last_request_identifier_ = 0;
  runtime_base::EngineFrameClient* const client_;
  GcRootHandle<InProcessFrame> frame_;
  std::unique_ptr<FrameView> frame_view_;
  // The print in progress: its parameters, and the laid-out page (CSS pixels, the widened one
  // when the document did not fit) the document is cut into.
  bool printing_ = false;
  runtime_base::EnginePrintParameters print_parameters_;
  float print_page_width_ = 0;
  float print_page_height_ = 0;
  float print_shrink_ = 1;
  int32_t print_page_count_ = 0;
  // A child frame's part in its parent's view (null for the main frame).
  std::unique_ptr<OwnerPart> owner_part_;
  std::vector<std::unique_ptr<EnginePageFrame>> children_;
  // The frame element whose report the client is hearing (null between reports).
  FrameOwnerElement* reached_owner_ = nullptr;
  // The header fields of the last commit, and the document it made.
  runtime_base::EngineHeaderFields request_headers_;
  runtime_base::EngineHeaderFields response_headers_;
  GcRootHandle<Document> headers_document_;
  // The commit headers_document_ came from, without its header fields.
  std::unique_ptr<runtime_base::EngineDocumentCommit> shown_commit_;
  ViewportDescription viewport_description_;
  PageScaleConstraintsSet page_scale_constraints_;
  base::RefPtr<runtime_base::SecurityOrigin> origin_;
  bool loading_ = false;
  bool load_event_done_ = false;
  // While a child frame's document is on its way or loading: holds back the load event of the
  // document that holds the frame element (see DelayOwnerDocumentLoad).
  std::unique_ptr<LoadEventDelayToken> owner_load_delay_;
  // The title last told for the current document.
  std::optional<std::u16string> title_;
  // The selectors the owner watches, kept for the documents committed later.
  std::vector<std::string> watched_selectors_;
  // The markup document's commit, kept while its parser may still find a late encoding
  // declaration (until its load event): what it is decoded again from.
  std::unique_ptr<runtime_base::EngineDocumentCommit> decodable_commit_;
  // The bytes CommitDocument is handing to the parser, while it does.
  const std::string* bytes_being_parsed_ = nullptr;
  // Bumped by every commit: fetch answers of an earlier document are dropped.
  uint64_t commit_serial_ = 0;
  // Whether a task to tell the title again is waiting.
  bool title_report_scheduled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_ENGINE_PAGE_H_
