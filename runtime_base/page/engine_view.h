// EngineView and EngineFrame: what the page side uses of the document engine's views and frames:
// the frame tree, sizes, the page zoom and scrolling, printing (parameters in points, page sizes
// and margins, printing one page onto a canvas), the selection as markup, loading an address,
// focus, the security origin, and the clients the engine calls back (view, frame, suggestions,
// storage).
//
//   runtime_base::EngineView* view = runtime_base::EngineView::Create(&view_client);
//   runtime_base::EngineFrame* frame = view->CreateMainFrame(&frame_client);
//   frame->LoadAddress("data:text/html,hello");        // client hears DidStopLoading later
//   int pages = frame->BeginPrinting(parameters, nullptr);
//   frame->PrintPage(0, canvas);
//   frame->EndPrinting();
//   view->Close();                                      // destroys the view and its frames
//
// The document engine implements them with its frames and frame views and registers its factory
// at start-up (SetEngineViewFactory); without one EngineView::Create makes the simple text page of
// runtime_base/page/text_page.h, which keeps a frame's text for the page-side controllers. Only
// the engine's frames show documents (ShowsDocuments): CommitDocument decodes the bytes by their
// MIME type and charset, parses them, runs the document's scripts and tells the frame client of
// the document's context, fetches, frame elements, title, console messages and the end of the
// load. Main thread of the page process. A view owns its frames; clients are not owned and must
// outlive what they serve.

#ifndef RUNTIME_BASE_PAGE_ENGINE_VIEW_H_
#define RUNTIME_BASE_PAGE_ENGINE_VIEW_H_

#include <stdint.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <v8-forward.h>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/display_list.h"
#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/page/engine_node.h"
#include "runtime_base/page/host_window_rect.h"
#include "runtime_base/page/screen_info.h"
#include "runtime_base/ui/input_event_records.h"
#include "runtime_base/url/security_origin.h"

namespace runtime_base {

class DocumentCanvas;
class EngineFrame;

// The engine's print layout record: areas in points.
struct EnginePrintParameters {
  EngineRect content_area;
  EngineRect printable_area;
  int32_t paper_width = 0;
  int32_t paper_height = 0;
  int32_t printer_resolution = 72;
  int32_t scaling_option = 0;
  int32_t trailing_flag = 1;
};

// A page's size and margins in CSS pixels, as the document states them.
struct PageSizeAndMargins {
  double width = 0;
  double height = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t left = 0;
};

// The rendering preferences a view is made with; copied by value.
struct EnginePreferences {
  bool scripts_enabled = true;
  bool images_shown = true;
  // Links send their hyperlink-auditing pings.
  bool hyperlink_auditing = true;
  // Font sizes in pixels (0: the engine's usual one): the medium size of the standard family,
  // that of the monospace family, and the smallest size text is shown at.
  int32_t default_font_size = 0;
  int32_t default_fixed_font_size = 0;
  int32_t minimum_font_size = 0;
  // The faces asked for the generic families ("": the engine's own choice).
  std::string standard_font_family;
  std::string serif_font_family;
  std::string sans_serif_font_family;
  std::string fixed_font_family;
  std::string cursive_font_family;
  std::string fantasy_font_family;
  friend bool operator==(const EnginePreferences&, const EnginePreferences&) = default;
};

struct EngineScreenInfo {
  float device_scale_factor = 1.0f;
};

// What the engine asks of a view's owner. Every operation has a default.
class EngineViewClient {
 public:
  virtual EngineScreenInfo GetScreenInfo() { return {}; }

