// InProcessFrame: a frame in this process as its script contexts and script execution see it: its
// parent, the document and window it shows, its page link, its script controller (which owns the
// window proxies), and what its loader and loader client are asked by script execution.
//
//   auto* frame = engine::MakeGarbageCollected<engine::InProcessFrame>(isolate, nullptr);
//   frame->Navigate("https://a.example/", runtime_base::SecurityOrigin::Create(...));
//   frame->script().ExecuteScriptInMainWorld("1 + 1", engine::kExecuteWhenScriptsDisabled);
//
// This is the least real frame: the loader and its client are records of what they were asked
// (the initial-document flag, progress notifications, pending location changes, replaced
// documents, created and released contexts) and navigation is immediate; the frame layer's loader
// and its client replace these records. Its place in the tree is kept by its frame client
// (Frame, frame.h). Lives on the collected heap of its thread and is used on that thread only.

#ifndef ENGINE_FRAME_IN_PROCESS_FRAME_H_
#define ENGINE_FRAME_IN_PROCESS_FRAME_H_

#include <stdint.h>
#include <v8.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/frame/frame.h"
#include "engine/frame/frame_input.h"
#include "engine/frame/frame_scheduler.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/session_history.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class ByteStreamTextDecoder;
class Document;
struct DragImage;
class Element;
class FrameEventHandler;
class FrameScriptController;
class FrameEditing;
class FrameSelectionHooks;
class FrameTextInput;
class FrameView;
class LayoutNode;
class Range;
class StyleSheetResource;
class WindowObject;
class MarkupDocumentParser;
class Node;
class Page;
class PagePopupController;
class ViolationMonitor;
class WindowEmbedder;

// What the loader was asked by script execution.
struct FrameLoaderRecord {
  bool showing_initial_empty_document = true;
  bool initial_document_accessed = false;
  bool loading = false;
  bool location_change_pending = false;
  int32_t progress_started = 0;
  int32_t progress_completed = 0;
  // The texts that replaced the document after a script URL ran, in order.
  std::vector<std::string> replaced_documents;
  // A user scrolled the document (by keys or gestures) since it was shown.
  bool was_scrolled_by_user = false;
  // A child frame of this one handled input given to this frame (a wheel over it).
  bool child_frame_handled_input = false;
};

// What the loader client answers and was told.
struct FrameClientRecord {
  bool allows_script_extensions = false;
  // ("created" or "released", world id) for each script context of the frame.
  std::vector<std::pair<std::string, int32_t>> context_events;
  // Times the page client was asked to focus the frame's window, and the focus controller
  // focused the frame's view.
  int32_t window_focus_requests = 0;
  // The entries of the frame's back-forward history, as the embedder's session answers.
  int32_t back_forward_length = 1;
  int32_t view_focus_count = 0;
  // Times the loader client heard that the timing marks of the frame's document changed.
  int32_t timing_change_notices = 0;
  // Times the client heard that the current session entry changed in place (its scroll
  // restoration mode).
  int32_t history_entry_change_notices = 0;
  // Told when the main world's context of a document is made, before any script runs in it.
  std::function<void(v8::Local<v8::Context>)> main_world_context_created;
  // Told when an isolated world's context of a document is made, before a script runs in it.
  std::function<void(v8::Local<v8::Context>, int32_t world_id)> isolated_world_context_created;
  // Followed hyperlinks. The embedder's loader takes a navigation of the frame when it answers
  // true; without one (or on false) the frame shows a new empty document of the URL at once.
  std::function<bool(const HyperlinkLoadRequest&)> navigate;
  // Told once the frame is detached (its owner let go of it, or its maker closed it).
  std::function<void()> detached;
  // The downloads and hyperlink-auditing pings the frame's documents ask for (the pings only while
  // the page's hyperlink-auditing setting is on): each goes to the embedder's hook when it set
  // one; without one the loader client keeps them, in order, below.
  std::function<void(const HyperlinkResourceRequest&, const RefString& suggested_name)> download;
  std::function<void(const std::string& ping_url, const std::string& destination_url)> ping;
  struct HyperlinkDownload {
    HyperlinkResourceRequest request;
    // The name the link suggests; null when it may not suggest one.
    RefString suggested_name;
  };
  std::vector<HyperlinkDownload> downloads;
  // (ping URL, destination URL) of each ping.
  std::vector<std::pair<std::string, std::string>> pings;
  // Posts a content security policy's violation report (a JSON body) to a URL; without it the
  // (URL, body) pairs are kept in policy_reports.
  std::function<void(const std::string& url, const std::string& body)> policy_report;
  std::vector<std::pair<std::string, std::string>> policy_reports;
};

class InProcessFrame : public Frame {
 public:
  // A frame of this process whose place in the tree its own FrameTreeClient keeps, linked as the
  // last child of `parent` (may be null). Its page is `page` when given, else its parent's, else
  // a page of its own (a main frame made alone); `owner` (may be null) shows it.
  InProcessFrame(v8::Isolate* isolate, Frame* parent, Page* page = nullptr,
                 FrameOwner* owner = nullptr);
  // A frame whose tree answers come from `client` (may be null: a frame alone), on `page` (may be
  // null) shown by `owner` (may be null).
  InProcessFrame(v8::Isolate* isolate, FrameClient* client, Page* page, FrameOwner* owner);
  ~InProcessFrame() override;

  // What the process wants done with every frame it makes, once the frame is whole: each hook
  // added (in the order added) is given the frame by Init, which the frame's maker calls after
  // setting the frame up. Hooks are kept for the process's life.
  using CreationHook = void (*)(InProcessFrame* frame);
  static void AddCreationHook(CreationHook hook);
  void Init();

  void Trace(GcTracer* tracer) const override;
  bool IsInProcess() const override { return true; }
  void NavigateTo(Document* initiator, const std::string& url, bool replace) override;
  // A URL that differs from the document's only in its fragment moves the document to it (a
  // hashchange follows on a task; the same URL changes nothing) and answers true; any other URL
  // answers false.
  // A new URL adds a session entry, or replaces the current one when `replace` is true.
  bool NavigateWithinDocument(const std::string& url, bool replace = false);
  // Follows a hyperlink of `initiator` into this frame: the embedder's loader when it takes it,
  // else NavigateTo. The triggering event is not kept past the call.
  void NavigateForHyperlink(Document* initiator, const HyperlinkLoadRequest& request);
  void Detach(FrameDetachType type) override;
  const SecurityState* GetSecurityContext() const override;
  WindowProxy* WindowProxyForWorld(ScriptWorld& world) override;
  void ReportNavigationError(Frame* target, const std::string& reason) override;
  void ReportNavigationWarning(const std::string& text) override;