 protected:
  virtual ~EngineViewClient() = default;
};

// Header fields (name, value), in the order they came.
using EngineHeaderFields = std::vector<std::pair<std::string, std::string>>;

// A document to show: its address, the response's MIME type (without parameters) and charset
// parameter (empty: none given), and its bytes, which are never refused: bytes invalid in the
// encoding become U+FFFD and a type that is not markup is shown as text.

struct EngineDocumentCommit {
  std::string url;
  std::string mime_type = "text/html";
  std::string charset;
  std::string bytes;
  // The header fields of the request that loaded the document (Referer and User-Agent as sent)
  // and of its response; empty for a document no request loaded.
  EngineHeaderFields request_headers;
  EngineHeaderFields response_headers;
};

// What a fetch's owner tells of the response besides its bytes: the status code (0: none known,
// as for a file or a load that got no response), the status line's text, the MIME type and charset
// of its content type (each empty when unknown) and its header fields. A response that is not a
// success (a 404) is told of too, without its bytes.
struct FetchResponseFacts {
  int32_t status_code = 0;
  std::string status_text;
  std::string mime_type;
  std::string charset;
  EngineHeaderFields headers;
};

// A script's request (the window's fetch): its URL, CORS mode, method, header fields and body.
// A plain one (GET, no fields, no body) is what a resource's fetch asks for.
struct EngineFetchRequest {
  std::string url;
  FetchCorsMode mode = FetchCorsMode::kNoCors;
  std::string method = "GET";
  EngineHeaderFields headers;
  bool has_body = false;
  std::string body;
  bool IsPlain() const { return method == "GET" && headers.empty() && !has_body; }
};

// A frame element of a document, as it asks for its content frame.
struct EngineFrameElement {
  // The src attribute (as written) and the srcdoc attribute; `has_*` tell whether each is given.
  std::string src;
  bool has_src = false;
  std::string srcdoc;
  bool has_srcdoc = false;
  // The Referer field the load of src sends, as the element's and its document's referrer
  // policies give it (empty: none).
  std::string referrer;
};

// What the engine tells a frame's owner. Every operation has a default.
class EngineFrameClient {
 public:
  // The frame finished loading its document.
  virtual void DidStopLoading() {}
  // A child frame is to be made under `parent`; null refuses it.
  virtual EngineFrame* CreateChildFrame(EngineFrame* parent) { return nullptr; }