  v8::Isolate* isolate() const { return isolate_; }
  // The parent when it is a frame of this process, else null.
  InProcessFrame* parent() const { return InProcessOrNull(Parent()); }
  // The frame tree below as far as it is in this process: children in the order they joined,
  // detached ones and frames hosted elsewhere left out.
  InProcessFrame* first_child() const;
  InProcessFrame* next_sibling() const;
  // The frame that opened this one's page (window.open), or null.
  InProcessFrame* opener() const { return InProcessOrNull(Opener()); }
  void set_opener(InProcessFrame* opener);
  // The highest frame reached from this one through parents in this process.
  InProcessFrame* LocalRoot() { return static_cast<InProcessFrame*>(Frame::LocalRoot(this)); }
  static InProcessFrame* InProcessOrNull(Frame* frame) {
    return frame != nullptr && frame->IsInProcess() ? static_cast<InProcessFrame*>(frame) : nullptr;
  }
  // Whether this frame's document may not reach its parent's (a main frame, or one whose parent
  // shows no document, is never cross-origin to it).
  bool IsCrossOriginToParent() const;
  // The frame's id, which also names its debugger context group.
  uint64_t id() const { return id_; }
  Document* document() const { return document_; }
  // The frame's view, or null: set by the view while it lives and cleared when it goes.
  FrameView* view() const { return view_; }
  void set_view(FrameView* view) { view_ = view; }
  WindowObject* window() const { return window_; }
  // The frame's selection, made with the frame by the installed selection source (or none).
  FrameSelectionHooks* selection() const { return selection_; }
  // The frame's text input (the input method's composition); null without the editing layer.
  FrameTextInput* text_input() const { return text_input_; }
  // The frame's editor (the editing layer's FrameEditor), null without an installed source.
  FrameEditing* editing() const { return editing_; }
  // The frame's task queues; they post to the window's runner of the current document.
  FrameScheduler& scheduler() { return *scheduler_; }
  // The violation monitor of the frame's local frame tree: a local root makes its own when it is
  // made (and shuts it down when it detaches); every other frame reaches its local root's. Null
  // when the local root has none (a frame made below a parent and detached since).
  ViolationMonitor* violation_monitor() const;
  // Whether the frame is on a page and not cut from it.
  bool has_page() const { return page() != nullptr && !page_cut_; }
  bool is_detached() const { return detached_; }
  // Cuts the frame from its page (false) or joins it again: script URLs stop before running.
  void set_has_page(bool has_page) { page_cut_ = !has_page; }
  // The page's visibility changed: the frame's document hears a visibilitychange (its hidden
  // state reads the page's now), then each child frame is told, and in-process children do the
  // same for their own documents and children.
  void NotifyDocumentStateChange();
  void DidChangeParentState() override { NotifyDocumentStateChange(); }
  // Scale factors: the frame's page zoom factor, and the device scale factor of the page (kept on
  // the main frame: every frame of the page reads its root's).
  float page_zoom_factor() const { return page_zoom_factor_; }
  float text_zoom_factor() const { return text_zoom_factor_; }
  // Stores the page zoom factor alone (no restyle, children untouched): for a frame whose
  // document is still being set up.
  void set_page_zoom_factor(float factor) { page_zoom_factor_ = factor; }
  // The embedder's zoom: both factors for this frame and its in-process descendants, the scroll
  // position kept in proportion, the documents restyled and laid out again. Equal factors do
  // nothing. A factor that is not a positive finite number is refused (false, logged) and
  // changes nothing; so is any change of a frame without page, window or document.
  [[nodiscard]] bool SetZoomFactors(float page_zoom, float text_zoom);
  [[nodiscard]] bool SetPageZoomFactor(float factor) {
    return SetZoomFactors(factor, text_zoom_factor_);
  }
  [[nodiscard]] bool SetTextZoomFactor(float factor) {
    return SetZoomFactors(page_zoom_factor_, factor);
  }
  // Marks the documents of the frame and its in-process descendants for a style update after a
  // zoom change; runs no update.
  void InvalidateStyleForZoomTree();
  // Printing: the document's printing state (0 not printing, 1 printing, 2 ending) and whether
  // the frame lays its document out in pages itself (printing, and not under a printing
  // in-process parent, whose pages hold it).
  int32_t printing_state() const { return printing_state_; }
  struct PrintPageSize {
    float width = 0;
    float height = 0;
  };
  void SetPrinting(bool printing, PrintPageSize page_size, PrintPageSize unscaled_page_size,
                   float maximum_shrink_ratio);
  bool UsesPrintLayout() const;
  // Makes a new view for the frame; the caller keeps it. A local root's view takes `size` (its
  // layout size no longer follows the frame's size) and is shown; an owner element showing this
  // frame embeds the view; an owner that turns scrolling off leaves it without scrollbars.
  std::unique_ptr<FrameView> CreateView(int32_t width, int32_t height, uint32_t background_color,
                                        int32_t horizontal_mode, bool horizontal_lock,
                                        int32_t vertical_mode, bool vertical_lock);
  float PageDeviceScaleFactor() const;
  void set_device_scale_factor(float factor) { device_scale_factor_ = factor; }
  // Drag feedback (frame_images.h): the image of `node` as the page shows it, of the selection
  // when it is a range, each null when there is nothing to paint; and the document whose node
  // lies under `point` (viewport coordinates, the view's scroll offset added), null without a
  // view, a document or its layout.
  std::unique_ptr<DragImage> NodeImage(Node& node);
  std::unique_ptr<DragImage> SelectionImage(float opacity);
  Document* DocumentAtPoint(IntPoint point);
  // The range of the one character at `point` (viewport coordinates): the caret place under the
  // point, then the character after it (else the one before it), given only when the point lies
  // inside that character's first box; null otherwise (no document, no layout, no text there).
  Range* RangeForPoint(IntPoint point);
  // A new live range over the frame's selection as shown (collapsed for a caret); null without a
  // selection or without the editing layer.
  Range* SelectionAsRange();
  // Takes away the document's markers (misspellings, grammar, found text and composition alike)
  // over any of `words`, as when the user adds a word to the dictionary. Nothing without a
  // document or its editing record.
  void RemoveSpellingMarkers(const std::vector<RefString>& words);
  // Debugging text of the page's compositor layers, one line per layer, indented by depth: its
  // name, position, size and what it does. With kLayersTextWithInvalidations in `flags`, the
  // view's tracked invalidations follow under kTrackedInvalidationsHeading.
  static constexpr int32_t kLayersTextWithInvalidations = 2;
  static constexpr char kTrackedInvalidationsHeading[] = "Tracked invalidations:";
  std::string LayersAsText(int32_t flags) const;
  FrameScriptController& script() const { return *script_; }
  // Where the frame's mouse input enters the engine (made with the frame, cleared at detach;
  // defined with the handler, in engine/frame/input/frame_event_handler.h).
  FrameEventHandler& event_handler() const;
  // The frame's input side as the frame itself uses it; null when the program has no input
  // handling installed.
  FrameInput* input() const { return event_handler_.get(); }
  FrameLoaderRecord& loader() { return loader_; }
  FrameClientRecord& client() { return client_; }
  // The entries the frame has shown (see engine/html/session_history.h).
  SessionHistory& session_history() { return session_history_; }
  // Loads the document of the session entry at `index`, which becomes current when it is shown.
  void TraverseToOtherDocument(int32_t index);
  // Loads the frame's document again, in the place of the current entry.
  void Reload();
  // The popup controller when the frame's page is a page popup (the page client's answer), else
  // null.
  PagePopupController* page_popup_controller() const { return page_popup_controller_; }
  void set_page_popup_controller(PagePopupController* controller) {
    page_popup_controller_ = controller;
  }
  // The settings' code-cache options (0 without settings) and their strategy for scripts served
  // from a cache-storage cache (0 without settings).
  int32_t cache_options() const { return cache_options_; }
  void set_cache_options(int32_t options) { cache_options_ = options; }
  int32_t cache_storage_strategy() const { return cache_storage_strategy_; }
  void set_cache_storage_strategy(int32_t strategy) { cache_storage_strategy_ = strategy; }

  // The sandbox flags every new document of the frame takes when it is made: its owner's
  // (FrameOwner::SandboxFlags) and those of its parent frame's document.
  uint32_t CreationSandboxFlags() const;
  // Shows a new document of `url` in a new window: the script contexts are cleared for
  // navigation, keeping each world's global proxy for the next context.
  void Navigate(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin);
  // Navigates to a new HTML document of `url` and parses `markup` into it: its scripts run as
  // the parser reaches them (external ones once the fetcher answers), DOMContentLoaded and the
  // window's load follow. `runner` (may be null: the thread's current runner) takes the
  // window's tasks.
  void LoadHtml(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin,
                const std::string& markup, base::RefPtr<base::TaskRunner> runner = nullptr);
  // Navigates to a new HTML document of `url` made from `bytes` through `decoder`, as LoadHtml
  // does, except that the main world's context is made before the parser starts (so the client
  // hears of it even for a document without scripts). `document_made` (may be null) runs with the
  // new document before the parser starts, so a view can show it while its scripts run.
  void LoadHtmlBytes(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin,
                     std::unique_ptr<ByteStreamTextDecoder> decoder, const std::string& bytes,
                     base::RefPtr<base::TaskRunner> runner = nullptr,
                     const std::function<void(Document*)>& document_made = nullptr);
  // Navigates to a new XML document of `url` built from `text` (engine/dom/documents/
  // xml_document_builder.h): its tree is built whole, then DOMContentLoaded and the window's load
  // follow. `document_made` runs as for LoadHtmlBytes. Source that is not well-formed leaves the
  // nodes before the error, which the window's console reports.
  void LoadXmlText(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin,
                   const std::u16string& text,
                   const std::function<void(Document*)>& document_made = nullptr);
  // Navigates to a document of its own for a resource of `mime_type` that the document factory
  // gives a standalone class: a media resource the media element plays (its document builds a
  // fixed tree that plays the address; the bytes are not read) or plain text (shown as it
  // stands, `text` being the decoded bytes), an image, a plug-in's resource, or an XML class
  // (XHTML, SVG, other XML types: built from `text` as LoadXmlText does). Other types get an HTML
  // document showing `text` in a pre element. `document_made` runs as for LoadHtmlBytes.
  void LoadStandaloneDocument(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin,
                              const std::string& mime_type, const std::string& bytes,
                              const std::u16string& text,
                              const std::function<void(Document*)>& document_made = nullptr);
  // The embedder every window of the frame tells of its console and load (null: none).
  void set_window_embedder(WindowEmbedder* embedder);
  // What fetches the frame's scripts (the page process's loader; tests give a fake one).
  using ScriptFetcher = std::function<void(const std::string& url, ScriptFetchCallback done)>;
  const ScriptFetcher& script_fetcher() const { return script_fetcher_; }
  void set_script_fetcher(ScriptFetcher fetcher) { script_fetcher_ = std::move(fetcher); }
  // What fetches scripts in a CORS mode and reports the response's type (the page process's
  // loader); without one, scripts go through the script fetcher and are typed by their URL.
  using ScriptResponseFetcher = std::function<void(
      const std::string& url, runtime_base::FetchCorsMode mode, ScriptResponseCallback done)>;
  const ScriptResponseFetcher& script_response_fetcher() const { return script_response_fetcher_; }
  void set_script_response_fetcher(ScriptResponseFetcher fetcher) {
    script_response_fetcher_ = std::move(fetcher);
  }
  // The same fetch answered with the response's status and charset as well (the page process's
  // loader); without one, resources go through the script response fetcher and know neither.
  using ResourceResponseFetcher = std::function<void(
      const std::string& url, runtime_base::FetchCorsMode mode, ResourceResponseCallback done)>;
  const ResourceResponseFetcher& resource_response_fetcher() const {
    return resource_response_fetcher_;
  }
  void set_resource_response_fetcher(ResourceResponseFetcher fetcher) {
    resource_response_fetcher_ = std::move(fetcher);
  }
  // A script's request (method, fields, body), answered the same way; without one, only plain
  // requests go, through the resource response fetcher.
  using ScriptRequestFetcher =
      std::function<void(const ScriptFetchRequest& request, ResourceResponseCallback done)>;
  const ScriptRequestFetcher& script_request_fetcher() const { return script_request_fetcher_; }
  void set_script_request_fetcher(ScriptRequestFetcher fetcher) {
    script_request_fetcher_ = std::move(fetcher);
  }
  // Scripts fetched ahead for the frame's document, by URL, until a script element takes them.
  struct PreloadedScript {
    bool done = false;
    bool ok = false;
    std::string text;
    runtime_base::FetchResponseType type = runtime_base::FetchResponseType::kOpaque;
    std::vector<ScriptResponseCallback> waiting;
  };
  using ScriptPreloads = std::map<std::string, std::shared_ptr<PreloadedScript>>;
  // The preloads of `document`; those of an earlier document are dropped.
  ScriptPreloads& script_preloads_for(const Document* document) {
    if (script_preloads_document_ != document) {
      script_preloads_.clear();
      script_preloads_document_ = document;
    }
    return script_preloads_;
  }
  // The style-sheet resources fetched for the frame's document, by request, for later requests of
  // the same sheet to take (frame_style_sheets.cc); those of an earlier document are dropped.
  using SharedSheetResources = std::map<std::string, StyleSheetResource*>;
  SharedSheetResources& sheet_resources_for(Document* document);
  void ShareSheetResource(Document* document, const std::string& key, StyleSheetResource* resource);
  // The loader's replacement of the document by the text a script URL produced: a new document
  // of the same URL and origin made from `text`.
  void ReplaceDocumentWhileRunningScriptUrl(const std::string& text, Document* ran_script);
  // Closes the frame, its child frames first: its script contexts are disposed (script is
  // forbidden meanwhile), the global proxies dropped, the window proxies release what they hold
  // of the script engine, and the frame leaves the tree. No child frame is made under its
  // document while it detaches. A frame that its children's detaching detached stops there.
  void Detach() { Detach(FrameDetachType::kRemoval); }
  // Detaches the frame because its owner element lets go of it (the element leaves its document):
  // as Detach, with the document's unload event dispatched at its window once the child frames
  // are gone (where script may run). The owner still shows the frame while the handlers run.
  void DetachForOwnerRemoval();