  // The document being committed has its main-world context; none of its scripts ran yet.
  virtual void DidCreateDocumentContext(v8::Local<v8::Context> context) {}
  // The document has a context in the isolated world `world_id` (made when script first runs in
  // that world for the document).
  virtual void DidCreateIsolatedWorldContext(v8::Local<v8::Context> context, int32_t world_id) {}
  // The bytes of `url`, which the document names (a script, in the CORS mode its element asks
  // for), through the owner's loader, with the type the loader gave the response. `done` runs
  // once, possibly before FetchResource returns; the default fails the fetch.
  using FetchDone = std::function<void(bool loaded, std::string bytes, FetchResponseType type)>;
  virtual void FetchResource(const std::string& url, FetchCorsMode mode, FetchDone done) {
    done(false, {}, FetchResponseType::kOpaque);
  }
  // The same fetch, answered with what the owner knows of the response besides its bytes (for
  // the engine's inspection tools). The default asks FetchResource and knows nothing more.
  using FetchFactsDone = std::function<void(bool loaded, std::string bytes, FetchResponseType type,
                                            FetchResponseFacts facts)>;
  virtual void FetchResourceWithFacts(const std::string& url, FetchCorsMode mode,
                                      FetchFactsDone done) {
    FetchResource(url, mode,
                  [done = std::move(done)](bool loaded, std::string bytes, FetchResponseType type) {
                    done(loaded, std::move(bytes), type, FetchResponseFacts());
                  });
  }
  // A script's request, answered as FetchResourceWithFacts answers. The default sends a plain
  // one there and fails every other.
  virtual void FetchRequestWithFacts(const EngineFetchRequest& request, FetchFactsDone done) {
    if (!request.IsPlain()) {
      return done(false, {}, FetchResponseType::kOpaque, FetchResponseFacts());
    }
    FetchResourceWithFacts(request.url, request.mode, std::move(done));
  }
  // The parser reached a frame element of the document (in document order, after the scripts
  // before it ran): the owner makes its content frame, or not.
  virtual void DidReachFrameElement(const EngineFrameElement& element) {}
  // The frame left its parent's tree (its frame element left its document, or was moved): it
  // shows nothing from now on and its scripts' contexts are gone. The owner releases it (its
  // parent's RemoveChild) once the code that detached it has returned, never from inside this
  // call: that code may still be running in the frame or in its parent. Not told to a main
  // frame, nor while the frame is being destroyed.
  virtual void DidDetachFromParent() {}
  // The document's title: the first title element's text, its white space collapsed.
  virtual void DidChangeTitle(const std::u16string& title) {}
  // The pointer over the frame is to show the indicator named `kind` ("default", "crosshair",
  // "pointer", "move", "text", "wait", "help", "progress", "not-allowed", "grab", "grabbing",
  // "col-resize", "row-resize", "none"), the names of the page indicator message.
  virtual void DidChangeIndicator(std::string_view kind) {}
  // A form control of the document changed its state (its value, checkedness or files): what
  // the owner keeps of the document for its history is out of date.
  virtual void DidChangeFormState() {}
  // A theme-color meta element of the document was connected or changed: the document's theme
  // colour (the first such element's colour) may differ now.
  virtual void DidChangeThemeColor() {}
  // A message of the document's console (levels 0 verbose to 3 error); `line` from 1, 0 unknown;
  // `stack` the stack it came from as text, empty when it has none.
  virtual void DidAddConsoleMessage(int32_t level, const std::u16string& text, int32_t line,
                                    const std::u16string& source, const std::u16string& stack) {}
  // Watched selectors (texts, UTF-8) that gained their first matching element in the document
  // (`added`) or lost their last (`removed`), once the document's changes settled.
  virtual void DidChangeWatchedSelectorMatches(const std::vector<std::string>& added,
                                               const std::vector<std::string>& removed) {}
  // The frame's document asks to show an element full-screen, or to leave full-screen mode. The
  // owner answers, when it did, with the frame's DidEnterFullScreen, DidRefuseFullScreen or
  // DidLeaveFullScreen; by
  // default it never does, so the document stays as it is shown.
  virtual void RequestFullScreen() {}
  virtual void ExitFullScreen() {}
  // A layout changed the frame's document regions (EngineFrame::DocumentRegions).
  virtual void DidChangeDocumentRegions() {}
  // The cookies of the frame's document as its scripts see them ("name=value; ..."), and one
  // cookie line its scripts set, kept by the owner's cookie store for the document's URL. By
  // default the frame has no cookies and keeps none.
  virtual std::string DocumentCookies() { return std::string(); }
  virtual void SetDocumentCookie(const std::string& line) {}
  // The screen the frame is shown on; false (the default) when the owner cannot tell, and media
  // queries then see a screen of no size and no colour.
  virtual bool GetScreenInfo(ScreenInfo* info) { return false; }
  // The frame's document followed a link: `commit` is the document the frame fetched for it
  // (through FetchResource). True when the owner commits it itself (CommitDocument, with its own
  // bookkeeping of the document it replaces); false (the default) has the frame commit it.
  virtual bool CommitFollowedLink(const EngineDocumentCommit& commit) { return false; }
  // The frame's document is decoded again from its own bytes, in the encoding a declaration found
  // late in it named (`commit` is the document's own commit with that charset): the same document
  // in place of itself. True when the owner commits it itself; false (the default) has the frame
  // commit it.
  virtual bool CommitDocumentAgain(const EngineDocumentCommit& commit) { return false; }
  // A link of the frame's document with a download attribute was followed: the owner saves `url`
  // (resolved; a URL that did not resolve comes as written), under `suggested_name` when not empty
  // (empty: the response's or the URL's name). By default nothing is saved.
  virtual void DownloadFromLink(const std::string& url, const std::u16string& suggested_name) {}
  // A followed link of the frame's document sends a hyperlink-auditing ping to `ping_url` about
  // `destination_url` (both resolved), asked only while the page's setting is on. By default none
  // goes out.
  virtual void SendHyperlinkPing(const std::string& ping_url, const std::string& destination_url) {}
  // A content security policy of the frame's document posts the violation report `body` (JSON) to
  // `report_url` (resolved). By default none goes out.
  virtual void SendPolicyViolationReport(const std::string& report_url, const std::string& body) {}
  // The window that shows the frame: where it is and how large (false when the owner cannot
  // tell: scripts then see an empty rectangle at the origin), and a script's request to move or
  // size it, which the owner may honour or not.
  virtual bool GetWindowRect(HostWindowRect* rect) { return false; }
  virtual void SetWindowRect(const HostWindowRect& rect) {}
  // The modal dialogs of the frame's scripts, shown by the owner, which returns once the user
  // answered. By default no dialog shows and the answer is a user's dismissal: a confirm is
  // refused and a prompt cancelled. A prompt the user accepted gives true and its text.
  virtual void RunAlertDialog(const std::u16string& message) {}
  virtual bool RunConfirmDialog(const std::u16string& message) { return false; }
  virtual bool RunPromptDialog(const std::u16string& message, const std::u16string& default_value,
                               std::u16string* result) {
    return false;
  }
  // A script asked to print the frame (window.print); the owner starts printing, or not.
  virtual void PrintRequested() {}
  // A script's window.open, or a link whose target names no frame, asks for a new top-level
  // window showing `url` (resolved; empty for an empty page) named `name`, with a kOpenIn...
  // disposition of runtime_base/page/page_contents_requests.h. True when the request went to the
  // owner, which opens the window or not; the page never gets the new window's frame. False (the
  // default): no window opens.
  virtual bool RequestNewWindow(const std::string& url, const std::u16string& name,
                                int32_t disposition) {
    return false;
  }