 private:
  // Replaces the document and window by a new HTML document of `url` and opens its parser.
  MarkupDocumentParser* BeginHtmlDocument(std::string url,
                                          base::RefPtr<runtime_base::SecurityOrigin> origin,
                                          base::RefPtr<base::TaskRunner> runner);
  // Builds `document` (an XML document just made) from `text`, then ends its parsing unless a
  // script of it replaced it.
  void BuildXmlText(Document* document, const std::u16string& text);
  // Makes the new document of a navigation (an XML one when `xml`) with its window, as
  // BeginHtmlDocument does, without a parser.
  // `standalone_type` (empty: none) has the document factory choose the class for that type.
  void BeginDocument(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin,
                     base::RefPtr<base::TaskRunner> runner, bool xml,
                     const std::string& standalone_type = std::string());

  void InitMembers();
  // The part of detaching after the children: the script side, the view and the tree links.
  void DetachScriptSide(FrameDetachType type);
  void DetachWithUnload(FrameDetachType type, bool unload);
  // Detaches the content frames of the document's frame owners, in tree order.
  void DisconnectDocumentSubframes();
  // Detaches every child frame: the owned ones, then any left (frames whose owners are out of the
  // document, frames hosted elsewhere).
  void DetachChildFrames();
  void DispatchUnloadEvent();
  void MarkDocumentForZoom();
  void DidCommitDocumentForPage();
  // What a frame forgets when it shows a new document: a top-level frame's user activation
  // belongs to the document that received it.
  void ResetForNewDocument();
  // Tears down the document the frame shows (if any), which stops being the frame's.
  void LeaveDocument();
  // The frame holds `window` (or none) in place of its window: a given window starts with the
  // old document's script contexts disposed; the old window is reset for detach and no longer
  // names this frame.
  void SetWindowObject(WindowObject* window);