 protected:
  virtual ~EngineFrameClient() = default;
};

// The notifications that drive an input's suggestion popup.
class EngineSuggestionClient {
 public:
  virtual void TextChanged(EngineElement* element) {}
  // A key went down in an input; `key_code` is a Windows virtual-key code.
  virtual void KeyDownInInput(EngineInputElement* input, int32_t key_code) {}
  virtual void OpenListChooser(EngineElement* element) {}
  virtual void ListOptionsChanged(EngineElement* element) {}
  // A left mouse press or a tap on `node` (null: on no node).
  virtual void MouseDownOrTap(EngineNode* node) {}
  virtual void FocusChangeCompleted() {}
  virtual void FocusedNodeChanged() {}
  virtual void ScrollOffsetChanged() {}
  virtual void TextFieldEditingEnded() {}

 protected:
  virtual ~EngineSuggestionClient() = default;
};

// The answer to the engine's storage permission queries (local storage, databases, caches).
class EngineStorageClient {
 public:
  virtual bool AllowStorageAccess() = 0;

 protected:
  virtual ~EngineStorageClient() = default;
};

// Whether `factor` may be a page's zoom factor: positive, finite and within what a float holds
// (the engine's frames keep it as one, and later steps divide by it).
inline bool IsUsablePageZoomFactor(double factor) {
  return std::isfinite(factor) && factor >= FLT_MIN && factor <= FLT_MAX;
}

class EngineView;
// Makes a view of the document engine for `client`.
using EngineViewFactory = EngineView* (*)(EngineViewClient* client);
// Registers the engine's factory (null: the text page again). Start-up, main thread.
void SetEngineViewFactory(EngineViewFactory factory);
// Whether a factory is registered, so that views show documents.
bool HasEngineViewFactory();

class EngineView {
 public:
  // A new empty view (the registered factory's, else a text page); destroyed by Close.
  static EngineView* Create(EngineViewClient* client);

  virtual EngineFrame* MainFrame() = 0;
  // Makes the view's main frame (once).
  virtual EngineFrame* CreateMainFrame(EngineFrameClient* client) = 0;

  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  virtual void Resize(int32_t width, int32_t height) = 0;

  // The embedder's page zoom: the factor the page's documents are shown at (1: their natural
  // size; at 2 a 100px box is 200 view pixels wide while its computed width stays 100px). The view
  // keeps it for the documents its main frame commits later, and the main frame passes it to its
  // in-process child frames. False, changing nothing, for a factor IsUsablePageZoomFactor refuses.
  // A view without zoom (the text page) takes in nothing: it answers whether the factor is usable
  // and stays at 1.
  [[nodiscard]] virtual bool SetPageZoomFactor(double factor) {
    return IsUsablePageZoomFactor(factor);
  }
  virtual double page_zoom_factor() const { return 1; }

  // The screen the view is shown on changed: its scale (device pixels per CSS pixel, finite and
  // above 0) becomes the page's device scale factor, and the page's documents answer their media
  // queries and report their screen afresh (the main frame's client describes the rest of the
  // screen, EngineFrameClient::GetScreenInfo). A view without a screen ignores it.
  virtual void ScreenChanged(float device_scale_factor) {}
  // The screen the page is shown on turned (its orientation angle changed): the windows of the
  // page hear of it. A view without a page ignores it.
  virtual void ScreenOrientationChanged() {}
  // The window or view showing the page was hidden or minimised (true) or shown again (false):
  // the page's documents change their visibility state and hear of it.
  virtual void SetPageHidden(bool hidden) {}

  // The view setting that printing hands over while pages are laid out: whether printed pages
  // draw the page's backgrounds.
  virtual void SetPrintingViewFlag(bool value) = 0;
  virtual bool printing_view_flag() const = 0;
  // The colour (ARGB) shown where the page's documents draw nothing; opaque white by default
  // (a view without documents keeps it).
  virtual void SetBaseBackgroundColor(uint32_t color) {}
  virtual uint32_t base_background_color() const { return 0xFFFFFFFFu; }

  virtual void ApplyPreferences(const EnginePreferences& preferences) = 0;
  virtual const EnginePreferences& preferences() const = 0;

  // Destroys the view with its frames.
  virtual void Close() = 0;

  // Brings the view's frames through style, layout and paint and returns what the view shows
  // now, finalized, in view pixels from its origin; null when the view paints nothing of its own
  // (its host then keeps showing the page's background colour). When `layout_record` is given
  // it receives the painted layout as JSON text (box and line-box rectangles in view pixels with
  // their colours), for pixel checks. The default paints nothing.
  virtual base::RefPtr<gfx2d::DisplayList> PaintContents(std::string* layout_record) {
    return nullptr;
  }

  // Hands the view one mouse record (its position in the view's pixels) and answers the input
  // result: 0 not handled, 1 handled and suppressed, 2 handled by script, 3 handled by the engine.
  // A view without input handling (the text page) takes in nothing and answers 0.
  virtual int32_t HandleMouseInput(const NativeMouseInput& input) { return 0; }
  // The same for one key record, which goes to the focused element of the main frame's document
  // (else its body, else its root element).
  virtual int32_t HandleKeyInput(const KeyEventRecord& input) { return 0; }
  // The same for one wheel record, which goes to what lies under its position (and scrolls it
  // when the page does not cancel the wheel).
  virtual int32_t HandleWheelInput(const WheelEventRecord& input) { return 0; }
  // The same for one touch record (its points in the view's pixels): each changed finger becomes
  // a pointer event at what lies under it, then the touch events follow.
  virtual int32_t HandleTouchInput(const TouchEventRecord& input) { return 0; }

  // Runs `wanted` (may be empty: nothing) whenever what the view shows may have changed since its
  // last PaintContents: a new document, a change of its style, layout or tree. Its host asks for
  // a frame then instead of at every frame. A view that never changes on its own (the text page)
  // never runs it.
  virtual void SetFrameWantedCallback(std::function<void()> wanted) {}

 protected:
  virtual ~EngineView() = default;
};

class EngineFrame {
 public:
  virtual EngineView* view() = 0;
  virtual EngineFrame* parent() = 0;
  virtual EngineFrame* first_child() = 0;
  virtual EngineFrame* next_sibling() = 0;
  // The next frame in traversal order (depth first, parents before children), or null.
  EngineFrame* TraverseNext();
  // The top frame of this frame's tree.
  EngineFrame* Top();
  // Appends a new child frame with `client`; the view owns it.
  virtual EngineFrame* AppendChild(EngineFrameClient* client) = 0;
  // Removes a child frame (and its subtree) from the tree and destroys it.
  virtual void RemoveChild(EngineFrame* child) = 0;

  // Frames of this process are local; others are placeholders for remote ones.
  virtual bool IsLocal() const = 0;
  virtual int32_t scroll_x() const = 0;
  virtual int32_t scroll_y() const = 0;
  virtual void SetScrollOffset(int32_t x, int32_t y) = 0;

  // Lays the document out in pages; the page count (0 for an empty document).
  virtual int32_t BeginPrinting(const EnginePrintParameters& parameters, EngineNode* node) = 0;
  virtual void EndPrinting() = 0;
  // The document's own size and margins for a page; leaves what it does not state.
  virtual void GetPageSizeAndMargins(int32_t page_index, PageSizeAndMargins* in_out) = 0;
  // Draws a page of the laid-out document onto the canvas, in points from its origin.
  virtual void PrintPage(int32_t page_index, DocumentCanvas* canvas) = 0;
  // How much the laid-out document was shrunk on a page to fit the page's width: the factor its
  // drawing is scaled by, 1 when it fits as it is (the default, for documents that never shrink).
  virtual float GetPrintPageShrink(int32_t page_index) { return 1.0f; }