  v8::Isolate* isolate_;
  // The page of a frame made alone.
  std::unique_ptr<Page> own_page_;
  uint64_t id_ = 0;
  Document* document_ = nullptr;
  WindowObject* window_ = nullptr;
  PagePopupController* page_popup_controller_ = nullptr;
  FrameView* view_ = nullptr;
  bool page_cut_ = false;
  bool detached_ = false;
  float page_zoom_factor_ = 1.0f;
  float text_zoom_factor_ = 1.0f;
  int32_t printing_state_ = 0;
  float device_scale_factor_ = 1.0f;
  std::unique_ptr<FrameScheduler> scheduler_ = std::make_unique<FrameScheduler>();
  // Made only by a frame that is a local root when it is made.
  ViolationMonitor* own_violation_monitor_ = nullptr;
  FrameSelectionHooks* selection_ = nullptr;
  FrameTextInput* text_input_ = nullptr;
  FrameEditing* editing_ = nullptr;
  std::unique_ptr<FrameScriptController> script_;
  std::unique_ptr<FrameInput> event_handler_;
  FrameLoaderRecord loader_;
  FrameClientRecord client_;
  SessionHistory session_history_;
  // The next document shown takes the place of the current session entry.
  bool replace_next_commit_ = false;
  // Documents shown so far (the first, the initial one, is replaced by the next).
  int32_t documents_committed_ = 0;
  WindowEmbedder* window_embedder_ = nullptr;
  ScriptFetcher script_fetcher_;
  ScriptResponseFetcher script_response_fetcher_;
  ResourceResponseFetcher resource_response_fetcher_;
  ScriptRequestFetcher script_request_fetcher_;
  ScriptPreloads script_preloads_;
  SharedSheetResources sheet_resources_;
  // Weak: a later document made where a collected one lay is another document.
  Document* sheet_resources_document_ = nullptr;
  const Document* script_preloads_document_ = nullptr;
  int32_t cache_options_ = 0;
  int32_t cache_storage_strategy_ = 0;
};

// Code-cache strategies for scripts served from a cache-storage cache.
inline constexpr int32_t kCacheStorageStrategyDefault = 0;
inline constexpr int32_t kCacheStorageStrategyNone = 1;
inline constexpr int32_t kCacheStorageStrategyNormal = 2;
inline constexpr int32_t kCacheStorageStrategyAggressive = 3;

}  // namespace engine

#endif  // ENGINE_FRAME_IN_PROCESS_FRAME_H_