  virtual bool HasSelection() const = 0;
  virtual std::string SelectionAsMarkup() const = 0;
  // Starts loading an address; the frame client hears DidStopLoading when it is done.
  virtual void LoadAddress(std::string_view address) = 0;
  virtual bool IsLoading() const = 0;
  // The owner fetches a document to commit to the frame: the frame counts as loading (its
  // parent's load waits for it) until that document loaded, or the frame went.
  virtual void AwaitDocument() {}

  // A document that is a plugin, and whether that plugin prints in pages itself.
  virtual bool IsPluginDocumentWithPagedPrinting() const = 0;
  virtual bool IsPrintScalingDisabledForPlugin(EngineNode* node) const = 0;

  virtual EngineElement* FocusedElement() = 0;
  virtual bool IsPasting() const = 0;
  virtual bool IsProcessingUserGesture() const = 0;

  virtual const base::RefPtr<SecurityOrigin>& security_origin() const = 0;
  // The sandbox flags of the frame's document (0 without one, or when nothing sandboxes it).
  virtual uint32_t DocumentSandboxFlags() const { return 0; }
  // Whether the frame's document has an opaque origin (a sandbox without allow-same-origin gave
  // it one, or its URL has no origin of its own); false without a document.
  virtual bool DocumentOriginIsOpaque() const { return false; }

  // The regions the document's layout marks as dragging the window or cut out of it, in layout
  // order and in the frame's coordinates; none for a document without layout.
  virtual std::vector<RegionRecord> DocumentRegions() const { return {}; }

  virtual void SetSuggestionClient(EngineSuggestionClient* client) = 0;
  virtual void SetStorageClient(EngineStorageClient* client) = 0;

  // Whether CommitDocument shows documents; the text page's frames show none.
  virtual bool ShowsDocuments() const { return false; }
  // The owner's answers to the frame client's full-screen requests: the element the document
  // asked for is shown full-screen now, or the page left full-screen mode. Nothing for a frame
  // that shows no documents.
  virtual void DidEnterFullScreen() {}
  virtual void DidLeaveFullScreen() {}
  // The owner refused the request it was asked: the document's element hears an error, then the
  // page leaves full-screen mode as with DidLeaveFullScreen.
  virtual void DidRefuseFullScreen() { DidLeaveFullScreen(); }
  // Replaces the frame's document by `commit`'s (see the header comment): the client hears of its
  // context before its scripts run, and DidStopLoading once the document and its scripts are
  // done, possibly before CommitDocument returns. The frame's children are the owner's to remove
  // before. Nothing for a frame that shows no documents.
  virtual void CommitDocument(const EngineDocumentCommit& commit) {}
  // The text of the document's body (block boundaries as line breaks), for printing.
  virtual std::string DocumentText() const { return {}; }
  // Watches the style selectors `texts` in the frame's documents, this one and those it commits
  // later, replacing the selectors watched before (none: nothing is watched). The frame client
  // hears, through DidChangeWatchedSelectorMatches, which of them started or stopped matching an
  // element. Texts that are no selector list are skipped. Nothing for a frame that shows no
  // documents.
  virtual void WatchSelectors(const std::vector<std::string>& texts) {}
  // The isolated script worlds of the frame's documents (ids above 0): a world's name for
  // debuggers, the origin its scripts act as, and running `sources` in order in the world's
  // context of the current document, which is made (and reported to the frame client) first when
  // it does not exist yet. Nothing for a frame that shows no documents.
  virtual void SetIsolatedWorldName(int32_t world_id, const std::u16string& name) {}
  virtual void SetIsolatedWorldSecurityOrigin(int32_t world_id, const std::string& origin) {}
  virtual void ExecuteScriptInIsolatedWorld(int32_t world_id,
                                            const std::vector<std::u16string>& sources) {}

 protected:
  virtual ~EngineFrame() = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_ENGINE_VIEW_H_
